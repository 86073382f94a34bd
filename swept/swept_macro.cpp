#include "swept/swept_macro.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/input.h"
#include "swept/clicked_path.h"
#include "swept/run_report.h"
#include "swept/swept_dialog.h"
#include "swept/swept_drawing.h"

namespace wendu {

namespace {

constexpr char kPathText[] = "\nThe path: a line, an arc or a polyline, or points clicked ";
constexpr char kKerbText[] =
    "\nPick the kerb lines to check the envelope against (Enter for none):";

}  // namespace

void PrzejezdnosciMacro() {
    using namespace swept;
    std::vector<std::string> problems;
    std::vector<VehicleEntry> library = LoadVehicleLibrary(problems);
    for (const std::string& p : problems) PromptText("\nVehicle left out: " + p);
    Trajektoria_dlg dialog(std::move(library), RememberedSweptChoice());
    if (dialog.doModal() != Dialog::kIdOk) return;
    RememberedSweptChoice() = dialog.choice();
    const SweptSettings& settings = dialog.choice().settings;

    std::optional<GuidePath> path;
    std::string why;
    TextAnswer how = GetKeyword(kPathText, "Object Points", "Object");
    if (how.status != kNormal) return;
    if (how.text == "Points") {
        auto vertices = AskClickedPath();
        if (vertices) path = guidePathOfVertices(*vertices);
        if (!path) {
            PromptText("\nThe path needs a first straight of some length.");
            return;
        }
    } else {
        const ObjectId picked = PickEntity();
        if (!picked) return;
        if (Opened<Entity> e = currentHost().open<Entity>(picked)) path = guidePathOf(*e, why);
        if (!path) {
            PromptText("\nThe path cannot be used: " + why + ".");
            return;
        }
    }
    PromptText(kKerbText);
    std::vector<ObjectId> kerbs;
    SelectByType("", kerbs);

    std::optional<SweptRun> run = runSweptPath(dialog.vehicle(), *path, settings, why);
    if (!run) {
        PromptText("\nNothing is drawn: " + why + ".");
        return;
    }
    DrawnRun drawn = drawSweptRun(*run);
    PromptText(ReportText(dialog.vehicle(), *run, settings.reverse));
    if (!kerbs.empty()) {
        const std::vector<Vec2> crossings = markKerbCrossings(drawn, kerbs);
        if (crossings.empty()) PromptText("\nThe envelope crosses none of the kerbs.");
        for (Vec2 c : crossings) {
            char text[96];
            std::snprintf(text, sizeof text, "\nThe envelope crosses a kerb at %.3f,%.3f.", c.x,
                          c.y);
            PromptText(text);
        }
    }
}

}  // namespace wendu
