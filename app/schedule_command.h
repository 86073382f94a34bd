// `wendu schedule DRAWING [--csv FILE] [--xlsx FILE] [--json FILE] [--install-dir DIR]`: the
// quantities schedule of a drawing, printed as a table and written to the files asked for.
#pragma once

#include <string>
#include <vector>

namespace wendu::app {

// `args` are the words after "schedule". Exit status: 0 every description counted, 1 some
// could not be counted (they are listed; the files are written all the same) or a file could
// not be written, 2 unusable arguments or an unreadable drawing.
int ScheduleProgram(const std::vector<std::string>& args, const std::string& shippedDataDir);

}  // namespace wendu::app
