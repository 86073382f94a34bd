// The scarp dialog "Skarpy_dlg" ("Scarp"): the lengths of the long and the short ticks in
// percent of the slope width, whether to group the ticks, "Draw" and "Close". The fields start
// from the remembered scarp values; both buttons store the values back, and only "Draw" goes
// on. A value that is no whole number from 0 to 100 is refused with a message: "Draw" then
// keeps the dialog open, "Close" stores the other values and closes it.
#pragma once

#include <optional>
#include <string>

#include "annotations/scarp.h"
#include "core/host.h"

namespace wendu {

class Skarpy_dlg : public Dialog {
  public:
    static constexpr int kTemplateId = 64122;  // 145 x 59 dialog units
    static constexpr int kLongLabel = 64110;
    static constexpr int kLongEdit = 64109;
    static constexpr int kShortLabel = 64112;
    static constexpr int kShortEdit = 64113;
    static constexpr int kGroupCheck = 64119;
    static constexpr int kDrawButton = kIdOk;
    static constexpr int kCloseButton = kIdCancel;

    Skarpy_dlg();

    void onInit() override;
    void onOk() override;      // "Draw"
    void onCancel() override;  // "Close"

    // A percentage field's text as a whole number from 0 to 100; none otherwise.
    static std::optional<int> percentOf(const std::string& text);

  private:
    // Writes the fields to the remembered values; a refused field keeps its remembered value
    // and is named in a message. True when every field was taken.
    bool storeFields();
};

}  // namespace wendu
