// Entities as point chains in world coordinates: what picking, window selection and extents
// of the headless host measure.
#pragma once

#include <vector>

#include "host/database/database.h"
#include "host/database/ocs.h"

namespace wendu::host {

using Chain = std::vector<Vec3>;  // a polyline; a single point is a chain of one

class TextMetrics;

// The outline of an entity: straight chains approximating its geometry (arcs and curves
// sampled), in world coordinates. Blocks are followed into their contents. Texts give the box
// of their laid-out glyphs (`metrics`; without one, a temporary one finds the fonts again).
std::vector<Chain> entityOutline(const Database& db, const Entity& entity,
                                 TextMetrics* metrics = nullptr);

// Distance in the XY plane from `p` to the outline.
double distanceToOutline(const std::vector<Chain>& outline, const Vec3& p);
// distanceToOutline(entityOutline(db, entity, metrics), p), to the very same points, without
// the outline made where the entity's own points give it: a lightweight polyline's, on all
// cores for long ones (a pick near a polyline of a million vertices would make it all).
double distanceToEntityOutline(const Database& db, const Entity& entity, const Vec3& p,
                               TextMetrics* metrics = nullptr);

struct Box {
    Vec3 min, max;
    bool empty = true;
    void add(const Vec3& p);
};
Box outlineBox(const std::vector<Chain>& outline);
// The box (XY, z 0) of the outline's points whose x and y are finite; `nonFinite` when some
// are not (such an outline is never wholly inside a window, so its box alone does not say).
Box finiteOutlineBox(const std::vector<Chain>& outline, bool& nonFinite);
// finiteOutlineBox(entityOutline(db, entity, metrics)), without the outline made where the
// entity's own points give it (a lightweight polyline's, on all cores for long ones).
Box entityFiniteBox(const Database& db, const Entity& entity, TextMetrics* metrics,
                    bool& nonFinite);

// Entities whose outline lays out no text: their outlines can be made on any thread, with
// no text metrics (a text metrics is not shared between threads).
bool outlinedWithoutText(Kind kind);

// Whether the outline lies wholly inside, or inside or across, the window (XY plane).
bool outlineInside(const std::vector<Chain>& outline, const Box& window);
bool outlineCrosses(const std::vector<Chain>& outline, const Box& window);

}  // namespace wendu::host
