// Writes the drawings of the installation folder that are made rather than drawn by hand: the
// description labels (Templates/Description), the sign mountings (Templates/Mounting) and the
// sign catalogue (Wzory, one folder per category).
//
//   make_data DATA_FOLDER
//
// Each drawing holds in model space what its block holds when the plug-in reads it as a block;
// the block's insertion point is the drawing's origin.
//
// Description labels are drawn in metres (they are inserted at scale 1 with the default
// settings): a framed table whose rows are a caption and an attribute. The insertion point is
// the middle of the frame's left side, where the sign placement, the leaders and the signal
// heads put it.
//
// Mountings are plan views drawn at true size in millimetres (they are inserted at scale
// 20 x 0.001): +Y is the road's direction, the sign faces -Y, the oncoming traffic. The
// insertion point is where the leader to the sign stack starts: the post's axis, or the middle
// between two posts.
//
// Signs are sign faces drawn at true size in millimetres (they are inserted at scale
// 5 x 0.001); see the sign catalogue below.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "host/database/database.h"
#include "host/database/dxf_tag.h"
#include "host/dxf/dxf_writer.h"
#include "host/text/text_metrics.h"
#include "tools/data_parts.h"
#include "tools/drawing_kit.h"

namespace {

using namespace wendu;
using wendu::host::Database;
using namespace wendu::data;

// A new drawing and the box of what has been drawn in it.
class Sheet {
  public:
    explicit Sheet(int insertUnits) : db_(newDrawing(insertUnits)) {}

    void line(double x1, double y1, double x2, double y2) {
        grow(x1, y1);
        grow(x2, y2);
        add(lineEntity(x1, y1, x2, y2));
    }

