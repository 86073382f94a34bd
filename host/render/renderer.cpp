/*
 * Draws model space or one named block with cairo into a PNG, SVG or PDF file or into a bitmap.
 * Both entry points check the size, make a surface and pass a context on it to paint, which picks
 * the box to show, fits it to the page and draws by tiles, from a culled list or as a whole block.
 * Without a window the box comes from renderExtents, which runs the same Painter to measure.
 * Failures come back as error text, while a picture cut short by its budget still counts as drawn
 * and carries a notice.
 */
#include "host/render/renderer.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <vector>

#include "host/database/parallel.h"
#include "host/index/spatial_index.h"
#include "host/render/png_writer.h"
#include "host/render/render_scene.h"
#include "host/render/tile_culling.h"
#include "host/render/tiled_picture.h"

namespace wendu::host {

namespace {

// A drawing is measured in pieces of at least this many entities, one thread each.
constexpr std::size_t kEntitiesPerPiece = 2000;

using render::Affine;
using render::Painter;
using render::TiledOutcome;
using render::TiledPicture;

const BlockRecord* blockToDraw(const Database& db, const std::string& block) {
    return block.empty() ? db.getAs<BlockRecord>(db.modelSpace()) : db.block(block);
}

// A scratch context for text measurement.
struct Scratch {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    ~Scratch() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
};

// Without hinting, glyph advances are not rounded to whole pixels, so a text measured by
// renderExtents at scale 1 keeps its proportions when paint draws it at the fitted scale.
void setFontOptions(cairo_t* cr) {
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr, fo);
    cairo_font_options_destroy(fo);
}

// Draws the drawing on `cr` (a surface of width × height); false with `error` set when there
// is nothing to draw.
bool paint(const Database& db, cairo_t* cr, const RenderOptions& o, double pageW, double pageH,
           double pxPerMm, std::string& error, std::string& notice) {
    const BlockRecord* block = blockToDraw(db, o.block);
    if (!block) {
        error = "no block named \"" + o.block + "\"";
        return false;
    }
    std::unique_ptr<TextMetrics> own;
    TextMetrics* metrics = o.metrics;
    if (!metrics) own = std::make_unique<TextMetrics>(), metrics = own.get();
    std::optional<Extents> box = o.window;
    if (!box) box = renderExtents(db, o.block, metrics);
    if (!box) {
        error = "the drawing is empty: nothing to plot";
        return false;
    }
    // A window may come with its corners in any order; sorting them keeps w and h from going
    // negative.
    double x0 = std::min(box->min.x, box->max.x), x1 = std::max(box->min.x, box->max.x);
    double y0 = std::min(box->min.y, box->max.y), y1 = std::max(box->min.y, box->max.y);
    double w = x1 - x0, h = y1 - y0;
    double extent = std::max(w, h);
    if (!std::isfinite(extent)) {
        error = "the drawing's extents are not finite";
        return false;
    }
    // A box without size becomes a unit square around its point: (5, 5) is shown as 4.5 to 5.5
    // both ways. A box flat in one direction is kept, and the 1e-300 floor below stops a division
    // by zero, so its other side sets the scale.
    if (extent <= 0) w = h = extent = 1, x0 -= 0.5, y0 -= 0.5;
    // Capped at a quarter of the shorter side, so at least half of each side is left to draw in: a
    // page of 8 by 8 gets a margin of at most 2.
    double margin = std::clamp(o.margin, 0.0, std::min(pageW, pageH) / 4.0);
    double availW = pageW - 2 * margin, availH = pageH - 2 * margin;
    double scale = std::min(availW / std::max(w, 1e-300), availH / std::max(h, 1e-300));
    if (!(scale > 0) || !std::isfinite(scale)) {
        error = "the drawing's extents are too small to plot";
        return false;
    }
    // Centres the box inside the margins. A box 100 by 50 on a page of 1600 by 1200 with margin 16
    // gets scale min(15.68, 23.36) = 15.68, ox = 16 and oy = 16 + (1168 - 784) / 2 = 208; its
    // bottom edge then lands on device y 992 and its top edge on 208.
    double ox = margin + (availW - w * scale) / 2, oy = margin + (availH - h * scale) / 2;
    // world to device: y up becomes y down
    Affine view{scale, 0, 0, -scale, ox - x0 * scale, pageH - oy + y0 * scale};
    // On a sheet of paper a line is as wide as its weight (0.05 mm the thinnest).
    double thinnest = o.pixelsPerMm > 0 ? 0.05 * pxPerMm : 1.0;
    cairo_surface_t* target = cairo_get_target(cr);
    bool pixels = cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE;
    bool modelSpace = o.block.empty();
    // Tiles need pixels in memory and cover model space only, so SVG and PDF pages, named blocks
    // and pictures that come to a single tile go to the one painter further down.
    if (pixels && modelSpace && render::tileCount(static_cast<int>(pageH), o.threads) > 1) {
        TiledPicture tiled;
        tiled.view = view;
        tiled.pxPerMm = pxPerMm;
        tiled.thinnest = thinnest;
        tiled.budget = o.primitiveBudget;
        tiled.metrics = metrics;
        tiled.index = o.index;
        tiled.threads = o.threads;
        TiledOutcome drawn = render::paintTiled(db, tiled, target, error);
        if (drawn == TiledOutcome::Failed) return false;
        if (drawn == TiledOutcome::Drawn) return true;
        // Spent: the tiles drew in no fixed order, so the picture is drawn again by one
        // painter, which stops where the drawing's order reaches the budget.
    }
    // White must go down first: a new RGB24 surface starts out black, and after tiles that ran out
    // of budget the fill also wipes what they left.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    setFontOptions(cr);
    Painter painter(db, cr, view, pxPerMm, false, metrics);
    painter.setThinnest(thinnest);
    painter.setPicture(pageW, pageH);
    if (o.primitiveBudget > 0) painter.setBudget(o.primitiveBudget);
    if (!pixels && modelSpace && o.window) {
        // A page of part of the drawing holds only what shows on it.
        std::unique_ptr<SpatialIndex> own;
        SpatialIndex* index = o.index;
        if (!index)
            index =
                (own = std::make_unique<SpatialIndex>(const_cast<Database&>(db), metrics)).get();
        // Constructing the culling updates the index. The whole page is asked for as one
        // rectangle, and the entities come back in drawing order, so later ones still cover
        // earlier ones.
        render::TileCulling culling(db, *index, view, render::inkReach(db, pxPerMm, thinnest));
        painter.drawEntities(culling.entitiesIn(0, 0, pageW, pageH));
    } else {
        painter.drawBlock(*block);
    }
    if (painter.cutShort())
        notice =
            "the picture is not complete: it would draw more than " +
            std::to_string(o.primitiveBudget > 0 ? o.primitiveBudget : Painter::kDefaultBudget) +
            " lines, fills and texts, and was cut short there";
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        error = std::string("drawing failed: ") + cairo_status_to_string(cairo_status(cr));
        return false;
    }
    return true;
}

