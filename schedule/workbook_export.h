// The spreadsheet workbook (XLSX) export of the schedule. Writing a workbook needs a library
// the plug-in does not link; a program that has one installs its writer here, and the
// schedule command offers the workbook only where a writer is installed.
#pragma once

#include <string>

#include "schedule/schedule_model.h"

namespace wendu {

// Writes the schedule as a workbook to `path`; false with the reason in `error`.
using WorkbookWriter = bool (*)(const Schedule& schedule, const std::string& path,
                                std::string& error);

void SetWorkbookWriter(WorkbookWriter writer);
// The installed writer; null when there is none.
WorkbookWriter InstalledWorkbookWriter();

}  // namespace wendu
