// The painter behind the renderer: walks a block's entities, resolves their properties and
// turns them into cairo strokes, fills and glyphs in device coordinates. A measuring painter
// draws nothing and collects the extents of what it would draw.
#pragma once

#include <cairo.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/database/database.h"
#include "host/text/text_metrics.h"

namespace wendu::host::render {

struct Pt {
    double x = 0, y = 0;
};

inline Pt flat(const Vec3& v) {
    return {v.x, v.y};
}

inline bool finite(Pt p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// x' = a x + c y + e, y' = b x + d y + f.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    Pt apply(Pt p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    Affine operator*(const Affine& o) const {  // this after o
        return {a * o.a + c * o.b, b * o.a + d * o.b,     a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.e + c * o.f + e, b * o.e + d * o.f + f};
    }
    double det() const { return a * d - b * c; }
    static Affine translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Affine scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine rotate(double radians);
};

// What an entity inherits from the block reference it is drawn through.
struct Inherited {
    Affine m;                 // block to world
    std::string layer = "0";  // the reference's layer (for entities on layer 0)
    std::uint32_t rgb = 0;    // by-block colour
    std::string linetype;     // by-block line type name
    int lineweight = -3;      // by-block line weight
    int depth = 0;
};

// A text or shape of a complex line type: placed `at` along each repeat of the pattern (world
// lengths, scaled like the dashes), at the end of the element that carries it.
struct LinetypeMark {
    double at = 0;
    const LinetypeElement* element = nullptr;
    double scale = 1;  // the scale the dashes got
};

// The resolved drawing properties of one entity.
struct Pen {
    std::uint32_t rgb = 0;
    std::vector<double> dashes;  // world lengths (dash > 0, gap < 0, dot 0), scaled; empty: solid
    double widthPx = 1;
    std::vector<LinetypeMark> marks;  // texts and shapes of the line type, when it has any
};

