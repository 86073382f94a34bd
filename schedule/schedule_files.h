// The schedule as files for other programs: CSV as Polish spreadsheets open it (UTF-8 with a
// byte-order mark, ";" between the cells, "," as the decimal point), JSON for tools, and an
// aligned text table (Markdown's pipe table) for the command line and the README.
#pragma once

#include <string>

#include "schedule/schedule_model.h"

namespace wendu {

// The lines of the form, then - after an empty line - the descriptions that could not be
// counted (handle, block, problem). Text cells that a spreadsheet would take for a formula
// (beginning with = + - @) get an apostrophe in front.
std::string ScheduleCsv(const Schedule& schedule);

// The sections with their rows and totals (quantities by state as numbers), the painted area,
// the number of descriptions counted and the problems.
std::string ScheduleJson(const Schedule& schedule);

// The form as a pipe table with aligned columns, then the problems, one per line.
std::string ScheduleText(const Schedule& schedule);

// Writes the bytes to `path` through a temporary file beside it, renamed over it when
// complete, so a failed write leaves an existing file as it was. False with the reason.
bool WriteFileReplacing(const std::string& path, const std::string& bytes, std::string& error);

}  // namespace wendu
