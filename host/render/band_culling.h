// Which entities of model space each band of rows of a picture draws, found without a spatial
// index: one pass on all cores measures every entity's outline box (as the index would,
// host/geometry/entity_outline.h), grows it by how far the entity's ink reaches beyond it
// (host/render/entity_reach.h) and puts the entity in the bucket of every band its rows meet.
// A plot that has no index of its drawing is spared building one: its tree, its maps and their
// teardown cost more than the bands' buckets, which are all a picture in bands asks.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/database/database.h"
#include "host/render/render_scene.h"

namespace wendu::host {
class TextMetrics;
}

namespace wendu::host::render {

class BandCulling {
  public:
    // Bands `rows` high from the top of a picture of width × height device units; `view`
    // maps the world to the picture's device space and `inkPx` is how far a line's width, a dot
    // or antialiasing carry ink beyond an entity's geometry, in device units. Texts are measured
    // with `metrics` on the calling thread and with metrics in its fonts on the others. Throws
    // std::exception when memory runs out.
    BandCulling(const Database& db, const Affine& view, double inkPx, int width, int height,
                int rows, TextMetrics* metrics);

    int bands() const { return bands_; }
    // The entities band `band` draws (rows band·rows .. (band+1)·rows), in drawing order.
    std::vector<const Entity*> entitiesOf(int band) const;

    // How far beyond an entity's outline box the ink of any entity drawn in a band may
    // reach, in device units (what TileCulling::reachPx() says for the index).
    double reachPx() const { return reachPx_; }

    // Entities every band draws.
    std::size_t everywhere() const { return everywhere_; }

  private:
    int bands_ = 0;
    double reachPx_ = 0;
    std::size_t everywhere_ = 0;
    // The buckets of the pieces of model space in their order, each with one list a band:
    // pieces_[piece][band]. A band's entities are its lists of every piece, one after another.
    std::vector<std::vector<std::vector<const Entity*>>> pieces_;
};

}  // namespace wendu::host::render
