// The macro "Ustawienia": the drawing settings record as a dialog on the dialog model - the
// 31 values of the settings command, each in an edit field with its label (the grouping as a
// check box).
// OK checks every value, says what is wrong with the first refused one and stays open; when
// all are taken it makes the missing state layers and stores the record. Cancel changes
// nothing.
#pragma once

#include "core/host.h"
#include "records/drawing_settings.h"

namespace wendu {

inline constexpr char kSettingsMacro[] = "Ustawienia";

class SettingsDialog : public Dialog {
  public:
    static constexpr int kTemplateId = 64211;
    static constexpr int kFirstFieldId = 2001;  // the fields in the order of the record

    explicit SettingsDialog(DrawingSettings settings);
    void onInit() override;
    void onOk() override;

    const DrawingSettings& settings() const { return settings_; }

  private:
    DrawingSettings settings_;
};

void SettingsMacro();

}  // namespace wendu