    void rectangle(double x1, double y1, double x2, double y2) {
        auto p = std::make_unique<LwPolyline>();
        const double corners[4][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
        for (const auto& c : corners) {
            p->vertices.push_back({c[0], c[1]});
            grow(c[0], c[1]);
        }
        p->closed = true;
        add(std::move(p));
    }

    void circle(double cx, double cy, double r) {
        auto c = std::make_unique<Circle>();
        c->center = {cx, cy, 0};
        c->radius = r;
        grow(cx - r, cy - r);
        grow(cx + r, cy + r);
        add(std::move(c));
    }

    // A solid fill of a closed outline given by its vertices (bulge per vertex).
    void fill(const std::vector<LwVertex>& outline, Vec3 seed) { add(solidFill({outline}, seed)); }
    void filledDisc(double cx, double cy, double r) {
        circle(cx, cy, r);
        fill({{cx - r, cy, 0, 0, 1}, {cx + r, cy, 0, 0, 1}}, {cx, cy, 0});
    }
    void filledRectangle(double x1, double y1, double x2, double y2) {
        rectangle(x1, y1, x2, y2);
        fill({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}, {(x1 + x2) / 2, (y1 + y2) / 2, 0});
    }

    void text(const std::string& s, double x, double y, double height) {
        auto t = std::make_unique<Text>();
        t->text = s;
        t->position = {x, y, 0};
        t->height = height;
        add(std::move(t));
    }

    void attribute(const std::string& tag, const std::string& prompt, double x, double y,
                   double height) {
        add(attributeDefinition(tag, prompt, "", x, y, height));
    }

    // The colour of what is drawn next: a palette index (what the grey variant of a sign is
    // computed from) and the true colour that is shown and plotted.
    void pen(int index, std::int32_t trueColor) { color_ = index, trueColor_ = trueColor; }

    // A closed outline through vertices with bulges.
    void outline(const std::vector<LwVertex>& vertices) {
        auto p = std::make_unique<LwPolyline>();
        p->vertices = vertices;
        for (const auto& v : vertices) grow(v.x, v.y);
        p->closed = true;
        add(std::move(p));
    }

    // A solid fill of the area inside the first outline and outside the others.
    void fillArea(const std::vector<std::vector<LwVertex>>& outlines, Vec3 seed) {
        add(solidFill(outlines, seed));
    }

    // A one-line text in the road text style, centred on (x, y).
    void centredText(const std::string& s, double x, double y, double height) {
        auto t = std::make_unique<Text>();
        centre(*t, s, x, y, height);
        add(std::move(t));
    }

    // An attribute whose default value shows centred on (x, y). The references made of the
    // block take the definition's position but not its justification, so the definition is
    // left aligned on its baseline where the centred value starts; its width is measured as
    // the renderer lays the text out.
    void centredAttribute(const std::string& tag, const std::string& prompt,
                          const std::string& value, double x, double y, double height) {
        auto a = attributeDefinition(tag, prompt, value, x, y - height / 2, height);
        a->style = "Drogowy";
        static host::TextMetrics metrics;
        const host::TextLayout layout = metrics.layoutText(db_, *a, value);
        const double middle = layout.empty() ? 0.4 * height * static_cast<double>(value.size())
                                             : (layout.box.minX + layout.box.maxX) / 2;
        a->position.x = x - middle;
        add(std::move(a));
    }

    // The road text style, as the plug-in makes it, but without a fixed height so that the
    // heights of the sign's texts hold.
    void roadTextStyle() {
        auto style = std::make_unique<TextStyle>();
        style->name = "Drogowy";
        style->font = "Drogowa.ttf";
        db_.addRecord(host::TableId::Style, std::move(style));
    }

    bool save(const std::filesystem::path& file) {
        return saveDrawing(db_, box_, (box_.maxX - box_.minX + box_.maxY - box_.minY) * 0.05, file);
    }

  private:
    static void centre(Text& t, const std::string& s, double x, double y, double height) {
        t.text = s;
        t.position = t.alignPoint = {x, y, 0};
        t.hasAlignPoint = true;
        t.height = height;
        t.halign = 1;  // centre
        t.valign = 2;  // middle
        t.style = "Drogowy";
    }

    void add(std::unique_ptr<Entity> e) {
        e->color = color_;
        e->trueColor = trueColor_;
        db_.appendToModelSpace(std::move(e));
    }

    void grow(double x, double y) { box_.grow(x, y); }

    Database db_;
    int color_ = 256;
    std::int32_t trueColor_ = -1;
    DrawingBox box_;
};

constexpr int kMillimetres = 4, kMetres = 6;

// ---- description labels ------------------------------------------------------------------

struct LabelRow {
    const char* caption;  // printed in the left column
    const char* tag;      // attribute in the right column
    const char* prompt;
};

// Row pitch, text heights and margins of every label, in metres.
constexpr double kRow = 0.8, kValueHeight = 0.45, kCaptionHeight = 0.3, kMargin = 0.2;

bool writeLabel(const std::filesystem::path& file, const std::vector<LabelRow>& rows,
                double captionWidth, double valueWidth) {
    Sheet s(kMetres);
    double width = captionWidth + valueWidth;
    double top = rows.size() * kRow / 2;
    s.rectangle(0, -top, width, top);
    s.line(captionWidth, -top, captionWidth, top);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        double bottom = top - (i + 1) * kRow;
        if (i + 1 < rows.size()) s.line(0, bottom, width, bottom);
        s.text(rows[i].caption, kMargin, bottom + (kRow - kCaptionHeight) / 2, kCaptionHeight);
        s.attribute(rows[i].tag, rows[i].prompt, captionWidth + kMargin,
                    bottom + (kRow - kValueHeight) / 2, kValueHeight);
    }
    return s.save(file);
}

bool writeDescriptions(const std::filesystem::path& folder) {
    bool ok = true;
    // Signs and plates: the sign placement fills the first four, the plates the fifth.
    ok &= writeLabel(folder / "P_Description_Vertical.dxf",
                     {{"Symbol", "Symbol", "Sign code"},
                      {"State", "State", "Object state"},
                      {"Size", "Size", "Sign size"},
                      {"Irrad.", "Irradiation", "Irradiation class"},
                      {"Text", "Additional", "Plate text"}},
                     2.0, 5.0);
    // Line and arrow markings.
    ok &= writeLabel(folder / "P_Description_Horizontal.dxf",
                     {{"Symbol", "Symbol", "Marking code"},
                      {"L [m]", "Length", "Length [m]"},
                      {"A [m2]", "Area", "Painted area [m2]"},
                      {"A/L [m2/m]", "Area_of_rm", "Painted area per metre [m2/m]"},
                      {"State", "State", "Object state"},
                      {"Note", "Additional", "Note"}},
                     2.8, 3.2);
    // Traffic signals: the head's name is filled in, the rest by the designer.
    ok &= writeLabel(folder / "P_Description_Light.dxf",
                     {{"Signal", "Sygnalizator", "Signal head"},
                      {"State", "State", "Object state"},
                      {"Group", "Sygnalization_group", "Signal group"},
                      {"Attended", "Attended_group", "Attended group"},
                      {"Type", "Light_type", "Light type"},
                      {"Lens", "Lens_diameter", "Lens diameter [mm]"},
                      {"Source", "Light_source", "Light source"}},
                     2.4, 4.0);
    return ok;
}

// ---- mountings ---------------------------------------------------------------------------

// Sign posts: steel tube 60.3 mm.
constexpr double kPostRadius = 60.3 / 2;

bool writeMountings(const std::filesystem::path& folder) {
    bool ok = true;
    {
        // One post.
        Sheet s(kMillimetres);
        s.filledDisc(0, 0, kPostRadius);
        ok &= s.save(folder / "Słupek.dxf");
    }
    {
        // Two posts 800 mm apart under one wide sign, joined by the sign's plane.
        Sheet s(kMillimetres);
        constexpr double half = 400;
        s.filledDisc(-half, 0, kPostRadius);
        s.filledDisc(half, 0, kPostRadius);
        s.line(-half + kPostRadius, 0, half - kPostRadius, 0);
        ok &= s.save(folder / "Słupek_podwójny.dxf");
    }
    {
        // A band bracket on an existing column (a lighting column of 139.7 mm): the column in
        // outline, the band round it and the arm with the sign's mounting rail in front.
        Sheet s(kMillimetres);
        constexpr double column = 139.7 / 2, band = column + 6, arm = 80, rail = 12;
        s.circle(0, 0, column);
        s.circle(0, 0, band);
        s.filledRectangle(-15, -band - arm, 15, -band);
        s.filledRectangle(-110, -band - arm - rail, 110, -band - arm);
        ok &= s.save(folder / "Uchwyt_na_słupie.dxf");
    }
    return ok;
}

// ---- sign catalogue ----------------------------------------------------------------------

// Sign faces are drawn as seen by the driver, at true size in millimetres (they are inserted
// at scale 5 x 0.001), +Y up. The insertion point is the middle of the bottom of the face's
// box: the sign placement stacks the next sign on the top of the box and puts the
// description beside it at three quarters of the width from the middle.

struct Colour {
    int index;         // palette colour nearest to it
    std::int32_t rgb;  // the sign colour; white is the signs' off-white, which plots as white
};
constexpr Colour kRed{1, 0xD2001E}, kYellow{2, 0xFFCC00}, kWhite{255, 0xF6F6F6},
    kBlack{250, 0x1A1A1A}, kBlue{154, 0x0055A5}, kGreen{116, 0x00823C}, kAmber{40, 0xFFA000},
    kSignalGreen{96, 0x00A050};

// The convex polygon with its sides moved inwards by d (corners counter-clockwise).
std::vector<P> inset(const std::vector<P>& corners, double d) {
    const std::size_t n = corners.size();
    std::vector<P> out;
    for (std::size_t i = 0; i < n; ++i) {
        // Intersection of the moved side ending at corner i and the moved side starting there.
        const P& a = corners[(i + n - 1) % n];
        const P& b = corners[i];
        const P& c = corners[(i + 1) % n];
        auto normal = [](P from, P to) {
            double dx = to.x - from.x, dy = to.y - from.y, l = std::hypot(dx, dy);
            return P{-dy / l, dx / l};
        };
        P n1 = normal(a, b), n2 = normal(b, c);
        // Point b + t: t·n1 = d and t·n2 = d.
        double det = n1.x * n2.y - n1.y * n2.x;
        double tx = (d * n2.y - d * n1.y) / det, ty = (n1.x * d - n2.x * d) / det;
        out.push_back({b.x + tx, b.y + ty});
    }
    return out;
}

// The convex polygon with its corners rounded to radius r (corners counter-clockwise).
std::vector<LwVertex> rounded(const std::vector<P>& corners, double r) {
    const std::size_t n = corners.size();
    std::vector<LwVertex> out;
    for (std::size_t i = 0; i < n; ++i) {
        const P& a = corners[(i + n - 1) % n];
        const P& b = corners[i];
        const P& c = corners[(i + 1) % n];
        double ux = a.x - b.x, uy = a.y - b.y, ul = std::hypot(ux, uy);
        double vx = c.x - b.x, vy = c.y - b.y, vl = std::hypot(vx, vy);
        ux /= ul, uy /= ul, vx /= vl, vy /= vl;
        double inner = std::acos(std::clamp(ux * vx + uy * vy, -1.0, 1.0));
        double cut = r / std::tan(inner / 2);
        out.push_back({b.x + ux * cut, b.y + uy * cut, 0, 0, std::tan((kPi - inner) / 4)});
        out.push_back({b.x + vx * cut, b.y + vy * cut});
    }
    return out;
}

std::vector<P> rectangleCorners(double x1, double y1, double x2, double y2) {
    return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
}

// Drawing tools for one sign face.
class Face {
  public:
    explicit Face(Sheet& s) : s_(s) {}

