#include "annotations/scarp_dialog.h"

#include <cctype>
#include <charconv>

#include "resources/string_table.h"

namespace wendu {

namespace {

constexpr int kTitleText = 64152;  // "Scarp"
constexpr int kLongText = 64153;   // "Long lines [%]"
constexpr int kShortText = 64154;  // "Short lines [%]"
constexpr int kGroupText = 64155;  // "Group elements"
constexpr int kDrawText = 64011;   // "Draw"
constexpr int kCloseText = 64002;  // "Close"
constexpr char kRangeText[] = "Enter a whole number from 0 to 100.";

Control& place(Control& c, int x, int y, int width, int height) {
    c.x = x, c.y = y, c.width = width, c.height = height;
    return c;
}

}  // namespace

Skarpy_dlg::Skarpy_dlg() : Dialog(LoadText(kTitleText), kTemplateId) {
    // Each edit carries its label's text, so that the field is named by it; the label controls
    // come after their edits and show nothing of their own on a command line.
    const std::string longText = LoadText(kLongText), shortText = LoadText(kShortText);
    place(addControl(makeControl(kLongEdit, ControlKind::Edit, "", longText)), 95, 7, 40, 12);
    place(addControl(makeControl(kLongLabel, ControlKind::Label, "", longText)), 7, 9, 85, 8);
    place(addControl(makeControl(kShortEdit, ControlKind::Edit, "", shortText)), 95, 22, 40, 12);
    place(addControl(makeControl(kShortLabel, ControlKind::Label, "", shortText)), 7, 24, 85, 8);
    place(addControl(makeControl(kGroupCheck, ControlKind::Check, LoadText(kGroupText))), 7, 40, 70,
          10);
    place(addControl(makeControl(kDrawButton, ControlKind::Button, LoadText(kDrawText))), 80, 38,
          28, 14);
    place(addControl(makeControl(kCloseButton, ControlKind::Button, LoadText(kCloseText))), 110, 38,
          28, 14);
}

void Skarpy_dlg::onInit() {
    const ScarpMemory& memory = RememberedScarpMemory();
    control(kLongEdit)->value = std::to_string(memory.longPercent);
    control(kShortEdit)->value = std::to_string(memory.shortPercent);
    control(kGroupCheck)->value = std::to_string(memory.group ? 1 : 0);
}

std::optional<int> Skarpy_dlg::percentOf(const std::string& text) {
    std::size_t first = 0, last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
    if (first < last && text[first] == '+') ++first;
    if (first == last) return std::nullopt;
    int value = 0;
    const char* begin = text.data() + first;
    const char* end = text.data() + last;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end || value < 0 || value > 100) return std::nullopt;
    return value;
}

bool Skarpy_dlg::storeFields() {
    ScarpMemory& memory = RememberedScarpMemory();
    bool all = true;
    for (int id : {kLongEdit, kShortEdit}) {
        const Control* edit = control(id);
        const std::optional<int> value = percentOf(edit->value);
        if (!value) {
            if (all)
                currentHost().messageBox(std::string(kRangeText) + " (" + edit->label + ")",
                                         title(), kMbOk | kMbIconError);
            all = false;
            continue;
        }
        (id == kLongEdit ? memory.longPercent : memory.shortPercent) = *value;
    }
    memory.group = control(kGroupCheck)->value == "1" ? 1 : 0;
    return all;
}

void Skarpy_dlg::onOk() {
    if (storeFields()) endDialog(kIdOk);
}

void Skarpy_dlg::onCancel() {
    storeFields();
    endDialog(kIdCancel);
}

}  // namespace wendu
