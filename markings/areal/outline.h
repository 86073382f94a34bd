// The painted shapes of the areal markings: closed outlines of straight and arc edges (a
// lightweight polyline's vertices with bulges), outer outlines anticlockwise and holes
// clockwise, so that the painted area of a marking is the plain sum of their signed areas.
// The quantities schedule takes that area, so it is computed from these very outlines.
#pragma once

#include <optional>
#include <vector>

#include "core/drawing_objects.h"
#include "geometry/point.h"

namespace wendu {

struct PaintOutline {
    std::vector<LwVertex> vertices;  // closed: the last vertex joins the first
};

// The signed area: positive for an anticlockwise outline. Each bulged edge adds the circular
// segment between its chord and its arc, so arcs count exactly.
double SignedArea(const PaintOutline& outline);

// The net painted area of outer outlines and holes: the sum of the signed areas.
double PaintedArea(const std::vector<PaintOutline>& outlines);

// The same outline run the other way round (its edges' bulges change sign).
PaintOutline Reversed(const PaintOutline& outline);

// The outline turned anticlockwise (`outer`) or clockwise (a hole).
PaintOutline Oriented(const PaintOutline& outline, bool outer);

// A straight-edged outline through the points.
PaintOutline PolygonOutline(const std::vector<Point2>& points);

// Whether every coordinate and bulge is a finite number and the outline has an area.
bool IsDrawable(const PaintOutline& outline);

// A local frame on the carriageway: `origin`, `along` the direction of travel (a unit vector)
// and `left` a quarter turn anticlockwise from it. Shapes are designed in it with x across the
// lane to the right and y along the direction of travel, as a driver sees them.
struct RoadFrame {
    Point2 origin;
    Point2 along{0, 1};
    // The world point of local (x to the right, y ahead).
    Point2 place(double x, double y) const;
};

// The frame at `origin` with the direction of travel at `angle` (radians).
RoadFrame FrameAt(const Point2& origin, double angle);

// The outline moved from the frame's local coordinates into the world. The frame keeps
// orientation (right-handed to right-handed), so outer outlines stay anticlockwise.
PaintOutline Placed(const PaintOutline& local, const RoadFrame& frame);

}  // namespace wendu
