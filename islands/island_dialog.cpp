/*
 * Lets the user choose an island shape and type its dimensions, and moves them between the
 * controls and the remembered IslandSettings. One table, kFields, drives the column: the
 * constructor makes an edit control per row, onInit fills the controls from the settings, and
 * readFields parses, checks and stores them in table order. Choosing a shape changes only control
 * texts, so presets reach the settings when OK or Close runs readFields.
 */
#include "islands/island_dialog.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "resources/string_table.h"

namespace wendu {

namespace {

constexpr int kTitleText = 64058;     // "Islands"
constexpr int kCloseText = 64002;     // "Close"
constexpr int kTriangleText = 64043;  // "Triangle"
constexpr int kParallelText = 64044;  // "Paralell"

// One edit field of the column: its label, tooltip, remembered value and check on confirm.
struct Field {
    int id;
    const char* label;
    int tooltip;
    double IslandSettings::*value;  // null: not remembered (R) or the slant text (A)
    bool ranged;
    double lo, hi;  // closed range, when ranged
};

// In the order they are read and checked.
constexpr Field kFields[] = {
    {W_Ron_wyspy::kFieldR, "R", 64030, nullptr, true, 0, 200},
    {W_Ron_wyspy::kFieldS, "S", 64031, &IslandSettings::S, true, 0, 7},
    {W_Ron_wyspy::kFieldL, "L", 64032, &IslandSettings::L, true, 0, 20},
    {W_Ron_wyspy::kFieldA, "A", 64033, nullptr, false, 0, 0},
    {W_Ron_wyspy::kFieldSw, "Sw", 64034, &IslandSettings::Sw, false, 0, 0},
    {W_Ron_wyspy::kFieldSu, "Su", 64035, &IslandSettings::Su, false, 0, 0},
    {W_Ron_wyspy::kFieldSd, "Sd", 64036, &IslandSettings::Sd, false, 0, 0},
    {W_Ron_wyspy::kFieldR1, "R1", 64039, &IslandSettings::R1, true, 0, 2},
    {W_Ron_wyspy::kFieldR3, "R3", 64039, &IslandSettings::R3, false, 0, 0},
    {W_Ron_wyspy::kFieldRu, "Ru", 64041, &IslandSettings::Ru, false, 0, 0},
    {W_Ron_wyspy::kFieldRw, "Rw", 64040, &IslandSettings::Rw, false, 0, 0},
    {W_Ron_wyspy::kFieldRu1, "Ru1", 64042, &IslandSettings::Ru1, false, 0, 0},
    {W_Ron_wyspy::kFieldRw1, "Rw1", 64042, &IslandSettings::Rw1, false, 0, 0},
    {W_Ron_wyspy::kFieldL1, "L1", 64037, &IslandSettings::L1, false, 0, 0},
    {W_Ron_wyspy::kFieldL2, "L2", 64038, &IslandSettings::L2, false, 0, 0},
};

// The values a shape sets when it is chosen.
struct Preset {
    double IslandSettings::*value;
    int id;
    double number;
};
// Ru1 and Rw1 are not set here, so after a switch from the parallel shape their fields keep the
// text they had.
constexpr Preset kTrianglePresets[] = {
    {&IslandSettings::S, W_Ron_wyspy::kFieldS, 4.0},
    {&IslandSettings::Sw, W_Ron_wyspy::kFieldSw, 3.75},
    {&IslandSettings::Su, W_Ron_wyspy::kFieldSu, 4.5},
    {&IslandSettings::Rw, W_Ron_wyspy::kFieldRw, 12.0},
    {&IslandSettings::Ru, W_Ron_wyspy::kFieldRu, 15.0},
    {&IslandSettings::L1, W_Ron_wyspy::kFieldL1, 0},
    {&IslandSettings::L2, W_Ron_wyspy::kFieldL2, 0},
};
constexpr Preset kParallelPresets[] = {
    {&IslandSettings::S, W_Ron_wyspy::kFieldS, 2.5},
    {&IslandSettings::Sw, W_Ron_wyspy::kFieldSw, 3.5},
    {&IslandSettings::Su, W_Ron_wyspy::kFieldSu, 4.0},
    {&IslandSettings::Rw, W_Ron_wyspy::kFieldRw, 8.0},
    {&IslandSettings::Ru, W_Ron_wyspy::kFieldRu, 10.0},
    {&IslandSettings::Ru1, W_Ron_wyspy::kFieldRu1, 50.0},
    {&IslandSettings::Rw1, W_Ron_wyspy::kFieldRw1, 50.0},
    {&IslandSettings::L1, W_Ron_wyspy::kFieldL1, 2.5},
    {&IslandSettings::L2, W_Ron_wyspy::kFieldL2, 4.0},
};

// A field's text for a value: up to 15 significant digits, no trailing zeros ("12", "3.75").
std::string fieldText(double value) {
    // 32 bytes are enough: sign, 15 digits, point, a five-character exponent such as e-308 and the
    // terminator take 23.
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

// The number a field holds: the whole text, blanks around it allowed, a decimal number that
// is finite. None for anything else.
std::optional<double> fieldNumber(const std::string& text) {
    constexpr const char* kBlanks = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) return std::nullopt;
    const std::size_t last = text.find_last_not_of(kBlanks);
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    bool negative = false;
    // std::from_chars takes no leading plus, so the sign is stripped here and put back on return.
    if (*begin == '+' || *begin == '-') {
        negative = *begin == '-';
        ++begin;
    }
    // Refuses a lone sign, and a second one as in "+-5", which from_chars would otherwise read as
    // -5.
    if (begin == end || *begin == '+' || *begin == '-') return std::nullopt;
    double value = 0;
    auto [stop, error] = std::from_chars(begin, end, value);
    // Stopping before the end refuses trailing text: "3,5" stops at the comma and "2 m" at the
    // blank. The isfinite test is needed because from_chars also accepts "inf" and "nan".
    if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

}  // namespace

W_Ron_wyspy::W_Ron_wyspy() : Dialog(LoadText(kTitleText), kTemplateId) {
    Control& picture = addControl(makeControl(kPicture, ControlKind::Picture, ""));
    picture.x = 7, picture.y = 7, picture.width = 180, picture.height = 150;

    Control& combo = addControl(makeControl(kShape, ControlKind::Combo, "", "Shape"));
    // The item order is relied on elsewhere: showShape and shape() take index 0 as the triangle
    // and 1 as the parallel shape.
    combo.items = {{LoadText(kTriangleText)}, {LoadText(kParallelText)}};
    combo.x = 220, combo.y = 7, combo.width = 60, combo.height = 40;

    // Rows are 14 units apart, so the 15 fields start at 24, 38 and so on up to 220.
    int y = 24;
    for (const Field& field : kFields) {
        Control& edit = addControl(makeControl(field.id, ControlKind::Edit, "", field.label));
        edit.tooltip = LoadText(field.tooltip);
        edit.x = 220, edit.y = y, edit.width = 60, edit.height = 12;
        y += 14;
    }

    Control& ok = addControl(makeControl(kIdOk, ControlKind::Button, "OK"));
    ok.x = 7, ok.y = 165, ok.width = 50, ok.height = 14;
    Control& close = addControl(makeControl(kIdCancel, ControlKind::Button, LoadText(kCloseText)));
    close.x = 62, close.y = 165, close.width = 50, close.height = 14;
}

void W_Ron_wyspy::onInit() {
    const IslandSettings& settings = RememberedIslandSettings();
    activeField_ = 0;
    for (const Field& field : kFields) {
        Control* edit = control(field.id);
        // The null rows, R and A, are skipped here and filled by hand below.
        if (field.value) edit->value = fieldText(settings.*field.value);
    }
    control(kFieldA)->value = settings.A;
    // R is the picked radius: not remembered, shown as 0 and not to be typed.
    control(kFieldR)->value = fieldText(0);
    control(kFieldR)->enabled = false;
    // R3 is carried and remembered but used by neither shape.
    control(kFieldR3)->enabled = false;
    // Hidden but still read by readFields, so it needs the numeric text the loop above gave it.
    control(kFieldR3)->visible = false;
    // Calls showShape directly, not onChange, whose triangle presets would overwrite the
    // remembered values just filled in.
    showShape(IslandShape::Tapered);
}

void W_Ron_wyspy::showShape(IslandShape shape) {
    Control* combo = control(kShape);
    combo->selected = shape == IslandShape::Parallel ? 1 : 0;
    combo->value = combo->items[static_cast<std::size_t>(combo->selected)][0];
    control(kPicture)->value =
        std::to_string(shape == IslandShape::Parallel ? kParallelPicture : kTaperedPicture);
}

bool W_Ron_wyspy::onChange(int controlId) {
    if (controlId != kShape) return true;  // fields are checked when the dialog is confirmed
    // The combo's selection must already be the new one when this runs, since shape() reads it
    // from the control.
    const IslandShape chosen = shape();
    showShape(chosen);
    if (chosen == IslandShape::Parallel) {
        for (const Preset& preset : kParallelPresets)
            control(preset.id)->value = fieldText(preset.number);
    } else {
        for (const Preset& preset : kTrianglePresets)
            control(preset.id)->value = fieldText(preset.number);
    }
    return true;
}

IslandShape W_Ron_wyspy::shape() const {
    for (const Control& c : controls())
        if (c.id == kShape) return c.selected == 1 ? IslandShape::Parallel : IslandShape::Tapered;
    return IslandShape::Tapered;
}

bool W_Ron_wyspy::readFields() {
    // A reference to the remembered settings, so each value is stored at once and nothing is
    // rolled back. With S = 3 and L = 25, S is saved, L is refused for exceeding 20, and the
    // fields from A onward keep their old settings.
    IslandSettings& settings = RememberedIslandSettings();
    for (const Field& field : kFields) {
        const Control* edit = control(field.id);
        if (field.id == kFieldA) {
            // A is kept as typed, with no number check, so it can never cause a refusal.
            settings.A = edit->value;
            continue;
        }
        const std::optional<double> number = fieldNumber(edit->value);
        // Both ends of a range are allowed, so 0 and 7 pass for S. A field without a range takes
        // any finite number, negative ones included.
        const bool valid =
            number && (!field.ranged || (*number >= field.lo && *number <= field.hi));
        if (!valid) {
            std::string text = "Enter a number";
            if (field.ranged) text += " from " + fieldText(field.lo) + " to " + fieldText(field.hi);
            text += std::string(" in the field ") + field.label + " (" + edit->tooltip + ").";
            currentHost().messageBox(text, title(), kMbOk | kMbIconError);
            activeField_ = field.id;
            return false;
        }
        // R is parsed and checked like the others but has no setting to go to, so its number is
        // dropped.
        if (field.value) settings.*field.value = *number;
    }
    activeField_ = 0;
    return true;
}

void W_Ron_wyspy::onOk() {
    if (readFields()) endDialog(kIdOk);
}

void W_Ron_wyspy::onCancel() {
    // The result is ignored on purpose: a refused field still shows its message, but closing goes
    // ahead with the values stored before it.
    readFields();
    endDialog(kIdCancel);
}

}  // namespace wendu
