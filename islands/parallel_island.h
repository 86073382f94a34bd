// The parallel island ("Paralell"): an island of constant width S and length L with all four
// corners rounded with R1, optionally cut by a pedestrian crossing; two taper lines from the
// island's end to a point on the axis at the slant; and the two road edges, each leaving the
// roundabout edge with a rounding, running parallel to the island at the lane width, bending
// onto a stretch parallel to the taper line and bending again onto the approach road edge
// (both bends with Rw1 on the inlet side, Ru1 on the outlet side).
#pragma once

#include "islands/island_geometry.h"

namespace wendu {

class Wyspa;

// The outlines in drawing order: the taper lines, the inlet (left) road edge, the outlet
// (right) road edge, then the island (two closed polylines when L1 is not 0: the part at the
// roundabout, then the part beyond the crossing).
IslandDrawing ParallelIsland(const Wyspa& island);

}  // namespace wendu
