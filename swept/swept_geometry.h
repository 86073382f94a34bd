// What a drive sweeps: wheel tracks, body outlines, the envelope of the body and the numbers
// a designer checks (off-tracking, turning radii, where the lock was exceeded).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "swept/kinematics.h"

namespace wendu::swept {

// The body of a unit at a pose: front left, front right, rear right, rear left.
std::array<Vec2, 4> bodyOutline(const Vehicle& v, const Pose& p, std::size_t unit);

struct WheelTrack {
    std::size_t unit = 0;
    bool frontAxle = false;  // the first unit's steered axle
    bool left = false;
    std::vector<Vec2> points;  // one per pose
};
std::vector<WheelTrack> wheelTracks(const Vehicle& v, const Drive& d);

// The boundary of the union of every body outline of the drive, grown by `margin` (the body
// with its corners rounded by the margin), as one closed ring counter-clockwise. Traced along
// the normals of the path (extended straight at both ends) every `spacing` metres: empty with
// `problem` where the path turns tighter than the swept band is wide, so that the normals cross
// inside it and no boundary without crossings can be traced this way.
std::vector<Vec2> sweptEnvelope(const Vehicle& v, const GuidePath& path, const Drive& d,
                                double margin, double spacing, std::string& problem);

// Whether a closed ring crosses itself.
bool ringCrossesItself(const std::vector<Vec2>& ring);

struct SweptReport {
    double maxOfftracking = 0;    // of the rearmost axle's centre (reversing: the front axle's)
    double maxOfftrackingAt = 0;  // guide travel where it occurs
    std::vector<double> lockExceeded;  // guide travel where each stretch over the lock begins
    std::vector<std::optional<double>> minAxleRadius;  // per unit; none when it never turns
};
SweptReport reportOf(const Vehicle& v, const GuidePath& path, const Drive& d, bool reverse);

}  // namespace wendu::swept
