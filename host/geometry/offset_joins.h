// The segments of a polyline's offset while they are joined: each segment moved to the
// offset distance, then extended or trimmed to meet its neighbours, and the segments that turn
// back once joined dropped. Shared by the offset of polylines and its tests.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "host/geometry/curve_model.h"
#include "host/geometry/uncleared_storage.h"

namespace wendu::host::curves {

struct OffsetSeg {
    bool arc = false;
    Vec3 s0, e0;  // the offset segment's own ends
    Vec3 s, e;    // its ends after joining
    Vec3 dir;     // straight: unit direction
    Vec3 centre;  // arc
    double radius = 0, sweep = 0, startAngle = 0;
    Vec3 vertexStart, vertexEnd;  // the original vertices
    std::size_t source = 0;       // the original vertex the segment starts at
    enum class Join { Meet, Round, Straight } join = Join::Meet;  // to the next segment
    double roundSweep = 0;
};

// The segments of a long offset are filled in place on all cores.
using OffsetSegs = UnclearedVector<OffsetSeg>;

// The segment from vertex i of the polyline (vertices in the plane) to the next, moved to the
// offset distance `d` and not yet joined, written to `out`; false when it gives none: coincident
// vertices (`hasLength` false then), or an arc whose radius would vanish.
bool offsetSegment(std::span<const PlVertex> v, std::size_t i, double d, double tol, OffsetSeg& out,
                   bool& hasLength);

// Each segment of the polyline moved to the offset distance `d`, not yet joined: what
// offsetSegment gives for each vertex in turn. None when no segment has a length.
std::optional<OffsetSegs> offsetSegments(std::span<const PlVertex> v, bool closed, double d,
                                         double tol);

// Sets p's end and q's start where the two neighbours meet (or how they are joined when they
// cannot meet). Reads only what the segments were before joining.
void joinSegments(OffsetSeg& p, OffsetSeg& q, double tol);

// The sweep of a joined arc segment between its joined ends (signed as its own sweep).
double segTrimmedSweep(const OffsetSeg& g);

// Whether the joined segment runs against its own direction (or has shrunk to nothing).
bool segReversed(const OffsetSeg& g, double tol);

// Joins the segments in order (the last to the first when closed) and drops, one at a time,
// the first segment that turns back, joining its neighbours anew, until none turns back. The
// segments left stay in `segs`, joined; none when every one turned back.
void trimReversedSegments(OffsetSegs& segs, bool closed, double tol);

// An offset's vertices, written on all cores for long offsets.
using OffsetVertices = UnclearedVector<PlVertex>;

// The offset of a polyline's vertices at the signed distance `d` (left of the direction of
// travel), joined and trimmed; none when nothing is left.
std::optional<OffsetVertices> offsetPolyline(std::span<const PlVertex> v, bool closed, double d);

}  // namespace wendu::host::curves
