#include "signs/settings_command.h"

#include <cmath>
#include <string>

#include "core/host.h"
#include "records/drawing_settings.h"
#include "signs/settings_fields.h"

namespace wendu {

namespace {

std::string prompt(const std::string& label, const std::string& shownDefault) {
    return "\n" + label + " <" + shownDefault + ">: ";
}

// One field. Enter keeps the value; a refused answer is explained and asked again. False
// when the question was cancelled.
bool ask(DrawingSettings& s, const SettingsField& field) {
    Host& host = currentHost();
    const std::string shown = SettingsValueText(s, field);
    for (;;) {
        std::string typed;
        if (field.kind == SettingsKind::Factor) {
            // A factor may also be shown as a distance between two points.
            RealAnswer answer = host.getDistance(prompt(field.label, shown), nullptr);
            if (answer.status == kNone) return true;
            if (answer.status != kNormal) return false;
            if (std::isfinite(answer.value) && answer.value > 0) {
                s.*field.real = answer.value;
                return true;
            }
            typed = ShortestNumberText(answer.value);
        } else if (field.kind == SettingsKind::Flag) {
            host.initKeywords(0, "Yes No");
            TextAnswer answer = host.getKeyword("\n" + field.label + " [Yes/No] <" + shown + ">: ");
            if (answer.status == kNone) return true;
            if (answer.status != kNormal) return false;
            typed = answer.text;
        } else {
            // Attribute tags and the spare number have no spaces: the answer ends at the first.
            const bool spaces =
                field.kind == SettingsKind::Name || field.kind == SettingsKind::FreeText;
            TextAnswer answer = host.getString(prompt(field.label, shown), spaces);
            if (answer.status != kNormal) return false;
            typed = answer.text;
        }
        const std::optional<std::string> refused = SetSettingsValue(s, field, typed);
        if (!refused) return true;
        host.print("\n" + *refused);
    }
}

}  // namespace

void SettingsCommand() {
    DrawingSettings settings = ReadDrawingSettings();
    for (const SettingsField& field : SettingsFields())
        if (!ask(settings, field)) return;
    StoreDrawingSettings(settings);
}

}  // namespace wendu
