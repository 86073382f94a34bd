// The signal heads of the installation folder (Swiatla/): one drawing per head, named after
// the head, holding in model space what the block holds when the signal command reads it.
//
// Heads are drawn as their front face seen by the road user they control, at true size in
// millimetres (they are inserted at scale 5 x 0.001 like the signs), +Y up. The insertion point
// is the head's mounting point: the middle of the bottom edge of its backplate, or of its
// housing where it has none. The signal command turns the face so that its bottom edge faces
// the direction picked, so the face reads upright for the traffic coming from there.
//
// The thirty heads, by name:
//
//   name   kind                      lenses from the top (200 mm unless said)
//   s_a1   vehicle                   red, amber, green; backplate
//   s_b1   vehicle with green arrow  red, amber, green; green arrow right beside the green
//   s_c1   arrow head                red, amber, green arrows to the left
//   s_c2   arrow head                ... straight on
//   s_c3   arrow head                ... to the right
//   s_c4   arrow head                ... straight on or to the left
//   s_c5   arrow head                ... straight on or to the right
//   s_c6   arrow head                ... to the left or to the right
//   s_c7   arrow head                ... to the left, straight on or to the right
//   s_c8   arrow head                ... turning back (U-turn to the left)
//   s_d1   pedestrian                red standing figure, green walking figure
//   s_d2   cyclist, two aspects      red bicycle, green bicycle
//   s_d3   cyclist, three aspects    red, amber, green bicycle
//   s_e1   pedestrian and cyclist    red figure and bicycle, green figure and bicycle
//   s_f1   pedestrian with countdown countdown display, red standing, green walking figure
//   s_g1   public transport          stop bar, attention dot, go straight on (vertical bar)
//   s_g2   public transport          stop, attention, go left (bar leaning left)
//   s_g3   public transport          stop, attention, go right (bar leaning right)
//   s_g4   public transport          stop, attention, go left, go straight on
//   s_g5   public transport          stop, attention, go straight on, go right
//   s_g6   public transport          stop, attention, go left, straight on, right
//   s_h1   warning                   one amber lens, flashing
//   s_i1   two-aspect                red above amber (exits, bridges, level crossings)
//   s_j1   two-aspect                two red lenses side by side, alternating
//   s_k1   lane control              red cross above green arrow down, square lenses
//   s_l1   vehicle, 300 mm           red, amber, green 300 mm; backplate
//   s_m1   vehicle, 300/200/200      red 300 mm, amber and green 200 mm; backplate
//   s_n1   acknowledgement           one small lens with a white triangle (public transport
//                                    request registered)
//   s_o1   two-aspect                two amber lenses side by side, alternating
//   s_p1   two-aspect vehicle        red above green (access control, ramp metering)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "host/database/database.h"
#include "host/database/dxf_tag.h"
#include "host/dxf/dxf_writer.h"
#include "tools/data_parts.h"
#include "tools/drawing_kit.h"

namespace wendu::data {

namespace {

using host::Database;

constexpr int kMillimetres = 4;

struct Colour {
    int index;         // palette colour nearest to it
    std::int32_t rgb;  // the colour shown and plotted
};
// The index is the palette colour nearest to the true colour by the sum of the channel
// differences, never 7, as for the signs.
constexpr Colour kRed{242, 0xD2001E}, kAmber{40, 0xFFA000}, kGreen{114, 0x00A050},
    kWhite{255, 0xF6F6F6}, kBlack{19, 0x1A1A1A}, kHousing{49, 0x464646}, kMask{28, 0x0A0A0A};

// A drawing of one head: filled areas (solid hatches) and thin edges, and the box of both.
class Sheet {
  public:
    Sheet() : db_(newDrawing(kMillimetres)) {}

