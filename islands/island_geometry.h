// What the two island constructions share: the slant, the axis frame, the rounding of a lane
// edge onto the roundabout edge, and guarded forms of the toolkit's line steps.
//
// A construction computes every outline before anything is drawn. The guarded steps stop it
// at the first input for which its geometry does not exist (a line through one point, an
// offset toward a point on the line, parallel lines to cross, a lane edge that misses its
// rounding circle): the construction then keeps that one message and gives no outlines, so
// the drawing never receives a point that is not a finite number nor an entity made from a
// degenerate answer of the toolkit.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "geometry/point.h"

namespace wendu {

class Wyspa;

// The infinite line through two points.
struct EdgeLine {
    Point a, b;
};

// A polyline vertex: x and y of the point are drawn, with the bulge of the segment it starts.
struct OutlineVertex {
    Point at;
    double bulge = 0;
};

struct Outline {
    std::vector<OutlineVertex> vertices;
    bool closed = false;
};

// The result of a construction: the outlines to draw, in order, or the message that says why
// nothing is drawn. Neither outlines nor message: nothing to draw and nothing to say.
struct IslandDrawing {
    std::vector<Outline> outlines;
    std::string problem;
};

// The slant angle of a slant text "a:b": atan(a / b), a and b read as decimal numbers (a text
// that is no number reads as 0). None when the text has no ":" after its first character.
// The angle may be 0 or outside (0, π/2), or not a number (0:0); UsableSlant tells.
std::optional<double> SlantAngle(const std::string& slant);
// Whether the island's sides can meet the axis at a finite, positive distance.
bool UsableSlant(double theta);

// The axis of the arm: û from E toward D, n̂ its left normal, C the roundabout centre back
// from E at distance R.
struct AxisFrame {
    Point E, D, C;
    Vector u, n;
};

// The rounding of a lane edge onto the roundabout edge: the arc's centre and its ends on the
// lane edge and on the roundabout edge.
struct Rounding {
    Point centre, onLane, onEdge;
};

// The three points of a bend between two lines: its centre and its tangent points.
struct Bend {
    Point centre, onFirst, onSecond;
};

// One construction run: the checks it makes and the first problem it meets.
class IslandConstruction {
  public:
    explicit IslandConstruction(const Wyspa& island) : island_(island) {}

    // Reads the slant and sets up the frame. False when there is nothing to build: quietly
    // for a slant text without ":" after its first character, else with the problem set
    // (unusable slant, no radius, a direction point at E, no island width).
    bool start();
    double theta() const { return theta_; }
    const AxisFrame& frame() const { return frame_; }

    // `offsetSegment` of the line by d toward the side point; the side point must lie off the
    // line. `what` names the edge in the message.
    EdgeLine offset(const EdgeLine& line, const Point& side, double distance, const char* what);
    // `lineIntersection` of two lines that are not parallel.
    Point crossing(const EdgeLine& first, const EdgeLine& second, const char* what);
    // `filletCorner` of two lines that are not parallel, on the side of a point off both.
    Bend bend(const EdgeLine& first, const EdgeLine& second, double radius, const Point& side,
              const char* what);
    // The roundabout rounding of the lane edge with radius r (steps: the edge moved r away
    // from the island, its crossing with the circle of radius R + r about C nearer to E, the
    // arc's end on the lane edge and on the roundabout edge). `missed` is the message for an
    // edge that misses that circle.
    Rounding rounding(const EdgeLine& lane, double radius, const char* missed);
    // The line through two points, which must be apart.
    EdgeLine line(const Point& a, const Point& b, const char* what);

    // A straight stretch of an outline between two arcs (or an arc and a corner) must run the
    // way its line is travelled: from `from` to `to` along `direction`, or not at all. A stretch
    // that runs backwards means an arc reaches past the next one and the outline doubles back
    // on itself; that is recorded as the problem.
    void forward(const Point& from, const Point& to, const Vector& direction,
                 const std::string& message);

    // Records the problem unless one is recorded already.
    void fail(const std::string& message);
    bool failed() const { return !problem_.empty(); }

    // The outlines when nothing failed and every vertex and bulge is a finite number of a sane
    // size; otherwise the problem alone.
    IslandDrawing finish(std::vector<Outline> outlines);

  private:
    const Wyspa& island_;
    double theta_ = 0;
    AxisFrame frame_;
    std::string problem_;
};

// `clockwiseBulge` of the arc from p1 to p2 about c, with 0 for ends that coincide: a corner
// rounded with radius 0 stays a sharp corner, not a full turn.
double ClockwiseArc(const Point& p1, const Point& p2, const Point& centre);

// The messages of the checks.
inline constexpr char kSlantProblem[] =
    "\nThe island slant must be two numbers a:b with a positive ratio, as 1:10.";
inline constexpr char kRadiusProblem[] = "\nThe roundabout edge has no radius greater than 0.";
inline constexpr char kDirectionProblem[] =
    "\nThe direction point must lie outside the roundabout edge.";
inline constexpr char kWidthProblem[] = "\nThe island width S must be greater than 0.";
inline constexpr char kInletMissed[] =
    "\nThe inlet lane edge misses the circle of radius R + Rw about the roundabout centre.";
inline constexpr char kOutletMissed[] =
    "\nThe outlet lane edge misses the circle of radius R + Ru about the roundabout centre.";

// The straight stretches that run backwards when the values leave them no room.
inline constexpr char kShortIsland[] =
    "\nThe island cannot be drawn: its length L leaves no room before the pedestrian crossing "
    "L2 and the part after it L1 for the corners rounded with R1; make L greater.";
inline constexpr char kTaperedInletBack[] =
    "\nThe island cannot be drawn: the inlet road edge would run backwards between its bend "
    "Rw1 and its rounding Rw; make the road width Sd smaller.";
inline constexpr char kTaperedOutletBack[] =
    "\nThe island cannot be drawn: the outlet road edge would run backwards between its bend "
    "Ru1 and its rounding Ru; make the road width Sd smaller.";
inline constexpr char kParallelInletRoundingBack[] =
    "\nThe island cannot be drawn: the inlet road edge would run backwards between its "
    "rounding Rw and its first bend Rw1; make the island length L greater.";
inline constexpr char kParallelOutletRoundingBack[] =
    "\nThe island cannot be drawn: the outlet road edge would run backwards between its "
    "rounding Ru and its first bend Ru1; make the island length L greater.";
inline constexpr char kParallelInletBendsBack[] =
    "\nThe island cannot be drawn: the inlet road edge would run backwards between its two "
    "bends Rw1; make the road width Sd smaller.";
inline constexpr char kParallelOutletBendsBack[] =
    "\nThe island cannot be drawn: the outlet road edge would run backwards between its two "
    "bends Ru1; make the road width Sd smaller.";

// How far the direction point must lie beyond the roundabout edge.
inline constexpr double kDirectionClearance = 0.001;

}  // namespace wendu
