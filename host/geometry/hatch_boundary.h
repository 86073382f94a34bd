// A hatch boundary loop from a closed boundary entity.
#pragma once

#include <optional>

#include "host/database/database.h"

namespace wendu::host {

// The loop of a closed lightweight or 2D polyline (a polyline path), a circle or a closed
// ellipse (an edge path); none for other or open entities. Coordinates in the plane of the
// entity (lightweight polylines: their own object coordinates).
std::optional<HatchPath> hatchPathOf(const Database& db, const Entity& boundary);

}  // namespace wendu::host
