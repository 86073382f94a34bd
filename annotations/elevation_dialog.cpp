#include "annotations/elevation_dialog.h"

#include <optional>
#include <string>

#include "annotations/slope.h"
#include "core/install_paths.h"
#include "resources/string_table.h"

namespace wendu {

namespace {

constexpr int kTitleText = 64159;     // "Elevation markings"
constexpr int kTextSizeText = 64007;  // "Text size"
constexpr int kAccuracyText = 64160;  // "Accuracy"
constexpr int kDrawText = 64011;      // "Draw"
constexpr int kCloseText = 64002;     // "Close"
constexpr char kElevationFolder[] = "Elevation";
constexpr char kListLabel[] = "Marker";
constexpr double kMaxTextSize = 10000;

struct AccuracyButton {
    int id;
    const char* caption;
};
constexpr AccuracyButton kAccuracyButtons[] = {
    {kAccuracyWhole, "0"}, {kAccuracyTenths, "0.0"}, {kAccuracyHundredths, "0.00"}};

bool isAccuracyButton(int id) {
    for (const AccuracyButton& button : kAccuracyButtons)
        if (button.id == id) return true;
    return false;
}

}  // namespace

W_Koty_dlg::W_Koty_dlg(ElevationMemory& memory)
    : Dialog(LoadText(kTitleText), kTemplateId), memory_(memory) {
    // Template 64124, 216 x 123 dialog units. The label 64129 beside the text size is the
    // edit's label.
    Control& list = addControl(makeControl(kDrawingList, ControlKind::List, "", kListLabel));
    list.x = 7, list.y = 7, list.width = 202, list.height = 70;
    Control& size =
        addControl(makeControl(kTextSizeEdit, ControlKind::Edit, "", LoadText(kTextSizeText)));
    size.x = 50, size.y = 83, size.width = 40, size.height = 12;
    Control& accuracy =
        addControl(makeControl(kAccuracyLabel, ControlKind::Label, LoadText(kAccuracyText)));
    accuracy.x = 100, accuracy.y = 85, accuracy.width = 35, accuracy.height = 8;
    int x = 138;
    for (const AccuracyButton& button : kAccuracyButtons) {
        Control& radio = addControl(makeControl(button.id, ControlKind::Radio, button.caption));
        radio.x = x, radio.y = 83, radio.width = 24, radio.height = 10;
        x += 25;
    }
    Control& draw = addControl(makeControl(kIdOk, ControlKind::Button, LoadText(kDrawText)));
    draw.x = 7, draw.y = 102, draw.width = 50, draw.height = 14;
    Control& close = addControl(makeControl(kIdCancel, ControlKind::Button, LoadText(kCloseText)));
    close.x = 159, close.y = 102, close.width = 50, close.height = 14;
}

void W_Koty_dlg::onInit() {
    list_.attach(*this, kDrawingList);
    list_.showFolder(GetInstallPaths().templatesFolder() + kElevationFolder);
    list_.selectByPath(memory_.drawing);
    // Three items wide on the icon grid, plus a margin, and one item high.
    if (Control* c = control(kDrawingList)) {
        c->width = 3 * UI_DwgListCtrl::kIconSpacing + 10;
        c->height = UI_DwgListCtrl::kIconSpacing;
    }
    control(kTextSizeEdit)->value = FieldText(memory_.textSize);
    selectAccuracy(isAccuracyButton(memory_.accuracy) ? memory_.accuracy : kAccuracyWhole);
}

void W_Koty_dlg::selectAccuracy(int button) {
    for (const AccuracyButton& b : kAccuracyButtons)
        if (Control* c = control(b.id)) c->value = b.id == button ? "1" : "0";
}

int W_Koty_dlg::chosenAccuracy() const {
    for (const Control& c : controls())
        if (isAccuracyButton(c.id) && c.value == "1") return c.id;
    return memory_.accuracy;
}

bool W_Koty_dlg::onChange(int controlId) {
    if (!isAccuracyButton(controlId)) return true;
    // One button of the group is on: turning one on turns the others off, and the one that is
    // on cannot be turned off by itself.
    if (control(controlId)->value != "1") return false;
    selectAccuracy(controlId);
    return true;
}

void W_Koty_dlg::onOk() {
    const std::optional<double> size = ParseFieldNumber(control(kTextSizeEdit)->value);
    if (!size || *size < 0 || *size > kMaxTextSize) {
        currentHost().messageBox("Enter a number from 0 to " + FieldText(kMaxTextSize) +
                                     " in the field " + LoadText(kTextSizeText) + ".",
                                 title(), kMbOk | kMbIconError);
        return;
    }
    memory_.drawing = list_.selectedPath();
    memory_.accuracy = chosenAccuracy();
    memory_.textSize = *size;
    endDialog(kIdOk);
}

}  // namespace wendu
