// Which entities of model space a part of a picture has to draw: those whose boxes in the
// drawing's spatial index come near it, and those whose ink the index cannot place.
//
// An index box is the box of the entity's outline (host/geometry/entity_outline.h); what the
// painter draws reaches a little beyond it: half a line's width, a dot, antialiasing, the
// chords of sampled arcs, the bands of wide polylines, arrow heads, the stroke standing for a
// tiny text. Each entity's reach is worked out once, and a part asks the index with its
// rectangle grown by the largest of them. Entities whose ink may lie anywhere (rays and
// xlines, arrays of blocks, fitted splines, entities kept as their tags, line types with texts
// or shapes, ...) and those that reach too far are drawn by every part.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "host/database/database.h"
#include "host/render/render_scene.h"

namespace wendu::host {
class SpatialIndex;
}

namespace wendu::host::render {

// How far the pens of a drawing carry ink beyond the geometry, in device units: the widest
// line weight of its layers and entities (a dot is as wide as its pen), and two pixels for
// antialiasing.
double inkReach(const Database& db, double pxPerMm, double thinnest);

class TileCulling {
  public:
    // `view` maps the world to the picture's device space; `inkPx` is how far a line's width,
    // a dot or antialiasing carry ink beyond an entity's geometry, in device units. The
    // index is brought up to date here; it must not change while the culling is used.
    TileCulling(const Database& db, SpatialIndex& index, const Affine& view, double inkPx);

    // The entities drawn in the rectangle x0..x1 × y0..y1 of device space, in drawing order.
    // Several threads may ask at once.
    std::vector<Handle> entitiesIn(double x0, double y0, double x1, double y1) const;

    // How far beyond an entity's box in the index its ink may reach, in device units.
    double reachPx() const { return inkPx_ + reach_ * pxPerUnit_; }

    // Entities every part draws.
    std::size_t everywhere() const { return everywhere_.size(); }

  private:
    const SpatialIndex& index_;
    Affine inverse_;    // device to world
    double inkPx_ = 0;  // device units
    double reach_ = 0;  // world units, beyond an index box
    double pxPerUnit_ = 1;
    std::vector<Handle> everywhere_;  // in drawing order
    // Positions in model space, to merge the two kinds in drawing order (made only when some
    // entity is drawn everywhere).
    std::unordered_map<Handle, std::size_t> order_;
};

}  // namespace wendu::host::render
