// The arrow blocks: each arrow is a block whose definition the plug-in builds in the drawing
// the first time it is needed - the closed outline and a solid hatch inside it, both on layer
// "0" - and reuses by name afterwards.
#pragma once

#include <string>

#include "core/host.h"

namespace wendu {

// The arrow block of that name: the drawing's own definition when it has one (used as it is,
// whatever it holds), else a new definition with base point (0, 0, 0) holding the closed
// lightweight outline and a solid associative hatch bounded by it, coloured by block. None for
// a name that is no arrow block and the drawing does not define, or when the definition
// cannot be made.
ObjectId EnsureArrowBlock(const std::string& name);

}  // namespace wendu
