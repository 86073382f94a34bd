// Drawing tools for one sign face: the sign colours, convex outlines with rounded corners,
// filled areas, strokes, arrows, texts and attributes, all through a frame (offset, scale,
// mirror) so that a pictogram drawn once can stand mirrored, smaller or inside another sign;
// and the standard faces of the categories.
//
// Sign faces are drawn as seen by the driver, at true size in millimetres (they are inserted
// at scale 5 x 0.001), +Y up. The insertion point is the middle of the bottom of the face's
// box: the sign placement stacks the next sign on the top of the box and puts the
// description beside it at three quarters of the width from the middle.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/drawing_kit.h"
#include "tools/sheet.h"

namespace wendu::data {

struct Colour {
    int index;         // palette colour nearest to it
    std::int32_t rgb;  // the sign colour; white is the signs' off-white, which plots as white

    bool operator==(const Colour&) const = default;
};
// The index is the palette colour nearest to the true colour by the sum of the channel
// differences, as the plug-in picks it, never 7 (drawn black on white paper): what readers
// that know no true colours draw.
constexpr Colour kRed{242, 0xD2001E}, kYellow{40, 0xFFCC00}, kWhite{255, 0xF6F6F6},
    kBlack{19, 0x1A1A1A}, kBlue{154, 0x0055A5}, kGreen{116, 0x00823C}, kAmber{40, 0xFFA000},
    kSignalGreen{114, 0x00A050}, kGrey{252, 0x8C8C8C}, kBrown{27, 0x7A4A1E}, kOrange{30, 0xF07800};

const double kSqrt3 = 1.7320508075688772;

// The convex polygon with its sides moved inwards by d (corners counter-clockwise).
std::vector<P> inset(const std::vector<P>& corners, double d);
// The convex polygon with its corners rounded to radius r (corners counter-clockwise).
std::vector<LwVertex> rounded(const std::vector<P>& corners, double r);
std::vector<P> rectangleCorners(double x1, double y1, double x2, double y2);
// Points of the arc of radius r about (cx, cy) from angle a0 to a1 (radians), n steps.
std::vector<P> arcPoints(double cx, double cy, double r, double a0, double a1, int n = 12);

// Offset, scale, mirror (about the local Y axis) and turn (radians, anticlockwise, before the
// mirror) applied to what is drawn: p' = offset + scale · mirror · turn · p.
struct Frame {
    double ox = 0, oy = 0, scale = 1;
    bool mirrored = false;
    double angle = 0;

    P apply(P p) const;
    // This frame applied after `inner`. A mirror turns the outer turn the other way.
    Frame then(const Frame& inner) const;
};

class Face {
  public:
    // The face's nominal size (what the catalogue gives for the sign), for the face drawers.
    Face(Sheet& s, double width, double height) : s_(s), width_(width), height_(height) {}

    double width() const { return width_; }
    double height() const { return height_; }

    // Draws what `draw` draws through a frame inside the current one; the frame is restored.
    template <typename F>
    void within(Frame inner, F&& draw) {
        const Frame outer = frame_;
        frame_ = outer.then(inner);
        draw();
        frame_ = outer;
    }
    template <typename F>
    void mirrored(F&& draw) {
        within({0, 0, 1, true}, draw);
    }

    // A filled area in colour c, with the holes given.
    void area(Colour c, const std::vector<LwVertex>& outer,
              const std::vector<std::vector<LwVertex>>& holes = {});
    // The thin edge of the whole face, in black, drawn last.
    void edge(const std::vector<LwVertex>& outer);

    void disc(Colour c, double x, double y, double r);
    void ring(Colour c, double x, double y, double r, double w);
    void polygon(Colour c, const std::vector<P>& points);
    void rect(Colour c, double x1, double y1, double x2, double y2);
    void roundRect(Colour c, double x1, double y1, double x2, double y2, double r);
    // A stroke of width w through the points, with round joints and ends.
    void stroke(Colour c, const std::vector<P>& points, double w);
    void bar(Colour c, P a, P b, double w);
    // An arrow along the points: a stroke of width w that ends in a head of length hl and
    // width hw at the last point.
    void arrow(Colour c, std::vector<P> points, double w, double hl, double hw);

