// The slope dialog "W_Spadek_dlg" ("Slopes"): the slope text, the horizontal distance of the
// line and the symbol size, with Draw and Close. Both buttons store the three fields into the
// slope memory; a field that holds no number, or one outside its range, is refused with a
// message and the dialog stays open on Draw. Close stores the fields that are valid and closes.
#pragma once

#include "annotations/slope.h"
#include "core/host.h"

namespace wendu {

class W_Spadek_dlg : public Dialog {
  public:
    static constexpr int kTemplateId = 64123;
    static constexpr int kSlopeEdit = 64123;
    static constexpr int kDistanceEdit = 64125;
    static constexpr int kSymbolSizeEdit = 64128;

    explicit W_Spadek_dlg(SlopeMemory& memory);

    void onInit() override;
    void onOk() override;      // Draw
    void onCancel() override;  // Close

  private:
    // Reads the fields into the memory, each valid one as it is read; false after the message
    // about the first refused field.
    bool store(bool report);

    SlopeMemory& memory_;
};

}  // namespace wendu
