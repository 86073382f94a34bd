#include "annotations/slope_dialog.h"

#include <optional>
#include <string>

#include "resources/string_table.h"

namespace wendu {

namespace {

constexpr int kTitleText = 64156;       // "Slopes"
constexpr int kSlopeText = 64157;       // "Slope height"
constexpr int kDistanceText = 64158;    // "Horizontal distance"
constexpr int kSymbolSizeText = 64161;  // "Symbol size"
constexpr int kDrawText = 64011;        // "Draw"
constexpr int kCloseText = 64002;       // "Close"
constexpr double kMaxDistance = 100000;

}  // namespace

W_Spadek_dlg::W_Spadek_dlg(SlopeMemory& memory)
    : Dialog(LoadText(kTitleText), kTemplateId), memory_(memory) {
    // Template 64123, 134 x 80 dialog units. The labels 64124, 64126 and 64127 beside the
    // edits are the edits' labels.
    Control& slope =
        addControl(makeControl(kSlopeEdit, ControlKind::Edit, "", LoadText(kSlopeText)));
    slope.x = 70, slope.y = 7, slope.width = 57, slope.height = 12;
    Control& distance =
        addControl(makeControl(kDistanceEdit, ControlKind::Edit, "", LoadText(kDistanceText)));
    distance.x = 70, distance.y = 23, distance.width = 57, distance.height = 12;
    Control& size =
        addControl(makeControl(kSymbolSizeEdit, ControlKind::Edit, "", LoadText(kSymbolSizeText)));
    size.x = 70, size.y = 39, size.width = 57, size.height = 12;
    Control& draw = addControl(makeControl(kIdOk, ControlKind::Button, LoadText(kDrawText)));
    draw.x = 7, draw.y = 59, draw.width = 50, draw.height = 14;
    Control& close = addControl(makeControl(kIdCancel, ControlKind::Button, LoadText(kCloseText)));
    close.x = 77, close.y = 59, close.width = 50, close.height = 14;
}

void W_Spadek_dlg::onInit() {
    control(kSlopeEdit)->value = memory_.slopeText;
    control(kDistanceEdit)->value = FieldText(memory_.horizontalDistance);
    control(kSymbolSizeEdit)->value = FieldText(memory_.symbolSize);
}

bool W_Spadek_dlg::store(bool report) {
    memory_.slopeText = control(kSlopeEdit)->value;
    bool valid = true;
    auto refuse = [&](const std::string& text) {
        if (report && valid) currentHost().messageBox(text, title(), kMbOk | kMbIconError);
        valid = false;
    };
    const std::optional<double> distance = ParseFieldNumber(control(kDistanceEdit)->value);
    if (distance && *distance >= 0 && *distance <= kMaxDistance) {
        memory_.horizontalDistance = *distance;
    } else {
        refuse("Enter a number from 0 to " + FieldText(kMaxDistance) + " in the field " +
               LoadText(kDistanceText) + ".");
    }
    const std::optional<double> size = ParseFieldNumber(control(kSymbolSizeEdit)->value);
    if (size) {
        memory_.symbolSize = *size;
    } else {
        refuse("Enter a number in the field " + LoadText(kSymbolSizeText) + ".");
    }
    return valid;
}

void W_Spadek_dlg::onOk() {
    if (store(true)) endDialog(kIdOk);
}

void W_Spadek_dlg::onCancel() {
    store(false);
    endDialog(kIdCancel);
}

}  // namespace wendu