// Called before a surface is made. The upper limit also keeps byte offsets within an int: 20000
// rows of 80000 bytes are 1.6 billion, below the limit of about 2.1 billion.
bool validSize(const RenderOptions& o, std::string& error) {
    if (o.width < 8 || o.height < 8 || o.width > 20000 || o.height > 20000) {
        error = "the picture size must be 8 to 20000 on each side";
        return false;
    }
    return true;
}

}  // namespace

// Only what follows the last dot counts, and a dot before a later slash belongs to a folder:
// "out.v2/plan" gives none, "plan.v2.PDF" gives Pdf.
std::optional<PlotFormat> plotFormatOf(const std::string& path) {
    auto dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return {};
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "png") return PlotFormat::Png;
    if (ext == "svg") return PlotFormat::Svg;
    if (ext == "pdf") return PlotFormat::Pdf;
    return {};
}

std::optional<Extents> renderExtents(const Database& db, const std::string& block,
                                     TextMetrics* metrics) {
    const BlockRecord* record = blockToDraw(db, block);
    if (!record) return {};
    const auto& all = record->entities;
    const unsigned pieces = workersFor(all.size(), kEntitiesPerPiece);
    // A large drawing is measured in pieces on all cores, each with text metrics of its own in
    // the same fonts; the extents are those of the pieces together.
    std::vector<std::string> folders;
    if (metrics) folders = metrics->fontFolders();
    struct Piece {
        bool empty = true;
        render::Pt min, max;
    };
    std::vector<Piece> measured(pieces);
    parallelChunks(
        all.size(), kEntitiesPerPiece, [&](std::size_t from, std::size_t to, unsigned k) {
            Scratch scratch;
            setFontOptions(scratch.cr);
            std::unique_ptr<TextMetrics> own;
            TextMetrics* m = metrics;
            // Only piece 0 uses the caller's metrics; the other pieces would be touching them from
            // other threads at the same time.
            if (k > 0) m = (own = std::make_unique<TextMetrics>(folders)).get();
            // With the identity view the painter's corners come out in world units, ready to use
            // as extents.
            Painter measure(db, scratch.cr, Affine{}, 1, true, m);
            if (pieces == 1)
                measure.drawBlock(*record);
            else
                measure.drawEntities(std::vector<Handle>(all.begin() + from, all.begin() + to));
            measured[k] = {measure.empty(), measure.min(), measure.max()};
        });
    Piece together;
    for (const Piece& p : measured) {
        // An empty piece has no ink, so joining its corners could stretch the box to where nothing
        // is drawn.
        if (p.empty) continue;
        if (together.empty) {
            together = p;
            continue;
        }
        together.min = {std::min(together.min.x, p.min.x), std::min(together.min.y, p.min.y)};
        together.max = {std::max(together.max.x, p.max.x), std::max(together.max.y, p.max.y)};
    }
    if (together.empty) return {};
    return Extents{{together.min.x, together.min.y, 0}, {together.max.x, together.max.y, 0}};
}

