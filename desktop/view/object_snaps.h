// Object snaps: the point of existing geometry the cursor is near (an end, a middle, a centre,
// an intersection, the foot of a perpendicular from the base point, the nearest point, a
// quadrant, an insertion point), and ortho: a point kept on the user system's axes through the
// base point. The snapped point is what a question receives.
#pragma once

#include <optional>
#include <string>

#include "core/host.h"
#include "desktop/view/scene_index.h"

namespace wendu::desktop {

enum SnapMode : int {
    kSnapEnd = 1,
    kSnapMiddle = 2,
    kSnapCentre = 4,
    kSnapIntersection = 8,
    kSnapPerpendicular = 16,
    kSnapNearest = 32,
    kSnapQuadrant = 64,
    kSnapInsertion = 128,
};
inline constexpr int kSnapAll = 255;
// The running snaps a new window starts with.
inline constexpr int kSnapDefault =
    kSnapEnd | kSnapMiddle | kSnapCentre | kSnapIntersection | kSnapPerpendicular | kSnapInsertion;

const char* snapName(SnapMode mode);

struct Snap {
    SnapMode mode = kSnapEnd;
    Vec3 point;  // world coordinates
    Handle entity = 0;
};

// The snap nearest `cursor` within `aperture` (drawing units) among `modes`; the nearest point
// of a curve counts only when no other snap is there. `base`: the point the question started
// from (for perpendiculars). Curve questions go through `host`.
std::optional<Snap> findSnap(const SceneIndex& scene, const host::Database& db, Host& host,
                             const Vec3& cursor, double aperture, int modes,
                             const std::optional<Vec3>& base);

// Ortho: `p` moved onto the line through `base` along the user system's x or y axis (the one
// nearer), `ucsAngle` the angle of the user system's x axis in the world, radians.
Vec3 orthoPoint(const Vec3& base, const Vec3& p, double ucsAngle);

}  // namespace wendu::desktop
