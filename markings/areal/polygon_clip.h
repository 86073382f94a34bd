// Cutting straight-edged outlines with half-planes: the stripes of an area closed to traffic
// are the area cut by the two edges of each stripe, and the bare triangles of the envelope
// are its inner rectangle cut by the edges of its diagonals.
#pragma once

#include <vector>

#include "geometry/point.h"

namespace wendu {

// The part of the polygon where (p - through) · normal >= 0. A polygon that is not convex may
// come out as one outline with edges running to and fro along the cut (its area is right).
std::vector<Point2> ClipByHalfPlane(const std::vector<Point2>& polygon, Point2 through,
                                    Point2 normal);

// The absolute area of a straight-edged polygon.
double PolygonArea(const std::vector<Point2>& polygon);

}  // namespace wendu
