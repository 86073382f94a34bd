// The schedule as the lines of its form, the same for the table in the drawing, the text
// printed on the command line and the files: the header, each section's title, its rows
// numbered one after another (Lp.) and its totals, and the painted area at the end.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "schedule/schedule_model.h"

namespace wendu {

enum class LineKind { Header, Section, Row, Total };

struct ScheduleLine {
    LineKind kind = LineKind::Row;
    // The texts of the nine columns as shown; a section line has its title in the first.
    std::array<std::string, kScheduleColumns> cells;
    // Rows and totals: the numbers behind the last five cells.
    const ScheduleRow* row = nullptr;
};

// The first column that holds a quantity: the four states, then the total.
inline constexpr int kFirstQuantityColumn = 4;

// The lines of the schedule; they point into it, so it must outlive them.
std::vector<ScheduleLine> ScheduleLines(const Schedule& schedule);

// A problem as it is reported: "handle 2A1 (P_Description_Horizontal): Area is empty".
std::string ProblemText(const ScheduleProblem& problem);

// A handle as the drawing file writes it: upper-case hexadecimal.
std::string HandleText(ObjectId handle);

}  // namespace wendu
