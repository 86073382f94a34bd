#include "schedule/schedule_lines.h"

#include <cstdio>

namespace wendu {

namespace {

ScheduleLine lineOf(const ScheduleRow& row, LineKind kind, const std::string& number) {
    ScheduleLine line;
    line.kind = kind;
    line.row = &row;
    line.cells[0] = number;
    line.cells[1] = row.symbol;
    line.cells[2] = row.description;
    line.cells[3] = UnitText(row.unit);
    for (int s = 0; s < kScheduleStates; ++s)
        line.cells[kFirstQuantityColumn + s] = QuantityText(row.quantities[s], row.unit);
    line.cells[kFirstQuantityColumn + kScheduleStates] = QuantityText(row.total(), row.unit);
    return line;
}

}  // namespace

std::vector<ScheduleLine> ScheduleLines(const Schedule& schedule) {
    std::vector<ScheduleLine> lines;
    ScheduleLine header;
    header.kind = LineKind::Header;
    header.cells = ScheduleColumnTitles();
    lines.push_back(header);
    int number = 0;
    bool painted = false;
    for (const ScheduleSection& section : schedule.sections) {
        ScheduleLine title;
        title.kind = LineKind::Section;
        title.cells[0] = section.title;
        lines.push_back(title);
        for (const ScheduleRow& row : section.rows)
            lines.push_back(lineOf(row, LineKind::Row, std::to_string(++number)));
        for (const ScheduleRow& total : section.totals)
            lines.push_back(lineOf(total, LineKind::Total, ""));
        painted =
            painted || section.kind == ScheduleKind::Marking || section.kind == ScheduleKind::Arrow;
    }
    if (painted) lines.push_back(lineOf(schedule.paintedArea, LineKind::Total, ""));
    return lines;
}

std::string HandleText(ObjectId handle) {
    char text[32];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(handle));
    return text;
}

std::string ProblemText(const ScheduleProblem& problem) {
    return "handle " + HandleText(problem.handle) + " (" + problem.block + "): " + problem.what;
}

}  // namespace wendu
