// Loading the drawing a subcommand works on, with the messages a user reads.
#pragma once

#include <string>

#include "host/database/database.h"

namespace wendu::app {

// A new drawing in metres when `path` is empty; false (with a message) when it cannot be
// read. Repairs made while reading are printed. When the drawing is to be saved to `savedTo`
// and that is `path` itself, a read whose repairs left records out is refused unless `force`.
// `dropped`, when given, receives how many records the repairs left out.
bool loadDrawing(const std::string& path, host::Database& db, const std::string& savedTo = {},
                 bool force = false, std::size_t* dropped = nullptr);

}  // namespace wendu::app