RenderResult renderToFile(const Database& db, const std::string& path, PlotFormat format,
                          const RenderOptions& options) {
    RenderResult result;
    if (!validSize(options, result.error)) return result;
    cairo_surface_t* surface = nullptr;
    double pxPerMm = 96 / 25.4;
    // Vector pages keep a paper's size exactly; pixels are whole.
    double pageW = options.width, pageH = options.height;
    if (format != PlotFormat::Png && options.pageWidth > 0 && options.pageHeight > 0)
        pageW = options.pageWidth, pageH = options.pageHeight;
    switch (format) {
        case PlotFormat::Png:
            surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, options.width, options.height);
            break;
        case PlotFormat::Svg:
            surface = cairo_svg_surface_create(path.c_str(), pageW, pageH);
            pxPerMm = 72 / 25.4;
            break;
        case PlotFormat::Pdf:
            surface = cairo_pdf_surface_create(path.c_str(), pageW, pageH);
            pxPerMm = 72 / 25.4;
            break;
    }
    if (options.pixelsPerMm > 0) pxPerMm = options.pixelsPerMm;
    // When cairo cannot make a surface it returns one in an error state, not null, so the status
    // is what tells.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        result.error = path + ": " + cairo_status_to_string(cairo_surface_status(surface));
        cairo_surface_destroy(surface);
        return result;
    }
    cairo_t* cr = cairo_create(surface);
    result.ok = paint(db, cr, options, pageW, pageH, pxPerMm, result.error, result.notice);
    cairo_destroy(cr);
    if (result.ok && format == PlotFormat::Png) {
        // The pixels are read straight from memory, so pending drawing is flushed into them first.
        // This has to come before the surface is finished, after which its data is gone.
        cairo_surface_flush(surface);
        render::PixelRows rows{
            cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
            cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface)};
        if (!render::writePng(path, rows, result.error)) result.ok = false;
    }
    // Finishing the surface completes the SVG or PDF output, so a write that fails, on a full disk
    // for instance, may show only in the status read after this.
    cairo_surface_finish(surface);
    if (result.ok && cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        result.ok = false;
        result.error = path + ": " + cairo_status_to_string(cairo_surface_status(surface));
    }
    cairo_surface_destroy(surface);
    return result;
}

RenderResult renderToBitmap(const Database& db, const RenderOptions& options, Host::Bitmap& out) {
    RenderResult result;
    if (!validSize(options, result.error)) return result;
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, options.width, options.height);
    cairo_t* cr = cairo_create(surface);
    result.ok = paint(db, cr, options, options.width, options.height, 96 / 25.4, result.error,
                      result.notice);
    cairo_destroy(cr);
    if (result.ok) {
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        out.width = options.width;
        out.height = options.height;
        out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
        // Rows are found by the stride, which cairo may make longer than the width needs, and the
        // mask drops the top byte, which RGB24 leaves unused, giving 0x00RRGGBB values.
        for (int y = 0; y < out.height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
            for (int x = 0; x < out.width; ++x)
                out.pixels[static_cast<std::size_t>(y) * out.width + x] = row[x] & 0xFFFFFF;
        }
    }
    cairo_surface_destroy(surface);
    return result;
}

}  // namespace wendu::host