    void pen(Colour c) { s_.pen(c.index, c.rgb); }

    // A filled area in colour c, with the holes given.
    void area(Colour c, const std::vector<LwVertex>& outer,
              const std::vector<std::vector<LwVertex>>& holes = {}) {
        pen(c);
        std::vector<std::vector<LwVertex>> paths{outer};
        paths.insert(paths.end(), holes.begin(), holes.end());
        // Seed: between the first vertices of the outer path and of the first hole, which
        // the callers start on the same side.
        Vec3 seed{outer[0].x, outer[0].y, 0};
        if (!holes.empty())
            seed = {(outer[0].x + holes[0][0].x) / 2, (outer[0].y + holes[0][0].y) / 2, 0};
        else
            seed = centroid(outer);
        s_.fillArea(paths, seed);
    }

    // The thin edge of the whole face, in black, drawn last.
    void edge(const std::vector<LwVertex>& outer) {
        pen(kBlack);
        s_.outline(outer);
    }

    void disc(Colour c, double x, double y, double r) { area(c, circlePath(x, y, r)); }
    void polygon(Colour c, const std::vector<P>& points) { area(c, polylinePath(points)); }

    // A stroke of width w through the points, with round joints and ends.
    void stroke(Colour c, const std::vector<P>& points, double w) {
        for (std::size_t i = 0; i + 1 < points.size(); ++i) bar(c, points[i], points[i + 1], w);
        for (const auto& p : points) disc(c, p.x, p.y, w / 2);
    }

    void bar(Colour c, P a, P b, double w) {
        double dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
        double nx = -dy / l * w / 2, ny = dx / l * w / 2;
        polygon(c, {{a.x - nx, a.y - ny},
                    {b.x - nx, b.y - ny},
                    {b.x + nx, b.y + ny},
                    {a.x + nx, a.y + ny}});
    }

    // An arrow along the points: a stroke of width w that ends in a head of length hl and
    // width hw at the last point. The head's base lies hl back along the points, so that a
    // finely sampled curve keeps a clean head.
    void arrow(Colour c, std::vector<P> points, double w, double hl, double hw) {
        const P tip = points.back();
        std::size_t kept = 1;  // points before the head's base
        P base = points.front();
        double left = hl;
        for (std::size_t i = points.size() - 1; i > 0; --i) {
            const P& from = points[i - 1];
            double l = std::hypot(points[i].x - from.x, points[i].y - from.y);
            if (l >= left && l > 0) {
                base = {points[i].x + (from.x - points[i].x) * left / l,
                        points[i].y + (from.y - points[i].y) * left / l};
                kept = i;
                break;
            }
            left -= l;
        }
        double dx = tip.x - base.x, dy = tip.y - base.y, l = std::hypot(dx, dy);
        if (l <= 0) return;
        dx /= l, dy /= l;
        points.resize(kept);
        points.push_back({base.x + dx * w / 2, base.y + dy * w / 2});
        for (std::size_t i = 0; i + 1 < points.size(); ++i) bar(c, points[i], points[i + 1], w);
        for (std::size_t i = 1; i + 1 < points.size(); ++i)
            disc(c, points[i].x, points[i].y, w / 2);
        polygon(c, {{base.x + dy * hw / 2, base.y - dx * hw / 2},
                    tip,
                    {base.x - dy * hw / 2, base.y + dx * hw / 2}});
    }

