// Object coordinate systems: entities in a plane other than XY keep their points in the
// system their normal defines.
#pragma once

#include "host/database/entities.h"

namespace wendu::host {

// The object coordinate system of a normal (the arbitrary-axis rule of drawing files):
// a point given in it, to world coordinates.
Vec3 ocsToWcs(const Vec3& p, const Vec3& normal);

}  // namespace wendu::host
