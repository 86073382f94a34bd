// Pictures of model space drawn in tiles on all cores. A tile is a band of rows as wide as the
// picture, drawn on a surface of its own with a context translated to its place; it draws the
// entities the drawing's spatial index finds near it (host/render/tile_culling.h) or, when the
// host keeps no index, those of its bucket (host/render/band_culling.h), in drawing order, and
// a painter draws every entity on its own, so the tiles together are exactly the picture one
// painter draws. (Bands and not squares: cairo covers the pixels of a path that leaves a
// surface sideways a little differently along the whole path, so a tile must end left and
// right where the picture does; above and below, pixels do not depend on rows not drawn.)
// The budget of primitives is shared by the tiles.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <string>

#include "host/database/database.h"
#include "host/render/render_scene.h"
#include "host/text/text_metrics.h"

namespace wendu::host {
class SpatialIndex;
}

namespace wendu::host::render {

struct TiledPicture {
    Affine view;  // world to the picture's device space
    double pxPerMm = 96 / 25.4;
    double thinnest = 1;             // the thinnest line, device units
    std::size_t budget = 0;          // primitives for the whole picture (0: the painter's default)
    TextMetrics* metrics = nullptr;  // the index's fonts; the tiles' metrics use its folders
    SpatialIndex* index = nullptr;   // the drawing's; none: the bands are bucketed instead
    int threads = 0;                 // 0: one for each core
    int rows = 0;                    // of a tile; 0: about two tiles for each thread
};

enum class TiledOutcome {
    Drawn,
    CutShort,  // the budget was spent: what the tiles drew is not the picture
    Failed,    // `error` says why
};

// Tiles a picture of this height is cut into (threads as in TiledPicture).
int tileCount(int height, int threads, int rows = 0);

// Draws model space on `surface`, an image surface of the picture's size.
TiledOutcome paintTiled(const Database& db, const TiledPicture& picture, cairo_surface_t* surface,
                        std::string& error);

}  // namespace wendu::host::render