    void text(Colour c, const std::string& t, double x, double y, double h) {
        pen(c);
        s_.centredText(t, x, y, h);
    }
    void attribute(Colour c, const std::string& tag, const std::string& prompt,
                   const std::string& value, double x, double y, double h) {
        pen(c);
        s_.centredAttribute(tag, prompt, value, x, y, h);
    }

    // A walking pedestrian of height h standing at (x, y), facing right.
    void pedestrian(Colour c, double x, double y, double h) {
        double w = h * 0.09;
        auto at = [&](double u, double v) { return P{x + u * h, y + v * h}; };
        disc(c, at(0.05, 0.9).x, at(0.05, 0.9).y, h * 0.08);
        stroke(c, {at(0.02, 0.75), at(-0.02, 0.45)}, w * 1.4);                 // body
        stroke(c, {at(-0.02, 0.45), at(0.12, 0.25), at(0.16, 0.04)}, w);       // front leg
        stroke(c, {at(-0.02, 0.45), at(-0.1, 0.22), at(-0.24, 0.06)}, w);      // back leg
        stroke(c, {at(0.02, 0.72), at(0.14, 0.58), at(0.2, 0.45)}, w * 0.8);   // front arm
        stroke(c, {at(0.01, 0.72), at(-0.1, 0.6), at(-0.16, 0.48)}, w * 0.8);  // back arm
    }

    // A bicycle of wheel base b with its rear wheel's hub at (x, y).
    void bicycle(Colour c, double x, double y, double b) {
        double r = b * 0.36, w = b * 0.05;
        for (double hub : {x, x + b}) area(c, circlePath(hub, y, r), {circlePath(hub, y, r - w)});
        P rear{x, y}, front{x + b, y}, crank{x + b * 0.42, y}, seat{x + b * 0.3, y + b * 0.55},
            head{x + b * 0.85, y + b * 0.6};
        stroke(c, {rear, seat, crank, rear}, w);
        stroke(c, {seat, head, crank}, w);
        stroke(c, {head, front}, w);
        stroke(c, {{seat.x - b * 0.1, seat.y + b * 0.05}, {seat.x + b * 0.08, seat.y + b * 0.05}},
               w);
        stroke(c, {head, {head.x - b * 0.1, head.y + b * 0.12}}, w);
    }

    // A lorry of length l standing at (x, y), cab to the left.
    void lorry(Colour c, double x, double y, double l) {
        double h = l * 0.5, r = l * 0.09;
        area(c, rounded(rectangleCorners(x, y + r, x + l * 0.26, y + h * 0.8), l * 0.03));
        polygon(c, rectangleCorners(x + l * 0.3, y + r, x + l, y + h));
        for (double hub : {x + l * 0.15, x + l * 0.62, x + l * 0.84}) disc(c, hub, y + r, r);
    }

    // A car of length l standing at (x, y), seen from behind-left.
    void car(Colour c, double x, double y, double l) {
        double r = l * 0.12;
        area(c, rounded({{x, y + r},
                         {x + l, y + r},
                         {x + l, y + l * 0.45},
                         {x + l * 0.75, y + l * 0.8},
                         {x + l * 0.25, y + l * 0.8},
                         {x, y + l * 0.45}},
                        l * 0.06));
        disc(c, x + l * 0.2, y + r, r);
        disc(c, x + l * 0.8, y + r, r);
    }

  private:
    static Vec3 centroid(const std::vector<LwVertex>& v) {
        double x = 0, y = 0;
        for (const auto& p : v) x += p.x, y += p.y;
        return {x / v.size(), y / v.size(), 0};
    }

