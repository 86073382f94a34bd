// What LIST prints about an entity: its kind, layer, handle and the values that say what it
// is (points, radius, length, block and attributes, text).
#pragma once

#include <string>

#include "host/database/database.h"

namespace wendu::host {

// Lines of "name: value", each starting with a line break as messages of the command line do.
std::string describeEntity(const Database& db, const Entity& e);

}  // namespace wendu::host
