// The database's objects are the host interface's (core/drawing_objects.h); the host code
// names them from its own namespace.
#pragma once

#include "core/drawing_objects.h"
#include "host/database/dxf_tag.h"

namespace wendu::host {
using namespace ::wendu;
}  // namespace wendu::host
