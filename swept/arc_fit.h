// Points sampled along a smooth curve, drawn as a polyline of arcs and straights: the fewest
// vertices whose bulges stay within a tolerance of every sample.
#pragma once

#include <vector>

#include "swept/guide_path.h"

namespace wendu::swept {

struct BulgeVertex {
    Vec2 point;
    double bulge = 0;  // of the segment to the next vertex
};

// Fits samples (in order; a closed curve repeats no point) within `tolerance`. Arcs are kept
// under a quarter turn, so their bulges stay well conditioned.
std::vector<BulgeVertex> fitArcs(const std::vector<Vec2>& samples, double tolerance, bool closed);

// The distance from p to a segment with a bulge from a to b.
double distanceToBulgeSegment(Vec2 a, Vec2 b, double bulge, Vec2 p);

}  // namespace wendu::swept