class Painter {
  public:
    // `cr` draws in device space with `view` mapping world to device; measuring painters
    // collect extents instead (their `cr` draws nothing).
    // Texts are laid out by `metrics` (the painter's own when none is given).
    Painter(const Database& db, cairo_t* cr, const Affine& view, double pxPerMm, bool measuring,
            TextMetrics* metrics = nullptr);
    // What it took of a shared budget and did not spend goes back.
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Each entity of model space or of the block drawn is stroked on its own (its thin lines
    // are gathered only among themselves), so a tile that draws some of the entities paints
    // exactly the pixels the whole picture has there.
    void drawBlock(const BlockRecord& block);
    // The thinnest line drawn, device units: a pixel on screens; on paper a line weight's
    // own width counts.
    void setThinnest(double width) { thinnest_ = width; }
    // Some entities of model space or a block, in the order given: a view that shows part of
    // a drawing draws only what it shows.
    void drawEntities(const std::vector<Handle>& handles);
    void drawEntities(const std::vector<const Entity*>& entities);
    // What black (the colour 7 of white paper) is drawn in: white on a dark screen.
    void setInk(std::uint32_t rgb) { ink_ = rgb; }
    // The picture in device units: copies of blocks wholly outside it are not drawn.
    void setPicture(double width, double height) {
        pictureW_ = width, pictureH_ = height;
        tile_ = {0, 0, width, height};
    }
    // Of the picture (set first), the rectangle this painter's surface holds, in the picture's
    // device units: a tile of a picture drawn in tiles. What lies wholly outside it, more than
    // `reach` away (ink beyond the geometry: line widths, antialiasing), is not drawn; the rest
    // is drawn as the whole picture draws it (arrays thin out their copies and infinite lines
    // are cut as in the whole picture), so tiles meet without seams.
    void setTile(double x0, double y0, double x1, double y1, double reach) {
        tile_ = {x0 - reach, y0 - reach, x1 + reach, y1 + reach};
    }
    // At most `primitives` entities, strokes, fills, dashes and glyphs are drawn; what would
    // go beyond is left out and cutShort() says so.
    void setBudget(std::size_t primitives) { budget_ = primitives; }
    // The budget shared with the painters of the other tiles of one picture (drawing at the
    // same time); it must outlive the painter.
    void shareBudget(std::atomic<std::size_t>* budget) { sharedBudget_ = budget; }
    bool cutShort() const { return cutShort_; }
    static constexpr std::size_t kDefaultBudget = 4'000'000;
    bool empty() const { return empty_; }
    Pt min() const { return min_; }
    Pt max() const { return max_; }

  private:
    double thinnest_ = 1.0;
    void drawEntity(const Entity& e, const Inherited& in);
    bool resolve(const Entity& e, const Inherited& in, Pen& pen, std::string& layer) const;
    void drawInsert(const Insert& ins, const Inherited& in, const Pen& pen,
                    const std::string& layer);
    void drawLwPolyline(const LwPolyline& p, const Inherited& in, const Pen& pen);
    void drawPolyline(const Polyline& p, const Inherited& in, const Pen& pen);
    void drawHatch(const Hatch& h, const Inherited& in, const Pen& pen);
    void drawLeader(const Leader& l, const Inherited& in, const Pen& pen);
    void drawText(const Text& t, const Inherited& in, const Pen& pen);
    void drawMText(const MText& t, const Inherited& in, const Pen& pen);
    // Polygon meshes (their grid) and polyface meshes (the visible edges of their faces).
    void drawMesh(const Polyline& p, const Inherited& in, const Pen& pen);
    // Rays (one way) and xlines (both ways): the part of the line that crosses the view.
    void drawUnbounded(const Vec3& start, const Vec3& direction, bool bothWays, const Inherited& in,
                       const Pen& pen);
    // Entities kept as their tags, drawn where that is simple: solids, traces, 3D faces,
    // dimensions (their anonymous blocks) and multilines; the others are left out.
    void drawOther(const OtherEntity& e, const Inherited& in, const Pen& pen,
                   const std::string& layer);
    // A single-line text too small to read in the picture (under two pixels high) drawn as a
    // stroke where its letters would be, without laying out its glyphs; false when it is
    // large enough to draw (or when measuring).
    bool drawTinyText(const Text& t, const Inherited& in, const Pen& pen);
    void drawMultiLeader(const OtherEntity& e, const Inherited& in, const Pen& pen);
    // Measuring: a text waits until the extents have grown, and is laid out only when the
    // circle its glyphs cannot leave reaches beyond them. False: measure it now.
    bool deferText(const Text& t, const Inherited& in, bool showTag);
    void measureDeferred();
    // The texts and shapes of a complex line type along a stroked path (block coordinates).
    void placeMarks(const std::vector<Pt>& pts, bool closed, const Inherited& in, const Pen& pen);

    // Primitives; points in world coordinates of the block (`in.m` applied here).
    void stroke(const std::vector<Pt>& pts, bool closed, const Inherited& in, const Pen& pen);
    // Rings filled even-odd (holes stay open), or as their union.
    void fill(const std::vector<std::vector<Pt>>& rings, const Inherited& in, const Pen& pen,
              bool evenOdd = true);
    // The size of a unit of the block in pixels, for sampling arcs; -1 when measuring.
    double pxPerUnit(const Inherited& in) const {
        return measuring_ ? -1 : std::sqrt(std::fabs((view_ * in.m).det()));
    }
    void dot(Pt p, const Inherited& in, const Pen& pen);
    // The glyphs of a laid-out text filled (a measuring painter covers its box).
    void drawLayout(const TextLayout& layout, const Inherited& in, const Pen& pen);
    const Layer* layerNamed(const std::string& name) const;
    const Linetype* linetypeNamed(const std::string& name) const;
    const BlockRecord* blockNamed(const std::string& name) const;
    const TextStyle* styleNamed(const std::string& name) const;
    const Entity* entity(Handle h) const;
    // Strokes the thin solid lines gathered so far.
    void flush();
    void cover(Pt world);
    // Takes `n` from the budget; false (and the picture cut short) when it is spent.
    bool spend(std::size_t n) {
        if (sharedBudget_) {
            if (n <= reserved_) {
                reserved_ -= n;
                return true;
            }
            return spendShared(n);
        }
        if (n > budget_) {
            budget_ = 0;
            cutShort_ = true;
            return false;
        }
        budget_ -= n;
        return true;
    }
    bool spendShared(std::size_t n);
    // The extents of a block's entities in its own coordinates (measured once per block);
    // none when it draws nothing.
    struct Box {
        bool empty = true;
        Pt min, max;
    };
    const Box& blockBox(const BlockRecord& block);
    // The copies of an array insert worth drawing: those that can reach into the picture,
    // and of copies less than half a pixel apart every so many (they cover one another).
    // `lo`..`hi`: of these, the copies that reach into this painter's tile.
    struct CopyRange {
        int first = 0, last = -1, step = 1;
        long lo = 0, hi = std::numeric_limits<long>::max();
        // The copies drawn in turn: the first, every step-th and the last, of those the ones
        // from lo to hi; -1 when there are no more.
        long start() const;
        long next(long c) const;
    };
    void visibleCopies(const Insert& ins, const Affine& lattice, const Box& box, CopyRange& cols,
                       CopyRange& rows) const;
    // The copies along one axis of an array whose boxes meet [viewLo, viewHi].
    static void copiesInView(CopyRange& r, double spacing, double boxLo, double boxHi,
                             double viewLo, double viewHi, double pxPerUnit);
    void setColor(std::uint32_t rgb);

    const Database& db_;
    cairo_t* cr_;
    Affine view_;
    double pxPerMm_;
    bool measuring_;
    double ltscale_ = 1;
    bool empty_ = true;
    Pt min_, max_;
    mutable std::unordered_map<std::string, const Record*> layers_, linetypes_, blocks_, styles_;
    static constexpr int kMaxBatch = 4096;
    struct DeferredText {
        const Text* text;
        Affine m;
        bool showTag;  // an attribute definition drawn in its own block shows its tag
    };
    static constexpr std::size_t kMaxDeferred = 4096;
    std::vector<DeferredText> deferred_;
    bool batchOpen_ = false;
    std::uint32_t batchRgb_ = 0;
    double batchWidth_ = 1;
    int batchPaths_ = 0;
    std::unique_ptr<TextMetrics> ownMetrics_;
    TextMetrics* metrics_;
    std::uint32_t ink_ = 0;
    double pictureW_ = 0, pictureH_ = 0;
    struct Rect {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    } tile_;
    // The context's matrix when the painter was made: device space of the picture (a tile's
    // context is translated to its place).
    cairo_matrix_t base_{1, 0, 0, 1, 0, 0};
    std::size_t budget_ = kDefaultBudget;
    std::atomic<std::size_t>* sharedBudget_ = nullptr;
    // Taken from the shared budget and not yet spent: painters drawing at once take it a few
    // hundred at a time, not each primitive with all the others waiting on one counter.
    std::size_t reserved_ = 0;
    bool cutShort_ = false;
    // Shared with the painters that measure blocks for this one.
    std::shared_ptr<std::unordered_map<const BlockRecord*, Box>> boxes_ =
        std::make_shared<std::unordered_map<const BlockRecord*, Box>>();
};

// Bulged polyline vertices to points (arcs sampled), in the polyline's plane.
// `pxPerUnit`: the size of a unit in pixels, to sample the arcs no finer than they show.
void appendBulge(std::vector<Pt>& out, Pt a, Pt b, double bulge, bool withEnd,
                 double pxPerUnit = 0);
// The text of a multi-line text with its formatting codes removed, "\P" as line breaks.
std::string plainMText(const std::string& contents);
// A single-line text with its %% codes replaced.
std::string plainText(const std::string& text);

}  // namespace wendu::host::render
