#include "signs/settings_dialog.h"

#include <string>
#include <vector>

#include "signs/settings_fields.h"

namespace wendu {

namespace {

// Two columns of sixteen rows, 12 dialog units apart; the buttons under them.
constexpr int kRows = 16;
constexpr int kRowHeight = 12;
constexpr int kColumnWidth = 230;
constexpr int kLabelWidth = 150;

}  // namespace

SettingsDialog::SettingsDialog(DrawingSettings settings)
    : Dialog("Ustawienia", kTemplateId), settings_(std::move(settings)) {
    const std::vector<SettingsField>& fields = SettingsFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const SettingsField& f = fields[i];
        const int id = kFirstFieldId + static_cast<int>(i);
        Control c = f.kind == SettingsKind::Flag ? makeControl(id, ControlKind::Check, f.label)
                                                 : makeControl(id, ControlKind::Edit, "", f.label);
        c.x = 7 + kColumnWidth * static_cast<int>(i / kRows) +
              (f.kind == SettingsKind::Flag ? 0 : kLabelWidth);
        c.y = 7 + kRowHeight * static_cast<int>(i % kRows);
        c.width =
            f.kind == SettingsKind::Flag ? kColumnWidth - 10 : kColumnWidth - kLabelWidth - 10;
        c.height = 10;
        addControl(std::move(c));
    }
    const int buttons = 7 + kRowHeight * kRows + 6;
    Control ok = makeControl(kIdOk, ControlKind::Button, "OK");
    ok.x = 2 * kColumnWidth - 130, ok.y = buttons, ok.width = 60, ok.height = 14;
    addControl(std::move(ok));
    Control cancel = makeControl(kIdCancel, ControlKind::Button, "Cancel");
    cancel.x = 2 * kColumnWidth - 65, cancel.y = buttons, cancel.width = 60, cancel.height = 14;
    addControl(std::move(cancel));
}

void SettingsDialog::onInit() {
    const std::vector<SettingsField>& fields = SettingsFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        Control* c = control(kFirstFieldId + static_cast<int>(i));
        if (!c) continue;
        // A check box holds "1" or "0".
        c->value = fields[i].kind == SettingsKind::Flag
                       ? std::string(settings_.groupElements ? "1" : "0")
                       : SettingsValueText(settings_, fields[i]);
    }
}

void SettingsDialog::onOk() {
    DrawingSettings taken = settings_;
    const std::vector<SettingsField>& fields = SettingsFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Control* c = control(kFirstFieldId + static_cast<int>(i));
        if (!c) continue;
        const std::string typed =
            fields[i].kind == SettingsKind::Flag ? (c->value == "1" ? "Yes" : "No") : c->value;
        // An emptied field would keep its value silently: it is refused instead.
        const std::optional<std::string> refused =
            TrimmedSettingsText(typed).empty()
                ? std::optional<std::string>("The value must not be empty.")
                : SetSettingsValue(taken, fields[i], typed);
        if (refused) {
            std::string message = *refused;
            message.append(" (").append(fields[i].label).append(")");
            currentHost().messageBox(message, title(), kMbOk | kMbIconError);
            return;
        }
    }
    settings_ = taken;
    endDialog(kIdOk);
}

void SettingsMacro() {
    SettingsDialog dialog(ReadDrawingSettings());
    if (dialog.doModal() == Dialog::kIdOk) StoreDrawingSettings(dialog.settings());
}

}  // namespace wendu
