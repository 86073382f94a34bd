// The picks both crossings start with: the road axis and a point on each edge of the
// carriageway, turned into the axis's stations and offsets.
#pragma once

#include <optional>

#include "markings/areal/crossing_rows.h"
#include "markings/areal/road_axis.h"

namespace wendu {

struct CrossingPicks {
    RoadAxis axis;
    CrossingEdges edges;
    double direction = 0;  // of the axis at the crossing, radians
};

// None, with a message where the answer was wrong, when a pick fails or the two points lie
// at the same offset (no carriageway between them).
std::optional<CrossingPicks> AskCrossingPicks();

}  // namespace wendu
