// The renderer of the headless host: a picture of model space, or of one block, of a drawing,
// drawn with cairo into a PNG, SVG or PDF file or into pixels in memory.
//
// What it draws: lines, arcs, circles, ellipses, lightweight and 2D polylines (bulges, start,
// end and constant widths), splines (sampled), points, texts and multi-line texts (formatting
// codes stripped) in their styles' fonts, solid and pattern hatches with holes (even-odd),
// leaders with arrow heads, block references with their attributes (nested, scaled, rotated,
// mirrored, in arrays), rays and xlines cut to the view, polygon and polyface meshes, and of
// the entities kept as their tags: solids, traces, 3D faces, dimensions (their blocks),
// multilines, meshes, multi-leaders and the frames of images (their rasters are not read);
// others (wipeouts, modeller solids, ...) are left out. Colours: palette (7 draws black on the
// white paper) and true colours, by layer and by block. Line types with their dashes scaled by the
// entity's scale, $LTSCALE and the block reference's scale, their texts (in their styles) and
// shapes (a small ring: no shape files here); line weights. Layers that are off, frozen or not
// plotted, and the layer "Defpoints", are left out; infinite lines do not count in the extents.
// Texts under two pixels high are drawn as a stroke where their letters would be.
#pragma once

#include <optional>
#include <string>

#include "core/host.h"
#include "host/database/database.h"
#include "host/text/text_metrics.h"

namespace wendu::host {

class SpatialIndex;

enum class PlotFormat { Png, Svg, Pdf };

// The format a file name asks for by its extension (case ignored); none for others.
std::optional<PlotFormat> plotFormatOf(const std::string& path);

struct RenderOptions {
    int width = 1600, height = 1200;  // pixels (PNG, memory) or points (SVG, PDF)
    std::optional<Extents> window;    // the part of the drawing shown; none: its extents
    double margin = 16;               // around the extents, in pixels or points
    std::string block;                // a block's name; empty: model space
    TextMetrics* metrics = nullptr;   // lays out texts; none: the renderer's own (no folders)
    // A page of paper (host/render/plot_layout.h): SVG and PDF pages of exactly this many
    // points (width and height are these rounded), and line weights at this many pixels or
    // points a millimetre. 0: the page is width x height, 96 pixels or 72 points an inch.
    double pageWidth = 0, pageHeight = 0;
    double pixelsPerMm = 0;
    // At most this many entities, strokes, fills, dashes and glyphs are drawn (0: the
    // default); copies of blocks outside the picture or on one another do not count.
    std::size_t primitiveBudget = 0;
    // Pictures of pixels of model space are drawn in tiles on this many threads (0: one for
    // each core; 1: by one painter on this thread). Each tile draws what the drawing's spatial
    // index finds there; vector pages of a window of the drawing draw only what it finds in
    // the window. The index must be the drawing's; none: the renderer makes one for the plot
    // (texts measured with `metrics`).
    int threads = 0;
    SpatialIndex* index = nullptr;
};

struct RenderResult {
    bool ok = false;
    std::string error;   // why nothing was drawn
    std::string notice;  // drawn, but not all of it: why
};

// The drawing's extents as the renderer draws them (world coordinates); none when it draws
// nothing.
std::optional<Extents> renderExtents(const Database& db, const std::string& block = {},
                                     TextMetrics* metrics = nullptr);

RenderResult renderToFile(const Database& db, const std::string& path, PlotFormat format,
                          const RenderOptions& options);
RenderResult renderToBitmap(const Database& db, const RenderOptions& options, Host::Bitmap& out);

}  // namespace wendu::host
