// The tapered island ("Triangle"): sides converging at the slant, base corners rounded with R1,
// a rounded nose at the island's length, optionally cut by a pedestrian crossing; the thin
// triangle that runs its sides on to their meeting point on the axis; and the two road edges,
// each from the approach road through a bend onto a lane edge parallel to the island's side
// and through a rounding onto the roundabout edge.
#pragma once

#include "islands/island_geometry.h"

namespace wendu {

class Wyspa;

// The outlines in drawing order: the island (two closed polylines when L1 is not 0: the part
// at the roundabout, then the part beyond the crossing), the triangle, the inlet (left) road
// edge, the outlet (right) road edge.
IslandDrawing TaperedIsland(const Wyspa& island);

}  // namespace wendu
