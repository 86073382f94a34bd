// The installation folder shipped with the program, the last place the host looks for one.
#pragma once

#include <string>

namespace wendu::app {

// "data" beside the program or a few levels up, else the folder it was built from; empty if
// none.
std::string shippedDataDir();

}  // namespace wendu::app
