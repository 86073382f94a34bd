#include "annotations/info_table_dialog.h"

#include <cmath>

#include "core/input.h"
#include "drawing/drawing_services.h"
#include "resources/string_table.h"

namespace wendu {

namespace {

constexpr int kCancelText = 64001;          // "Cancel"
constexpr int kWidthText = 64003;           // "Width"
constexpr int kHeightText = 64004;          // "Height"
constexpr int kTextColourText = 64005;      // "Text color"
constexpr int kTableColourText = 64006;     // "Table color"
constexpr int kTextSizeText = 64007;        // "Text size"
constexpr int kNotNumericText = 64008;      // "Text height must be numeric value"
constexpr int kCaptionText = 64009;         // "WENDU"
constexpr int kInsertionPointText = 64023;  // "\nPick insertion point"
constexpr const char* kHeights[] = {"102", "132", "162", "210", "282"};
constexpr int kMaxSize = 2000;
constexpr char kDefaultWidth[] = "900";
constexpr char kDefaultHeight[] = "500";

Control& place(Control& c, int x, int y, int width, int height) {
    c.x = x, c.y = y, c.width = width, c.height = height;
    return c;
}

// An integer 0 to 2000 as the size edits take it; none otherwise.
std::optional<int> sizeValue(const std::string& text) {
    if (text.empty() || text.size() > 4) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > kMaxSize) return std::nullopt;
    return value;
}

int paletteIndexOf(const Color& colour) {
    return colour.isIndex() ? colour.index : NearestColorIndex(*colour.rgb).index;
}

}  // namespace

WiteTab_dlg::WiteTab_dlg() : Dialog(LoadText(kCaptionText), kTemplateId) {
    // Template 64000, 212 x 83 dialog units. The static labels beside the controls (64022
    // "Text size", 64021 "Text color", 64020 "Table color", "Width", 64017 "Height") are the
    // labels of the controls they stand beside, so that each control is named by that text.
    place(addControl(makeControl(kTextEdit, ControlKind::Edit, "", "Text")), 7, 7, 198, 40);
    Control& heights = place(
        addControl(makeControl(kHeightCombo, ControlKind::Combo, "", LoadText(kTextSizeText))), 7,
        62, 40, 80);
    heights.editable = true;
    place(addControl(makeControl(kTextColourButton, ControlKind::Button, "...",
                                 LoadText(kTextColourText))),
          52, 62, 16, 13);
    place(addControl(makeControl(kTableColourButton, ControlKind::Button, "...",
                                 LoadText(kTableColourText))),
          97, 62, 16, 13);
    place(addControl(
              makeControl(kWidthEdit, ControlKind::Edit, "", LoadText(kWidthText), kDefaultWidth)),
          142, 62, 30, 13);
    Control& height = place(addControl(makeControl(kHeightEdit, ControlKind::Edit, "",
                                                   LoadText(kHeightText), kDefaultHeight)),
                            175, 62, 30, 13);
    height.visible = height.enabled = false;
    Control& font =
        place(addControl(makeControl(kFontButton, ControlKind::Button, "FF")), 185, 30, 20, 13);
    font.visible = false;
    place(addControl(makeControl(kIdOk, ControlKind::Button, "OK")), 100, 66, 50, 14);
    place(addControl(makeControl(kIdCancel, ControlKind::Button, LoadText(kCancelText))), 155, 66,
          50, 14);
}

void WiteTab_dlg::onInit() {
    if (Control* c = control(kHeightCombo)) {
        c->items.clear();
        for (const char* h : kHeights) c->items.push_back({h});
        c->selected = 0;
        c->value = kHeights[0];
    }
}

bool WiteTab_dlg::onChange(int controlId) {
    if (controlId != kWidthEdit && controlId != kHeightEdit) return true;
    const Control* c = control(controlId);
    if (c && sizeValue(c->value)) return true;
    currentHost().messageBox("Please enter an integer between 0 and 2000.", LoadText(kCaptionText),
                             kMbOk);
    return false;
}

Color WiteTab_dlg::pickColour(const Color& current) {
    int index = paletteIndexOf(current);
    if (currentHost().chooseColor(index) != kNormal) return current;
    return Color::ofRgb(currentHost().paletteRgb(index));
}

void WiteTab_dlg::onButton(int controlId) {
    if (controlId == kTextColourButton) {
        textColour_ = pickColour(textColour_);
        return;
    }
    if (controlId == kTableColourButton) {
        tableColour_ = pickColour(tableColour_);
        return;
    }
    Dialog::onButton(controlId);
}

InfoTableInput WiteTab_dlg::input() const {
    InfoTableInput in;
    for (const Control& c : controls()) {
        if (c.id == kTextEdit) in.text = c.value;
        if (c.id == kHeightCombo) in.textHeight = ParseTextHeight(c.value);
        if (c.id == kWidthEdit) in.width = sizeValue(c.value).value_or(0);
        if (c.id == kHeightEdit) in.height = sizeValue(c.value).value_or(0);
    }
    in.tableColour = tableColour_;
    in.textColour = textColour_;
    return in;
}

void WiteTab_dlg::onOk() {
    const InfoTableInput table = input();
    beginEditorCommand();
    if (table.textHeight < 1) {
        currentHost().messageBox(LoadText(kNotNumericText), LoadText(kCaptionText), kMbOk);
        completeEditorCommand();
        return;
    }
    blockName_ = BuildInfoTableBlock(table);
    const PointAnswer at = GetPointWcs(kInsertionPointText);
    if (at.status == kNormal && !blockName_.empty())
        reference_ = InsertInfoTable(blockName_, at.point);
    completeEditorCommand();
    endDialog(kIdOk);
}

}  // namespace wendu
