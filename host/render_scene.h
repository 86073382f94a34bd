// The painter behind the renderer: walks a block's entities, resolves their properties and
// turns them into cairo strokes, fills and glyphs in device coordinates. A measuring painter
// draws nothing and collects the extents of what it would draw.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/database.h"

namespace wendu::host::render {

struct Pt {
    double x = 0, y = 0;
};

inline Pt flat(const Vec3& v) {
    return {v.x, v.y};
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

// The resolved drawing properties of one entity.
struct Pen {
    std::uint32_t rgb = 0;
    std::vector<double> dashes;  // world lengths (dash > 0, gap < 0, dot 0), scaled; empty: solid
    double widthPx = 1;
};

class Painter {
  public:
    // `cr` draws in device space with `view` mapping world to device; measuring painters
    // collect extents instead (their `cr` is used to measure texts only).
    Painter(const Database& db, cairo_t* cr, const Affine& view, double pxPerMm, bool measuring);

    void drawBlock(const BlockRecord& block);
    bool empty() const { return empty_; }
    Pt min() const { return min_; }
    Pt max() const { return max_; }

  private:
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

    // Primitives; points in world coordinates of the block (`in.m` applied here).
    void stroke(const std::vector<Pt>& pts, bool closed, const Inherited& in, const Pen& pen);
    void fill(const std::vector<std::vector<Pt>>& rings, const Inherited& in, const Pen& pen);
    void dot(Pt p, const Inherited& in, const Pen& pen);
    // One line of glyphs: `local` maps text space (baseline along +x, y up, world units of
    // the text's height) to block coordinates.
    void glyphs(const std::string& utf8, const std::string& family, double height,
                const Affine& local, const Inherited& in, const Pen& pen);
    double advance(const std::string& utf8, const std::string& family, double height);
    std::string fontFamily(const std::string& style);
    void cover(Pt world);
    void setColor(std::uint32_t rgb);

    const Database& db_;
    cairo_t* cr_;
    Affine view_;
    double pxPerMm_;
    bool measuring_;
    double ltscale_ = 1;
    bool empty_ = true;
    Pt min_, max_;
    std::map<std::string, std::string> families_;
    std::map<std::string, double> capRatio_;
};

// Bulged polyline vertices to points (arcs sampled), in the polyline's plane.
void appendBulge(std::vector<Pt>& out, Pt a, Pt b, double bulge, bool withEnd);
// The text of a multi-line text with its formatting codes removed, "\P" as line breaks.
std::string plainMText(const std::string& contents);
// A single-line text with its %% codes replaced.
std::string plainText(const std::string& text);

}  // namespace wendu::host::render