    Sheet& s_;
};

// The standard faces; each draws its field and border and returns its outer edge, which the
// sign draws last.

// Warning: a triangle of side 900 with rounded corners, red border, yellow field.
constexpr double kTriangleSide = 900;
std::vector<LwVertex> warningFace(Face& f, bool pointDown = false) {
    const double s = kTriangleSide, h = s * std::sqrt(3.0) / 2;
    // A corner of 60 degrees rounded with radius r is cut by r: the lower corner of the
    // give-way triangle lies that far below the bottom of the face.
    const double r = 40;
    std::vector<P> corners = pointDown ? std::vector<P>{{0, -r}, {s / 2, h - r}, {-s / 2, h - r}}
                                       : std::vector<P>{{-s / 2, 0}, {s / 2, 0}, {0, h}};
    auto outer = rounded(corners, r);
    auto field = rounded(inset(corners, pointDown ? 100 : 70), 20);
    f.area(kRed, outer, {field});
    f.area(pointDown ? kWhite : kYellow, field);
    return outer;
}

// Prohibition: a disc of 800 with a red ring; field white, or blue for the stopping signs.
constexpr double kDisc = 800, kDiscR = kDisc / 2;
std::vector<LwVertex> prohibitionFace(Face& f, Colour field = kWhite) {
    auto outer = circlePath(0, kDiscR, kDiscR);
    auto inner = circlePath(0, kDiscR, kDiscR - 80);
    f.area(kRed, outer, {inner});
    f.area(field, inner);
    return outer;
}

// The red bar across a prohibition, from top left to bottom right.
void prohibitionBar(Face& f) {
    double d = (kDiscR - 80) * std::cos(kPi / 4);
    f.bar(kRed, {-d, kDiscR + d}, {d, kDiscR - d}, 80);
}

// Mandatory: a blue disc of 800 with a thin white edge.
std::vector<LwVertex> mandatoryFace(Face& f) {
    auto outer = circlePath(0, kDiscR, kDiscR);
    auto inner = circlePath(0, kDiscR, kDiscR - 15);
    f.area(kWhite, outer, {inner});
    f.area(kBlue, inner);
    return outer;
}

// Information: a blue square of 900 with a white edge; optionally a white inner panel.
constexpr double kSquare = 900;
std::vector<LwVertex> informationFace(Face& f, double panelInset = 0) {
    auto corners = rectangleCorners(-kSquare / 2, 0, kSquare / 2, kSquare);
    auto outer = rounded(corners, 45);
    auto inner = rounded(inset(corners, 15), 30);
    f.area(kWhite, outer, {inner});
    f.area(kBlue, inner);
    if (panelInset > 0) f.area(kWhite, rounded(inset(corners, panelInset), 25));
    return outer;
}

// Priority road: a square of diagonal 900 standing on a corner, black edge, white ring and
// yellow field. Its lower corner, rounded, lies below the bottom of the face by kDiamondDrop.
constexpr double kDiamondRadius = 20, kDiamondDrop = kDiamondRadius * (1.4142135623730951 - 1);
std::vector<LwVertex> priorityFace(Face& f) {
    const double h = kSquare / 2, d = kDiamondDrop;
    std::vector<P> corners{{0, -d}, {h, h - d}, {0, 2 * h - d}, {-h, h - d}};
    auto outer = rounded(corners, kDiamondRadius);
    auto ring = rounded(inset(corners, 20), 15);
    auto field = rounded(inset(corners, 90), 10);
    f.area(kBlack, outer, {ring});
    f.area(kWhite, ring, {field});
    f.area(kYellow, field);
    return outer;
}

// A board of width w and height h in colour c with a white edge and corner radius r.
std::vector<LwVertex> board(Face& f, double w, double h, Colour c, Colour edge = kWhite) {
    auto corners = rectangleCorners(-w / 2, 0, w / 2, h);
    double r = std::min(w, h) * 0.08;
    auto outer = rounded(corners, r);
    auto inner = rounded(inset(corners, std::min(w, h) * 0.03), r * 0.6);
    f.area(edge, outer, {inner});
    f.area(c, inner);
    return outer;
}

// An additional plate below a sign: white with a black edge, 600 x 250 or 600 x 400.
std::vector<LwVertex> plate(Face& f, double h) {
    return board(f, 600, h, kWhite, kBlack);
}

// A sign of the catalogue: the category folder, the code and how it is drawn.
struct CatalogueSign {
    const char* folder;
    const char* code;
    void (*draw)(Face&);
};

const double kSqrt3 = std::sqrt(3.0);

// The road of a bend sign: an arrow straight up from the bottom of the field, curving to the
// right (side 1) or to the left (side -1), its head pointing up and out, clear of the border.
std::vector<P> bend(double side) {
    std::vector<P> points{{-60 * side, 120}};
    // A quadratic curve from the shaft (-60, 260) over the control point (-60, 363) to
    // (-42, 377), from where the last straight stretch runs to the tip at (75, 470).
    const P a{-60 * side, 260}, c{-60 * side, 363}, b{-42 * side, 377};
    for (int i = 0; i <= 6; ++i) {
        double t = i / 6.0, u = 1 - t;
        points.push_back({u * u * a.x + 2 * u * t * c.x + t * t * b.x,
                          u * u * a.y + 2 * u * t * c.y + t * t * b.y});
    }
    points.push_back({75 * side, 470});
    return points;
}

const CatalogueSign kSigns[] = {
    // ---- warning -------------------------------------------------------------------------
    {"A_Ostrzegawcze", "A-1",  // dangerous bend to the right
     [](Face& f) {
         auto e = warningFace(f);
         f.arrow(kBlack, bend(1), 55, 110, 130);
         f.edge(e);
     }},
    {"A_Ostrzegawcze", "A-2",  // dangerous bend to the left
     [](Face& f) {
         auto e = warningFace(f);
         f.arrow(kBlack, bend(-1), 55, 110, 130);
         f.edge(e);
     }},
    {"A_Ostrzegawcze", "A-6a",  // crossroads with minor roads on both sides
     [](Face& f) {
         auto e = warningFace(f);
         f.bar(kBlack, {0, 140}, {0, 580}, 90);
         f.bar(kBlack, {-200, 320}, {200, 320}, 45);
         f.edge(e);
     }},
    {"A_Ostrzegawcze", "A-7",  // give way
     [](Face& f) { f.edge(warningFace(f, true)); }},
    {"A_Ostrzegawcze", "A-12a",  // road narrows on both sides
     [](Face& f) {
         auto e = warningFace(f);
         for (double side : {-1.0, 1.0})
             f.stroke(kBlack,
                      {{side * 170, 140}, {side * 170, 260}, {side * 80, 420}, {side * 80, 560}},
                      45);
         f.edge(e);
     }},
    {"A_Ostrzegawcze", "A-16",  // pedestrian crossing
     [](Face& f) {
         auto e = warningFace(f);
         for (int i = 0; i < 5; ++i)  // the stripes of the crossing
             f.polygon(kBlack, rectangleCorners(-215 + i * 90, 105, -165 + i * 90, 140));
         f.pedestrian(kBlack, 0, 160, 420);
         f.edge(e);
     }},
    {"A_Ostrzegawcze", "A-20",  // two-way traffic
     [](Face& f) {
         auto e = warningFace(f);
         // Both arrows inside the field, whose sides close in towards the top.
         f.arrow(kBlack, {{-60, 130}, {-60, 480}}, 45, 100, 115);
         f.arrow(kBlack, {{60, 480}, {60, 130}}, 45, 100, 115);
         f.edge(e);
     }},
    {"A_Ostrzegawcze", "A-29",  // traffic signals
     [](Face& f) {
         auto e = warningFace(f);
         f.area(kBlack, rounded(rectangleCorners(-85, 140, 85, 580), 40));
         f.disc(kRed, 0, 505, 55);
         f.disc(kAmber, 0, 360, 55);
         f.disc(kSignalGreen, 0, 215, 55);
         f.edge(e);
     }},
    {"A_Ostrzegawcze", "A-30",  // other danger
     [](Face& f) {
         auto e = warningFace(f);
         f.polygon(kBlack, {{-22, 260}, {22, 260}, {45, 580}, {-45, 580}});
         f.disc(kBlack, 0, 190, 45);
         f.edge(e);
     }},

    // ---- prohibition ---------------------------------------------------------------------
    {"B_Zakazu", "B-1",  // no vehicles
     [](Face& f) { f.edge(prohibitionFace(f)); }},
    {"B_Zakazu", "B-2",  // no entry
     [](Face& f) {
         auto outer = circlePath(0, kDiscR, kDiscR);
         f.area(kRed, outer);
         f.area(kWhite, rounded(rectangleCorners(-300, kDiscR - 75, 300, kDiscR + 75), 20));
         f.edge(outer);
     }},
    {"B_Zakazu", "B-5",  // no lorries
     [](Face& f) {
         auto e = prohibitionFace(f);
         f.lorry(kBlack, -230, 300, 460);
         f.edge(e);
     }},
    {"B_Zakazu", "B-15",  // width limit
     [](Face& f) {
         auto e = prohibitionFace(f);
         f.polygon(kBlack, {{-305, kDiscR - 60}, {-235, kDiscR}, {-305, kDiscR + 60}});
         f.polygon(kBlack, {{305, kDiscR - 60}, {305, kDiscR + 60}, {235, kDiscR}});
         f.attribute(kBlack, "WIDTH", "Width limit [m]", "2,5m", 0, kDiscR, 120);
         f.edge(e);
     }},
    {"B_Zakazu", "B-16",  // height limit
     [](Face& f) {
         auto e = prohibitionFace(f);
         f.polygon(kBlack, {{-60, 700}, {60, 700}, {0, 630}});
         f.polygon(kBlack, {{-60, 100}, {0, 170}, {60, 100}});
         f.attribute(kBlack, "HEIGHT", "Height limit [m]", "3,5m", 0, kDiscR, 170);
         f.edge(e);
     }},
    {"B_Zakazu", "B-18",  // weight limit
     [](Face& f) {
         auto e = prohibitionFace(f);
         f.attribute(kBlack, "MASS", "Mass limit [t]", "10t", 0, kDiscR, 230);
         f.edge(e);
     }},
    {"B_Zakazu", "B-20",  // stop
     [](Face& f) {
         std::vector<P> corners;
         const double r = kDiscR / std::cos(kPi / 8);  // 800 across flats
         for (int i = 0; i < 8; ++i) {
             double a = -kPi / 2 + kPi / 8 + i * kPi / 4;
             corners.push_back({r * std::cos(a), kDiscR + r * std::sin(a)});
         }
         auto outer = rounded(corners, 20);
         auto ring = rounded(inset(corners, 15), 15);
         auto field = rounded(inset(corners, 45), 10);
         f.area(kRed, outer, {ring});
         f.area(kWhite, ring, {field});
         f.area(kRed, field);
         f.text(kWhite, "STOP", 0, kDiscR, 190);
         f.edge(outer);
     }},
    {"B_Zakazu", "B-21",  // no left turn
     [](Face& f) {
         auto e = prohibitionFace(f);
         f.arrow(kBlack, {{60, 170}, {60, 450}, {-200, 450}}, 70, 140, 170);
         prohibitionBar(f);
         f.edge(e);
     }},
    {"B_Zakazu", "B-22",  // no right turn
     [](Face& f) {
         auto e = prohibitionFace(f);
         f.arrow(kBlack, {{-60, 170}, {-60, 450}, {200, 450}}, 70, 140, 170);
         prohibitionBar(f);
         f.edge(e);
     }},
    {"B_Zakazu", "B-25",  // no overtaking
     [](Face& f) {
         auto e = prohibitionFace(f);
         f.car(kRed, -250, 300, 220);
         f.car(kBlack, 30, 300, 220);
         f.edge(e);
     }},
    {"B_Zakazu", "B-33",  // speed limit
     [](Face& f) {
         auto e = prohibitionFace(f);
         f.attribute(kBlack, "SPEED", "Speed limit [km/h]", "50", 0, kDiscR, 330);
         f.edge(e);
     }},
    {"B_Zakazu", "B-35",  // no parking
     [](Face& f) {
         auto e = prohibitionFace(f, kBlue);
         prohibitionBar(f);
         f.edge(e);
     }},
    {"B_Zakazu", "B-36",  // no stopping
     [](Face& f) {
         auto e = prohibitionFace(f, kBlue);
         double d = (kDiscR - 80) * std::cos(kPi / 4);
         f.bar(kRed, {-d, kDiscR + d}, {d, kDiscR - d}, 80);
         f.bar(kRed, {d, kDiscR + d}, {-d, kDiscR - d}, 80);
         f.edge(e);
     }},
    {"B_Zakazu", "B-41",  // no pedestrians
     [](Face& f) {
         auto e = prohibitionFace(f);
         f.pedestrian(kBlack, 0, 140, 520);
         prohibitionBar(f);
         f.edge(e);
     }},

    // ---- mandatory -----------------------------------------------------------------------
    {"C_Nakazu", "C-2",  // turn right after the sign
     [](Face& f) {
         auto e = mandatoryFace(f);
         f.arrow(kWhite, {{-110, 150}, {-110, 430}, {230, 430}}, 90, 170, 220);
         f.edge(e);
     }},
    {"C_Nakazu", "C-4",  // turn left after the sign
     [](Face& f) {
         auto e = mandatoryFace(f);
         f.arrow(kWhite, {{110, 150}, {110, 430}, {-230, 430}}, 90, 170, 220);
         f.edge(e);
     }},
    {"C_Nakazu", "C-5",  // ahead only
     [](Face& f) {
         auto e = mandatoryFace(f);
         f.arrow(kWhite, {{0, 130}, {0, 680}}, 90, 190, 240);
         f.edge(e);
     }},
    {"C_Nakazu", "C-9",  // keep right
     [](Face& f) {
         auto e = mandatoryFace(f);
         f.arrow(kWhite, {{-200, 600}, {170, 230}}, 90, 190, 240);
         f.edge(e);
     }},
    {"C_Nakazu", "C-12",  // roundabout
     [](Face& f) {
         auto e = mandatoryFace(f);
         for (int i = 0; i < 3; ++i) {
             // Three arrows round the centre, anticlockwise.
             double a0 = kPi / 2 + i * 2 * kPi / 3;
             std::vector<P> points;
             for (int k = 0; k <= 8; ++k) {
                 double a = a0 + k * kPi / 16;
                 points.push_back({210 * std::cos(a), kDiscR + 210 * std::sin(a)});
             }
             f.arrow(kWhite, points, 70, 120, 170);
         }
         f.edge(e);
     }},
    {"C_Nakazu", "C-13",  // cycle path
     [](Face& f) {
         auto e = mandatoryFace(f);
         f.bicycle(kWhite, -210, 300, 420);
         f.edge(e);
     }},
    {"C_Nakazu", "C-14",  // minimum speed
     [](Face& f) {
         auto e = mandatoryFace(f);
         f.attribute(kWhite, "SPEED", "Minimum speed [km/h]", "30", 0, kDiscR, 330);
         f.edge(e);
     }},
    {"C_Nakazu", "C-16",  // footpath
     [](Face& f) {
         auto e = mandatoryFace(f);
         f.pedestrian(kWhite, 0, 130, 540);
         f.edge(e);
     }},

    // ---- information ---------------------------------------------------------------------
    {"D_Informacyjne", "D-1",  // priority road
     [](Face& f) { f.edge(priorityFace(f)); }},
    {"D_Informacyjne", "D-2",  // end of priority road
     [](Face& f) {
         auto e = priorityFace(f);
         // Thin stripes across the field, at right angles to its lower left side.
         const double t = 200 / std::sqrt(2.0), m = kSquare / 2 - kDiamondDrop;
         for (double k : {-45.0, 0.0, 45.0})
             f.bar(kBlack, {-t + k, m - t - k}, {t + k, m + t - k}, 20);
         f.edge(e);
     }},
    {"D_Informacyjne", "D-3",  // one-way road
     [](Face& f) {
         auto e = informationFace(f);
         f.arrow(kWhite, {{0, 120}, {0, 780}}, 130, 240, 330);
         f.edge(e);
     }},
    {"D_Informacyjne", "D-4a",  // no through road
     [](Face& f) {
         auto e = informationFace(f);
         f.polygon(kWhite, rectangleCorners(-75, 110, 75, 620));
         f.polygon(kRed, rectangleCorners(-240, 620, 240, 760));
         f.edge(e);
     }},
    {"D_Informacyjne", "D-6",  // pedestrian crossing
     [](Face& f) {
         auto e = informationFace(f);
         std::vector<P> t{{-380, 90}, {380, 90}, {0, 90 + 380 * kSqrt3}};
         f.area(kWhite, rounded(t, 30));
         for (int i = 0; i < 4; ++i)
             f.polygon(kBlack, rectangleCorners(-240 + i * 130, 110, -175 + i * 130, 170));
         f.pedestrian(kBlack, 0, 185, 420);
         f.edge(e);
     }},
    {"D_Informacyjne", "D-15",  // bus stop
     [](Face& f) {
         auto e = informationFace(f, 90);
         f.area(kBlack, rounded(rectangleCorners(-280, 270, 280, 640), 40));
         for (int i = 0; i < 3; ++i)
             f.polygon(kWhite, rectangleCorners(-240 + i * 165, 470, -110 + i * 165, 600));
         f.disc(kBlack, -170, 270, 60);
         f.disc(kBlack, 170, 270, 60);
         f.text(kBlack, "BUS", 0, 170, 110);
         f.edge(e);
     }},
    {"D_Informacyjne", "D-18",  // parking
     [](Face& f) {
         auto e = informationFace(f);
         f.text(kWhite, "P", 0, kSquare / 2, 600);
         f.edge(e);
     }},

    // ---- direction and place -------------------------------------------------------------
    {"E_Kierunku", "E-1",  // direction board before a junction
     [](Face& f) {
         auto e = board(f, 1800, 900, kBlue);
         f.arrow(kWhite, {{-720, 520}, {-720, 780}}, 60, 110, 140);
         f.attribute(kWhite, "TOWN_AHEAD", "Destination ahead", "Kraków", -60, 650, 160);
         f.attribute(kWhite, "KM_AHEAD", "Distance ahead [km]", "25", 720, 650, 160);
         f.arrow(kWhite, {{-790, 250}, {-570, 250}}, 60, 110, 140);
         f.attribute(kWhite, "TOWN_RIGHT", "Destination to the right", "Tarnów", -60, 250, 160);
         f.attribute(kWhite, "KM_RIGHT", "Distance to the right [km]", "12", 720, 250, 160);
         f.edge(e);
     }},
    {"E_Kierunku", "E-15a",  // European road number
     [](Face& f) {
         auto e = board(f, 600, 300, kGreen);
         f.attribute(kWhite, "ROAD", "European road number", "E77", 0, 150, 180);
         f.edge(e);
     }},
    {"E_Kierunku", "E-15b",  // motorway number
     [](Face& f) {
         auto e = board(f, 600, 300, kRed);
         f.attribute(kWhite, "ROAD", "Motorway number", "A4", 0, 150, 180);
         f.edge(e);
     }},
    {"E_Kierunku", "E-15c",  // expressway number
     [](Face& f) {
         auto e = board(f, 600, 300, kRed);
         f.attribute(kWhite, "ROAD", "Expressway number", "S7", 0, 150, 180);
         f.edge(e);
     }},
    {"E_Kierunku", "E-15d",  // national road number
     [](Face& f) {
         auto e = board(f, 600, 300, kRed);
         f.attribute(kWhite, "ROAD", "National road number", "94", 0, 150, 180);
         f.edge(e);
     }},
    {"E_Kierunku", "E-15e",  // regional road number
     [](Face& f) {
         auto e = board(f, 600, 300, kYellow, kBlack);
         f.attribute(kBlack, "ROAD", "Regional road number", "975", 0, 150, 180);
         f.edge(e);
     }},

    // ---- additional plates ---------------------------------------------------------------
    {"T_Tabliczki", "T-1",  // distance to the place the sign refers to
     [](Face& f) {
         auto e = plate(f, 250);
         f.attribute(kBlack, "DISTANCE", "Distance [m]", "150m", 0, 125, 130);
         f.edge(e);
     }},
    {"T_Tabliczki", "T-2",  // length of the road section
     [](Face& f) {
         auto e = plate(f, 250);
         f.arrow(kBlack, {{-240, 40}, {-240, 210}}, 25, 60, 70);
         f.arrow(kBlack, {{240, 210}, {240, 40}}, 25, 60, 70);
         f.attribute(kBlack, "LENGTH", "Section length [m]", "500m", 0, 125, 100);
         f.edge(e);
     }},
    {"T_Tabliczki", "T-6a",  // shape of the priority road: bending to the left
     [](Face& f) {
         auto e = plate(f, 400);
         f.stroke(kBlack, {{0, 60}, {0, 200}, {-180, 330}}, 45);
         f.stroke(kBlack, {{0, 200}, {0, 340}}, 18);
         f.stroke(kBlack, {{0, 200}, {190, 200}}, 18);
         f.edge(e);
     }},
    {"T_Tabliczki", "T-6c",  // shape of the priority road: bending to the right
     [](Face& f) {
         auto e = plate(f, 400);
         f.stroke(kBlack, {{0, 60}, {0, 200}, {180, 330}}, 45);
         f.stroke(kBlack, {{0, 200}, {0, 340}}, 18);
         f.stroke(kBlack, {{0, 200}, {-190, 200}}, 18);
         f.edge(e);
     }},
    {"T_Tabliczki", "T-22",  // except cycles
     [](Face& f) {
         auto e = plate(f, 400);
         f.text(kBlack, "NIE DOTYCZY", 0, 330, 55);
         f.bicycle(kBlack, -115, 100, 230);
         f.edge(e);
     }},
};

bool writeSigns(const std::filesystem::path& catalogue) {
    bool ok = true;
    for (const auto& sign : kSigns) {
        std::filesystem::path folder = catalogue / sign.folder;
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        Sheet s(kMillimetres);
        s.roadTextStyle();
        Face f(s);
        sign.draw(f);
        ok &= s.save(folder / (std::string(sign.code) + ".dxf"));
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_data DATA_FOLDER\n");
        return 2;
    }
    namespace fs = std::filesystem;
    fs::path data = argv[1];
    fs::path descriptions = data / "Templates" / "Description";
    fs::path mountings = data / "Templates" / "Mounting";
    std::error_code error;
    fs::create_directories(descriptions, error);
    fs::create_directories(mountings, error);
    bool ok = writeDescriptions(descriptions);
    ok &= writeMountings(mountings);
    ok &= writeSigns(data / "Wzory");
    ok &= wendu::data::writeSignalHeads(data / "Swiatla");
    ok &= wendu::data::writeElevationMarkers(data / "Templates" / "Elevation");
    ok &= wendu::data::writeSlopeSymbol(data / "Templates" / "Slope");
    return ok ? 0 : 1;
}
