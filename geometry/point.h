// The value types of the geometry toolkit: points, 2D vertices, vectors and point lists.
#pragma once

#include <vector>

#include "core/drawing_objects.h"

namespace wendu {

// A polyline vertex as the host takes it: x and y only.
struct Point2 {
    double x = 0, y = 0;
    bool operator==(const Point2&) const = default;
};

// A direction or displacement, dx dy dz in the x y z members. It is the drawing's Vec3, so the
// host's derivatives and entity normals are vectors without conversion.
using Vector = Vec3;

// The toolkit's point is the drawing's own 3D point: an alias of Vec3, not a wrapper struct.
// Every entity field (Line::start, Arc::center, ...) and every host query (Point3) already uses
// Vec3, so with an alias the results of the toolkit go straight into entities and back out of
// host answers, with no conversions to write or to get wrong and no second type to overload on.
using Point = Vec3;

namespace geometry {
using wendu::Point;
}  // namespace geometry

// An ordered list of points, as the list-returning functions append them.
using PointList = std::vector<Vec3>;

}  // namespace wendu
