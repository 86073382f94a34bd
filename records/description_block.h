// The horizontal description block that markings and signs label their work with: named by
// the drawing settings record, found in the drawing or imported from the installation.
#pragma once

#include <string>

#include "core/host.h"

namespace wendu {

// The name of the horizontal description block, from the drawing settings of the current
// drawing (its default text when the drawing has no settings record).
std::string HorizontalDescriptionBlockName();

// The horizontal description block: found in the drawing, or imported from the description
// folder of the installation and then found. 0 when both fail.
ObjectId EnsureDescriptionBlock();

}  // namespace wendu
