// A drawing read with repairs that left records out is not the whole file: saving it over
// that file would lose the records for good, so it is done only when asked.
#pragma once

#include <cstddef>
#include <string>

namespace wendu::app {

// Whether `out` names the file `in` (through links too). False when either is empty or
// `out` does not exist yet.
bool sameFile(const std::string& in, const std::string& out);

// The message refusing to save a drawing read from `in` with `dropped` records left out over
// `in` itself, or empty when the save may go ahead (nothing dropped, another file, or
// `force`).
std::string overwriteRefusal(const std::string& in, const std::string& out, std::size_t dropped,
                             bool force);

}  // namespace wendu::app
