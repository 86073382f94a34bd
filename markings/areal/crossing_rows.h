// The rows of a crossing between two points on the carriageway's edges: the stripes of a
// pedestrian crossing and the rows of squares of a cycle crossing. Offsets across the road are
// measured from the road axis, so the elements lie along the axis at their place, and on a
// crossing picked at a slant each element sits where the line between the two points crosses
// its offset.
#pragma once

#include <vector>

#include "markings/areal/outline.h"
#include "markings/areal/road_axis.h"

namespace wendu {

struct CrossingEdges {
    Station first, second;  // the picked edge points in the axis's coordinates
    double span() const;    // the carriageway's width between them, across the axis
    double middleStation() const;
};

// One row of whole elements `across` wide with gaps `gap` across the carriageway, centred
// between the edges; each element is `along` long and centred `shift` along the axis from the
// line between the edge points. Empty when not one element fits or the road cannot carry one.
std::vector<PaintOutline> CrossingRow(const RoadAxis& axis, const CrossingEdges& edges,
                                      double across, double gap, double along, double shift);

}  // namespace wendu
