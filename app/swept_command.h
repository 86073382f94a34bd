// `wendu swept DRAWING --path HANDLE --vehicle NAME|FILE [...]`: a swept path drawn into a
// drawing without the dialog, for scripts and checks.
#pragma once

#include <string>
#include <vector>

namespace wendu::app {

// `args` are the words after "swept"; `shippedDataDir` is the data folder beside the program.
// Exit status: 0 drawn, 1 nothing could be drawn or written, 2 unusable arguments, drawing,
// path or vehicle.
int SweptProgram(const std::vector<std::string>& args, const std::string& shippedDataDir);

}  // namespace wendu::app
