// Copying the model space of one drawing into another as a block definition, with the
// layers, line types, text styles and nested blocks it uses.
#pragma once

#include <string>

#include "host/database/database.h"

namespace wendu::host {

// The new block's handle, or 0. Definitions the target has already (layers, nested blocks
// of the same name) are kept and used.
Handle insertDrawingAsBlock(const Database& from, Database& to, const std::string& name);

}  // namespace wendu::host