    void text(Colour c, const std::string& t, double x, double y, double h);
    void attribute(Colour c, const std::string& tag, const std::string& prompt,
                   const std::string& value, double x, double y, double h);

    // Pictograms (pictograms.cpp); (x, y) is the bottom left unless said.
    void pedestrian(Colour c, double x, double y, double h);  // (x, y): between the feet
    void child(Colour c, double x, double y, double h);       // (x, y): between the feet
    void bicycle(Colour c, double x, double y, double b);     // (x, y): rear hub
    void lorry(Colour c, double x, double y, double l);
    void car(Colour c, double x, double y, double l);
    void carSide(Colour c, double x, double y, double l);
    void bus(Colour c, double x, double y, double l);
    void motorcycle(Colour c, double x, double y, double l);
    void tractor(Colour c, double x, double y, double l);
    void trailer(Colour c, double x, double y, double l);
    void horseCart(Colour c, double x, double y, double l);
    void handcart(Colour c, double x, double y, double l);
    void tram(Colour c, double x, double y, double l);
    void locomotive(Colour c, double x, double y, double l);
    void cow(Colour c, double x, double y, double l);
    void deer(Colour c, double x, double y, double l);
    void plane(Colour c, double x, double y, double l);
    void worker(Colour c, double x, double y, double h);
    void tent(Colour c, double x, double y, double w);
    void caravan(Colour c, double x, double y, double l);
    void house(Colour c, double x, double y, double w);
    void bed(Colour c, double x, double y, double w);
    void cup(Colour c, double x, double y, double h);
    void cutlery(Colour c, double x, double y, double h);
    void fuelPump(Colour c, double x, double y, double h);
    void handset(Colour c, double x, double y, double w);
    void spanner(Colour c, double x, double y, double l);
    void tyre(Colour c, double x, double y, double r);
    void envelope(Colour c, double x, double y, double w);
    void tree(Colour c, double x, double y, double h);
    void wheelchair(Colour c, double x, double y, double h);
    void crossBars(Colour c, double x, double y, double w);  // a St Andrew's cross centred
    void barrier(Colour c, double x, double y, double w);    // a gate with its post

  private:
    void fill(Colour c, std::vector<std::vector<LwVertex>> paths, bool seedBetween);
    std::vector<LwVertex> placed(const std::vector<LwVertex>& path) const;

    Sheet& s_;
    double width_, height_;
    Frame frame_;
};

// ---- the standard faces; each draws its field and border and returns its outer edge, which
// the sign draws last ------------------------------------------------------------------------

// Warning: triangle of side 900, red border, yellow field (white for give way, point down).
std::vector<LwVertex> warningFace(Face& f, bool pointDown = false);
// Prohibition: disc of 800 with a red ring; field white, or blue for the stopping signs.
constexpr double kDisc = 800, kDiscR = kDisc / 2;
std::vector<LwVertex> prohibitionFace(Face& f, Colour field = kWhite);
// The red bar across a prohibition, from top left to bottom right.
void prohibitionBar(Face& f);
// The end of a prohibition: a white disc with a thin grey ring and the diagonal grey bands.
std::vector<LwVertex> endFace(Face& f);
void endBands(Face& f);
// Mandatory: a blue disc of 800 with a thin white edge.
std::vector<LwVertex> mandatoryFace(Face& f);
// Information: a blue rectangle of the face's size with a white edge. The pictogram of the
// sign stands in the square at the top, drawn in a frame of 900 × 900 (`inSquare`).
std::vector<LwVertex> informationFace(Face& f, Colour field = kBlue);
// The white panel inside an information face, inset by `d` in the 900 frame of the square.
void squarePanel(Face& f, double d = 90);
template <typename F>
void inSquare(Face& f, F&& draw) {
    f.within({0, f.height() - f.width(), f.width() / 900}, draw);
}
// Priority road: a square standing on a corner, black edge, white ring, yellow field.
std::vector<LwVertex> priorityFace(Face& f);
// A rectangular board of the face's size in colour c with an edge of colour `edge`.
std::vector<LwVertex> board(Face& f, Colour c, Colour edge = kWhite);

}  // namespace wendu::data