    // A filled area in colour c: inside the first outline, outside the others.
    void area(Colour c, const std::vector<std::vector<LwVertex>>& outlines) {
        const auto& first = outlines.front().front();
        auto h = solidFill(outlines, {first.x, first.y, 0});
        for (HatchPath& path : h->paths)
            for (const auto& v : path.vertices) {
                path.hasBulge = path.hasBulge || v.bulge != 0;
                grow(v.x, v.y);
            }
        add(std::move(h), c);
    }

    // A closed thin edge.
    void edge(const std::vector<LwVertex>& vertices, Colour c = kBlack) {
        auto p = std::make_unique<LwPolyline>();
        p->vertices = vertices;
        for (const auto& v : vertices) grow(v.x, v.y);
        p->closed = true;
        add(std::move(p), c);
    }

    bool save(const std::filesystem::path& file) {
        return saveDrawing(db_, box_, (box_.maxX - box_.minX + box_.maxY - box_.minY) * 0.05, file);
    }

  private:
    void add(std::unique_ptr<Entity> e, Colour c) {
        e->color = c.index;
        e->trueColor = c.rgb;
        db_.appendToModelSpace(std::move(e));
    }
    void grow(double x, double y) { box_.grow(x, y); }

    Database db_;
    DrawingBox box_;
};

// ---- outlines --------------------------------------------------------------------------------

std::vector<LwVertex> circle(P c, double r) {
    return circlePath(c.x, c.y, r);
}

// A rectangle with its corners rounded to radius r (r may be 0), counter-clockwise.
std::vector<LwVertex> roundedBox(double x1, double y1, double x2, double y2, double r) {
    if (r <= 0) return polylinePath({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
    const double b = std::tan(kPi / 8);
    return {{x1 + r, y1}, {x2 - r, y1, 0, 0, b}, {x2, y1 + r}, {x2, y2 - r, 0, 0, b},
            {x2 - r, y2}, {x1 + r, y2, 0, 0, b}, {x1, y2 - r}, {x1, y1 + r, 0, 0, b}};
}

// ---- the painter of one lens -------------------------------------------------------------------

// Draws pictograms into a lens of centre c and radius r, in lens units (u, v from -1 to 1).
class Lens {
  public:
    Lens(Sheet& s, P c, double r) : s_(s), c_(c), r_(r) {}

    P at(double u, double v) const { return {c_.x + u * r_, c_.y + v * r_}; }
    double len(double d) const { return d * r_; }

    void disc(Colour colour, double u, double v, double radius) {
        s_.area(colour, {circle(at(u, v), len(radius))});
    }
    void poly(Colour colour, const std::vector<P>& lensPoints) {
        std::vector<P> points;
        for (const P& p : lensPoints) points.push_back(at(p.x, p.y));
        s_.area(colour, {polylinePath(points)});
    }
    // A straight bar of width w between two lens points.
    void bar(Colour colour, P a, P b, double w) {
        const double dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
        const double nx = -dy / l * w / 2, ny = dx / l * w / 2;
        poly(colour, {{a.x - nx, a.y - ny},
                      {b.x - nx, b.y - ny},
                      {b.x + nx, b.y + ny},
                      {a.x + nx, a.y + ny}});
    }
    // A stroke through the points with round joints and ends.
    void stroke(Colour colour, const std::vector<P>& points, double w) {
        for (std::size_t i = 0; i + 1 < points.size(); ++i)
            bar(colour, points[i], points[i + 1], w);
        for (const P& p : points) disc(colour, p.x, p.y, w / 2);
    }
    // An arrow along the points, its head at the last one.
    void arrow(Colour colour, std::vector<P> points, double w = 0.28, double headLength = 0.5,
               double headWidth = 0.78) {
        const P tip = points.back(), from = points[points.size() - 2];
        double dx = tip.x - from.x, dy = tip.y - from.y;
        const double l = std::hypot(dx, dy);
        dx /= l, dy /= l;
        const P base{tip.x - dx * headLength, tip.y - dy * headLength};
        points.back() = {base.x + dx * 0.02, base.y + dy * 0.02};
        for (std::size_t i = 0; i + 1 < points.size(); ++i)
            bar(colour, points[i], points[i + 1], w);
        for (std::size_t i = 1; i + 1 < points.size(); ++i)
            disc(colour, points[i].x, points[i].y, w / 2);
        poly(colour, {{base.x + dy * headWidth / 2, base.y - dx * headWidth / 2},
                      tip,
                      {base.x - dy * headWidth / 2, base.y + dx * headWidth / 2}});
    }

  private:
    Sheet& s_;
    P c_;
    double r_;
};

// What a lens shows; each draws on the black mask of its lens.
using Picture = std::function<void(Lens&)>;

Picture full(Colour c) {
    return [c](Lens& l) { l.disc(c, 0, 0, 0.97); };
}

// Arrows of a directional lens.
enum Directions : unsigned { kLeft = 1, kStraight = 2, kRight = 4, kTurnBack = 8 };

Picture arrows(Colour c, unsigned directions) {
    return [c, directions](Lens& l) {
        const bool left = directions & kLeft, right = directions & kRight;
        const bool straight = directions & kStraight;
        if (directions & kTurnBack) {
            // Up the right-hand side, over the top and back down on the left.
            std::vector<P> path{{0.35, -0.72}, {0.35, 0.05}};
            for (int k = 1; k <= 8; ++k) {
                const double a = kPi * k / 8;
                path.push_back({0.35 * std::cos(a), 0.05 + 0.35 * std::sin(a)});
            }
            path.push_back({-0.35, -0.62});
            l.arrow(c, path, 0.24, 0.42, 0.66);
            return;
        }
        if (straight) {
            l.arrow(c, {{0, -0.78}, {0, 0.8}});
            if (left) l.arrow(c, {{0, -0.12}, {-0.8, -0.12}});
            if (right) l.arrow(c, {{0, -0.12}, {0.8, -0.12}});
            return;
        }
        if (left && right) {
            l.stroke(c, {{0, -0.78}, {0, -0.05}}, 0.28);
            l.arrow(c, {{0, -0.05}, {-0.82, -0.05}});
            l.arrow(c, {{0, -0.05}, {0.82, -0.05}});
            return;
        }
        const double side = left ? -1 : 1;
        l.arrow(c, {{-0.3 * side, -0.78}, {-0.3 * side, 0.08}, {0.82 * side, 0.08}});
    };
}

// A pedestrian of lens height 1.5 standing still, or walking to the right, on v = -0.78.
void standing(Lens& l, Colour c, double u0 = 0, double scale = 1) {
    auto at = [&](double u, double v) { return P{u0 + u * scale, -0.78 + (v + 0.78) * scale}; };
    const P head = at(0, 0.6);
    l.disc(c, head.x, head.y, 0.14 * scale);
    l.poly(c, {at(-0.19, 0.42), at(0.19, 0.42), at(0.17, -0.1), at(-0.17, -0.1)});  // body
    l.stroke(c, {at(-0.25, 0.36), at(-0.28, -0.05)}, 0.1 * scale);                  // arms
    l.stroke(c, {at(0.25, 0.36), at(0.28, -0.05)}, 0.1 * scale);
    l.stroke(c, {at(-0.09, -0.08), at(-0.09, -0.74)}, 0.14 * scale);  // legs
    l.stroke(c, {at(0.09, -0.08), at(0.09, -0.74)}, 0.14 * scale);
}

void walking(Lens& l, Colour c, double u0 = 0, double scale = 1) {
    auto at = [&](double u, double v) { return P{u0 + u * scale, -0.78 + (v + 0.78) * scale}; };
    const P head = at(0.08, 0.6);
    l.disc(c, head.x, head.y, 0.14 * scale);
    l.stroke(c, {at(0.04, 0.4), at(-0.04, -0.06)}, 0.2 * scale);                    // body
    l.stroke(c, {at(-0.04, -0.06), at(0.2, -0.38), at(0.3, -0.74)}, 0.13 * scale);  // front leg
    l.stroke(c, {at(-0.04, -0.06), at(-0.18, -0.42), at(-0.42, -0.7)}, 0.13 * scale);
    l.stroke(c, {at(0.06, 0.34), at(0.26, 0.14), at(0.34, -0.06)}, 0.1 * scale);  // arms
    l.stroke(c, {at(0.02, 0.34), at(-0.2, 0.16), at(-0.3, -0.04)}, 0.1 * scale);
}

// A bicycle with wheel base b (lens units), rear hub at (u, v).
void bicycle(Lens& l, Colour c, double u, double v, double b) {
    const double r = b * 0.38, w = b * 0.09;
    for (double hub : {u, u + b}) {
        l.stroke(
            c,
            [&] {
                std::vector<P> rim;
                for (int k = 0; k <= 16; ++k)
                    rim.push_back(
                        {hub + r * std::cos(2 * kPi * k / 16), v + r * std::sin(2 * kPi * k / 16)});
                return rim;
            }(),
            w);
    }
    const P rear{u, v}, front{u + b, v}, crank{u + b * 0.42, v}, seat{u + b * 0.3, v + b * 0.55},
        head{u + b * 0.85, v + b * 0.62};
    l.stroke(c, {rear, seat, crank, rear}, w);
    l.stroke(c, {seat, head, crank}, w);
    l.stroke(c, {head, front}, w);
    l.stroke(c, {{seat.x - b * 0.12, seat.y + b * 0.06}, {seat.x + b * 0.08, seat.y + b * 0.06}},
             w);
    l.stroke(c, {head, {head.x - b * 0.12, head.y + b * 0.14}}, w);
}

Picture pedestrianStanding(Colour c) {
    return [c](Lens& l) { standing(l, c); };
}
Picture pedestrianWalking(Colour c) {
    return [c](Lens& l) { walking(l, c); };
}
Picture cycle(Colour c) {
    return [c](Lens& l) { bicycle(l, c, -0.55, -0.25, 1.1); };
}
// A pedestrian and a bicycle side by side, for paths shared by both.
Picture pedestrianAndCycle(Colour c, bool moving) {
    return [c, moving](Lens& l) {
        if (moving)
            walking(l, c, -0.5, 0.6);
        else
            standing(l, c, -0.5, 0.6);
        bicycle(l, c, -0.08, -0.4, 0.62);
    };
}

// The white bar signals of public transport: a horizontal bar (stop), a dot (attention), a
// vertical bar (go straight on) and bars leaning left or right (go left, go right).
Picture barSignal(double leanDegrees) {
    return [leanDegrees](Lens& l) {
        const double a = (90 + leanDegrees) * kPi / 180, d = 0.72;
        l.bar(kWhite, {-d * std::cos(a), -d * std::sin(a)}, {d * std::cos(a), d * std::sin(a)},
              0.26);
    };
}
const double kStopBar = -90, kGoStraight = 0, kGoLeft = 40, kGoRight = -40;
Picture dotSignal() {
    return [](Lens& l) { l.disc(kWhite, 0, 0, 0.3); };
}
Picture triangleSignal() {
    return [](Lens& l) { l.poly(kWhite, {{-0.62, -0.45}, {0.62, -0.45}, {0, 0.62}}); };
}
Picture laneClosed() {
    return [](Lens& l) {
        l.bar(kRed, {-0.62, -0.62}, {0.62, 0.62}, 0.24);
        l.bar(kRed, {-0.62, 0.62}, {0.62, -0.62}, 0.24);
    };
}
Picture laneOpen() {
    return [](Lens& l) { l.arrow(kGreen, {{0, 0.78}, {0, -0.8}}, 0.3, 0.55, 0.9); };
}

// A countdown display showing "15": two digits of seven segments.
Picture countdown() {
    return [](Lens& l) {
        // Segments a to g of a digit of height 1.2 centred on (u, 0).
        auto digit = [&](double u, unsigned segments) {
            const double w = 0.36, h = 0.6, t = 0.11;
            const P ends[7][2] = {{{u - w, h}, {u + w, h}},  {{u + w, h}, {u + w, 0}},
                                  {{u + w, 0}, {u + w, -h}}, {{u - w, -h}, {u + w, -h}},
                                  {{u - w, 0}, {u - w, -h}}, {{u - w, h}, {u - w, 0}},
                                  {{u - w, 0}, {u + w, 0}}};
            for (int k = 0; k < 7; ++k)
                if (segments & (1u << k)) l.stroke(kAmber, {ends[k][0], ends[k][1]}, t);
        };
        digit(-0.48, 0b0000110);  // 1: b c
        digit(0.48, 0b1101101);   // 5: a c d f g
    };
}

// ---- heads ---------------------------------------------------------------------------------

// One module of a head: a square housing of side `pitch` centred on (x, y) with its lens of
// diameter `lens` (round, or square for the lane-control heads).
struct Module {
    double x, y, pitch, lens;
    Picture picture;
    bool squareLens = false;
};

struct Head {
    std::vector<Module> modules;
    bool backplate = false;
};

// Modules stacked from the top down in one column centred on x = 0.
std::vector<Module> column(const std::vector<Picture>& pictures, double pitch = 300,
                           double lens = 200) {
    std::vector<Module> out;
    const double n = static_cast<double>(pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i)
        out.push_back({0, (n - 1 - static_cast<double>(i)) * pitch, pitch, lens, pictures[i]});
    return out;
}

constexpr double kBackplateSide = 130, kBackplateEnd = 80, kBorder = 45, kHousingRadius = 30;

// Draws the head with the middle of its bottom edge at the origin.
void drawHead(Sheet& s, const Head& head) {
    double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
    for (const Module& m : head.modules) {
        x1 = std::min(x1, m.x - m.pitch / 2), x2 = std::max(x2, m.x + m.pitch / 2);
        y1 = std::min(y1, m.y - m.pitch / 2), y2 = std::max(y2, m.y + m.pitch / 2);
    }
    if (head.backplate)
        x1 -= kBackplateSide, x2 += kBackplateSide, y1 -= kBackplateEnd, y2 += kBackplateEnd;
    const double dx = -(x1 + x2) / 2, dy = -y1;
    if (head.backplate) {
        // A black board with a white reflective border round the housing.
        auto outer = roundedBox(x1 + dx, y1 + dy, x2 + dx, y2 + dy, 40);
        auto inner = roundedBox(x1 + dx + kBorder, y1 + dy + kBorder, x2 + dx - kBorder,
                                y2 + dy - kBorder, 20);
        s.area(kWhite, {outer, inner});
        s.area(kBlack, {inner});
        s.edge(outer);
    }
    for (const Module& m : head.modules) {
        const P c{m.x + dx, m.y + dy};
        const double h = m.pitch / 2;
        auto housing = roundedBox(c.x - h, c.y - h, c.x + h, c.y + h, kHousingRadius);
        s.area(kHousing, {housing});
        const double r = m.lens / 2;
        s.area(kMask,
               {m.squareLens ? roundedBox(c.x - r, c.y - r, c.x + r, c.y + r, 15) : circle(c, r)});
        Lens lens(s, c, r);
        m.picture(lens);
        s.edge(housing);
    }
}

Head vehicle(const std::vector<Picture>& pictures) {
    return {column(pictures), true};
}

Head arrowHead(unsigned directions) {
    return vehicle(
        {arrows(kRed, directions), arrows(kAmber, directions), arrows(kGreen, directions)});
}

Head publicTransport(const std::vector<double>& goBars) {
    std::vector<Picture> pictures{barSignal(kStopBar), dotSignal()};
    for (double lean : goBars) pictures.push_back(barSignal(lean));
    return {column(pictures), false};
}

// Two modules side by side.
Head sideBySide(Picture left, Picture right) {
    return {{{-150, 0, 300, 200, std::move(left)}, {150, 0, 300, 200, std::move(right)}}, true};
}

struct SignalHead {
    const char* name;
    std::function<Head()> make;
};

const std::vector<SignalHead>& heads() {
    static const std::vector<SignalHead> list = {
        {"s_a1",
         [] {
             return vehicle({full(kRed), full(kAmber), full(kGreen)});
         }},
        {"s_b1",
         [] {
             Head h = vehicle({full(kRed), full(kAmber), full(kGreen)});
             h.modules.push_back({300, 0, 300, 200, arrows(kGreen, kRight)});
             return h;
         }},
        {"s_c1", [] { return arrowHead(kLeft); }},
        {"s_c2", [] { return arrowHead(kStraight); }},
        {"s_c3", [] { return arrowHead(kRight); }},
        {"s_c4", [] { return arrowHead(kStraight | kLeft); }},
        {"s_c5", [] { return arrowHead(kStraight | kRight); }},
        {"s_c6", [] { return arrowHead(kLeft | kRight); }},
        {"s_c7", [] { return arrowHead(kLeft | kStraight | kRight); }},
        {"s_c8", [] { return arrowHead(kTurnBack); }},
        {"s_d1",
         [] {
             return Head{column({pedestrianStanding(kRed), pedestrianWalking(kGreen)}), false};
         }},
        {"s_d2",
         [] {
             return Head{column({cycle(kRed), cycle(kGreen)}), false};
         }},
        {"s_d3",
         [] {
             return Head{column({cycle(kRed), cycle(kAmber), cycle(kGreen)}), false};
         }},
        {"s_e1",
         [] {
             return Head{
                 column({pedestrianAndCycle(kRed, false), pedestrianAndCycle(kGreen, true)}),
                 false};
         }},
        {"s_f1",
         [] {
             return Head{column({countdown(), pedestrianStanding(kRed), pedestrianWalking(kGreen)}),
                         false};
         }},
        {"s_g1", [] { return publicTransport({kGoStraight}); }},
        {"s_g2", [] { return publicTransport({kGoLeft}); }},
        {"s_g3", [] { return publicTransport({kGoRight}); }},
        {"s_g4",
         [] {
             return publicTransport({kGoLeft, kGoStraight});
         }},
        {"s_g5",
         [] {
             return publicTransport({kGoStraight, kGoRight});
         }},
        {"s_g6",
         [] {
             return publicTransport({kGoLeft, kGoStraight, kGoRight});
         }},
        {"s_h1", [] { return vehicle({full(kAmber)}); }},
        {"s_i1",
         [] {
             return vehicle({full(kRed), full(kAmber)});
         }},
        {"s_j1", [] { return sideBySide(full(kRed), full(kRed)); }},
        {"s_k1",
         [] {
             Head h{column({laneClosed(), laneOpen()}, 400, 320), true};
             for (Module& m : h.modules) m.squareLens = true;
             return h;
         }},
        {"s_l1",
         [] {
             return Head{column({full(kRed), full(kAmber), full(kGreen)}, 400, 300), true};
         }},
        {"s_m1",
         [] {
             // The red of 300 mm in a module of 400 above the two modules of 300.
             return Head{{{0, 650, 400, 300, full(kRed)},
                          {0, 300, 300, 200, full(kAmber)},
                          {0, 0, 300, 200, full(kGreen)}},
                         true};
         }},
        {"s_n1",
         [] {
             return Head{{{0, 0, 200, 120, triangleSignal()}}, false};
         }},
        {"s_o1", [] { return sideBySide(full(kAmber), full(kAmber)); }},
        {"s_p1",
         [] {
             return vehicle({full(kRed), full(kGreen)});
         }},
    };
    return list;
}

}  // namespace

bool writeSignalHeads(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    bool ok = true;
    for (const SignalHead& head : heads()) {
        Sheet s;
        drawHead(s, head.make());
        ok &= s.save(folder / (std::string(head.name) + ".dxf"));
    }
    return ok;
}

}  // namespace wendu::data
