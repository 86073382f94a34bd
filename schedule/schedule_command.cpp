#include "schedule/schedule_command.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/host.h"
#include "core/input.h"
#include "records/drawing_settings.h"
#include "schedule/description_reader.h"
#include "schedule/drawing_schedule.h"
#include "schedule/schedule_files.h"
#include "schedule/schedule_lines.h"
#include "schedule/schedule_table.h"
#include "schedule/workbook_export.h"

namespace wendu {

namespace {

// The height of the description blocks' texts in block units: the table's texts match them.
constexpr double kDescriptionTextHeight = 0.45;
constexpr double kDescriptionUnits = 1000;  // description blocks are drawn in millimetres

void say(const std::string& text) {
    currentHost().print("\n" + text);
}

// The entities to count: model space, or a selection. False when the question was cancelled.
bool chooseEntities(std::vector<ObjectId>& ids) {
    currentHost().initKeywords(0, "All Select");
    const TextAnswer answer = currentHost().getKeyword("\nAll/Select <All>: ");
    if (answer.status == kNone || (answer.status == kNormal && answer.text == "All")) {
        ids = ModelSpaceEntities();
        return true;
    }
    if (answer.status != kNormal) return false;
    return SelectByType("INSERT", ids) == kNormal;
}

void report(const Schedule& schedule) {
    say("Descriptions and posts counted: " + std::to_string(schedule.counted) + ".");
    if (schedule.problems.empty()) return;
    say("Descriptions that could not be counted: " + std::to_string(schedule.problems.size()) +
        ".");
    for (const ScheduleProblem& problem : schedule.problems) say("  " + ProblemText(problem));
}

// The table at a picked point; Enter draws none. False when the question was cancelled.
bool drawTable(const Schedule& schedule) {
    const PointAnswer at =
        currentHost().getPoint("\nInsertion point of the schedule table <none>: ", nullptr);
    if (at.status == kNone) return true;
    if (at.status != kNormal) return false;
    const DrawingSettings settings = ReadDrawingSettings();
    const double shown = kDescriptionTextHeight * settings.descriptionScale * settings.unitFactor *
                         kDescriptionUnits;
    const RealAnswer height = GetDistanceWithDefault("\nText height", shown);
    if (height.status != kNormal) return false;
    if (!std::isfinite(height.value) || height.value <= 0) {
        say("The text height must be a number greater than 0: no table drawn.");
        return true;
    }
    if (DrawScheduleTable(schedule, UcsToWcs(at.point), height.value))
        say("Schedule table drawn.");
    else
        say("The schedule table cannot be drawn in this drawing.");
    return true;
}

std::string withExtension(std::string path, const std::string& extension) {
    const std::size_t slash = path.find_last_of("\\/");
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) path += extension;
    return path;
}

// Files until "None" or Enter.
void exportFiles(const Schedule& schedule) {
    const WorkbookWriter workbook = InstalledWorkbookWriter();
    const std::string keywords = workbook ? "Csv Json Xlsx None" : "Csv Json None";
    const std::string shown = workbook ? "Csv/Json/Xlsx/None" : "Csv/Json/None";
    for (;;) {
        currentHost().initKeywords(0, keywords);
        const TextAnswer kind =
            currentHost().getKeyword("\nExport the schedule [" + shown + "] <None>: ");
        if (kind.status != kNormal || kind.text == "None") return;
        const std::string extension = kind.text == "Csv"    ? ".csv"
                                      : kind.text == "Json" ? ".json"
                                                            : ".xlsx";
        const TextAnswer file = currentHost().getString("\nFile name: ", true);
        if (file.status != kNormal) return;
        if (file.text.empty()) continue;
        const std::string path = withExtension(file.text, extension);
        std::string error;
        bool written = false;
        if (kind.text == "Csv")
            written = WriteFileReplacing(path, ScheduleCsv(schedule), error);
        else if (kind.text == "Json")
            written = WriteFileReplacing(path, ScheduleJson(schedule), error);
        else if (workbook)
            written = workbook(schedule, path, error);
        say(written ? "Written " + path + "." : error);
    }
}

}  // namespace

void ScheduleMacro() {
    std::vector<ObjectId> ids;
    if (!chooseEntities(ids)) return;
    const Schedule schedule = ScheduleOfEntities(ids);
    report(schedule);
    if (schedule.sections.empty()) {
        say("No descriptions to put in a schedule.");
        return;
    }
    if (!drawTable(schedule)) return;
    exportFiles(schedule);
}

}  // namespace wendu
