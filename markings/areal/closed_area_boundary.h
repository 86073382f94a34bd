// The boundary of an area closed to traffic: a closed polyline picked in the drawing (its arcs
// cut into short chords), or lines picked one by one that join end to end into a closed loop.
#pragma once

#include <optional>
#include <vector>

#include "core/host.h"
#include "geometry/point.h"

namespace wendu {

// The polygon of a closed lightweight polyline (or one whose ends meet); none otherwise.
std::optional<std::vector<Point2>> PolylineBoundary(ObjectId polyline);

// The loop the segments form when joined end to end (ends within `tolerance`); none when they
// leave a gap, branch or do not close.
std::optional<std::vector<Point2>> ChainSegments(std::vector<std::pair<Point2, Point2>> segments,
                                                 double tolerance);

}  // namespace wendu
