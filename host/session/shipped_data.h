// Where the installation folder shipped with the programs is: "data" beside the running
// program or a few folders up, else the folder the program was built from.
#pragma once

#include <string>

namespace wendu::host {

// `builtFrom`: the data folder of the source tree the program was built from; empty if none.
std::string shippedDataDir(const std::string& builtFrom);

}  // namespace wendu::host
