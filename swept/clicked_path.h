// A guide path clicked point by point: a first straight, then straights and arcs that go on
// tangentially from the piece before, as a polyline's arc segments do.
#pragma once

#include <optional>
#include <vector>

#include "swept/arc_fit.h"

namespace wendu::swept {

// The bulge of the arc from `a`, leaving it at `heading`, to `b`; none when `b` lies on the
// line behind `a` (no arc of less than a full turn gets there) or on `a` itself.
std::optional<double> tangentArcBulge(Vec2 a, double heading, Vec2 b);

// Asks for the points on the command line; the vertices of the path (at least two), or none
// when the first straight was not given.
std::optional<std::vector<BulgeVertex>> AskClickedPath();

// The guide path through the vertices; none when two follow each other in the same place.
std::optional<GuidePath> guidePathOfVertices(const std::vector<BulgeVertex>& vertices);

}  // namespace wendu::swept
