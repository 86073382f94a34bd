// Lightweight polylines made from the curve a user picked, and cut where a marking starts.
//
// A segment of a lightweight polyline runs from vertex k to vertex k + 1; the bulge and the
// start and end widths stored at vertex k belong to it (bulge 0: straight; otherwise tan of a
// quarter of the included angle, positive counter-clockwise).
#pragma once

#include <vector>

#include "core/host.h"
#include "geometry/point.h"

namespace wendu {

// The picked entity as a lightweight polyline in model space:
// - a lightweight polyline is returned as it is;
// - a line becomes a two-vertex polyline, an arc a two-vertex polyline with the arc's bulge at
//   its start, a circle a closed polyline through the two ends of its horizontal diameter
//   (both bulges 1). The new polyline takes the source's layer, colour, line type, line-type
//   scale and line weight, and the source is erased;
// - a 2D polyline gives a new open polyline through its vertices (straight segments, default
//   widths, default properties); the 2D polyline stays. Frame control points of a splined 2D
//   polyline are not on the curve and are left out.
// Only x and y of the source are used; arcs and circles keep their plane (normal).
// None, and nothing changed, for an entity that cannot be opened for writing, for any other
// kind of entity (3D polylines and meshes included), for an arc or circle without a positive
// radius, an arc whose ends coincide, or geometry that is not finite.
ObjectId ConvertToPolyline(ObjectId entity);

// Cuts the lightweight polyline at its point nearest to `point` (not extended), C. The result
// is the polyline's own identity first, now the part from C to its end, and then a new
// polyline in model space, a copy of the original holding the part from its start to C; the
// new vertex C carries the widths of the segment that was cut, in both parts.
//
// The polyline's own identity alone, with nothing changed and no copy made, when:
// - C lies within 0.001 of the polyline's start or end point;
// - C lies on no segment between consecutive vertices (the closing segment of a closed
//   polyline is not searched); nothing is printed in that case either;
// - the nearest point or the copy cannot be made.
// An empty list when the identity is not a lightweight polyline that opens for writing.
//
// The closed flag is left as it is on both parts. Cutting exactly at an inner vertex cuts in
// the segment that owns C first: a straight segment does not own its end point, an arc
// segment does; the part that then has a segment of zero length gets bulge 0 there.
std::vector<ObjectId> SplitPolylineAt(ObjectId polyline, const Point3& point);

// Whether P lies on the segment from S to E with bulge b (all in the plane):
// - straight (b = 0): within 0.0001 of the line through S and E, |PS| < |SE| and
//   |PE| <= |SE|, so S belongs to the segment and E does not (it starts the next one);
// - an arc: within 0.001 of its circle and, seen from the centre, between the directions to
//   S and E along the arc (counter-clockwise from S for b > 0, clockwise for b < 0), both ends
//   included. An arc segment whose ends coincide holds no point.
bool PointOnSegment(const Point2& p, const Point2& s, const Point2& e, double bulge);

}  // namespace wendu
