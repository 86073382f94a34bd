// The line markings end to end: the command "W_Linie" of the command table in the headless
// host, driven by script answers (dialog lines and picks), read back from the saved drawing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/command_table.h"
#include "core/install_paths.h"
#include "drawing/drawing_services.h"
#include "host/database/database.h"
#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_writer.h"
#include "host/session/headless_host.h"
#include "host/session/lin_file.h"
#include "markings/arrow_catalogue.h"
#include "markings/arrow_dialog.h"
#include "markings/line_catalogue.h"
#include "markings/line_dialog.h"
#include "records/dialog_memory.h"
#include "records/drawing_settings.h"
#include "tests/support/headless_session.h"
#include "tests/support/installation_drawings.h"

namespace wendu {
namespace {

namespace fs = std::filesystem;
constexpr double kPi = std::numbers::pi;
constexpr double kEps = 1e-6;

// ---- the road line, as segments with bulges --------------------------------------------------

struct Segment {
    // The bulge is the tangent of a quarter of the swept angle, as in the drawing's polylines: 0
    // is straight, 1 a half circle, and a positive value turns anticlockwise from s to e.
    Point2 s, e;
    double bulge = 0;
};
using Road = std::vector<Segment>;

// A segment's arc in polar form. The sign of the sweep keeps the direction of travel, so
// startAngle + sweep is the angle of the segment's end.
struct ArcOf {
    Point2 centre;
    double radius = 0, startAngle = 0, sweep = 0;  // sweep signed, radians
};

// Needs a bulge other than 0, because k divides by it; the callers handle straight segments first.
// The quarter circle from (10, 0) to (0, 10) has bulge 0.41421, so theta is 90° and k is 0.5. The
// chord's middle (5, 5) then moves by (-5, -5) to the centre (0, 0), and the radius is 14.142 / (2
// · sin 45°) = 10.
ArcOf arcOf(const Segment& g) {
    const double dx = g.e.x - g.s.x, dy = g.e.y - g.s.y, c = std::hypot(dx, dy);
    const double theta = 4 * std::atan(g.bulge);
    // k is signed. The centre lies left of the chord for a positive bulge below 1, on the chord at
    // 1, and on the other side once the arc exceeds a half circle.
    const double k = (1 - g.bulge * g.bulge) / (4 * g.bulge);  // centre from the chord's middle
    const Point2 centre{(g.s.x + g.e.x) / 2 - dy * k, (g.s.y + g.e.y) / 2 + dx * k};
    return {centre, c / (2 * std::fabs(std::sin(theta / 2))),
            std::atan2(g.s.y - centre.y, g.s.x - centre.x), theta};
}

// An arc's length is its radius times the sweep in radians, with the sign dropped so that
// clockwise arcs count positive too. The quarter circle of radius 10 gives 10 · π/2 = 15.708.
double segmentLength(const Segment& g) {
    if (g.bulge == 0) return std::hypot(g.e.x - g.s.x, g.e.y - g.s.y);
    const ArcOf a = arcOf(g);
    return a.radius * std::fabs(a.sweep);
}

// The middle along the curve, not of the chord: half the signed sweep from the start angle. For
// the quarter circle of radius 10 that is the point at 45°, about (7.071, 7.071), while the
// chord's middle is (5, 5).
Point2 segmentMiddle(const Segment& g) {
    if (g.bulge == 0) return {(g.s.x + g.e.x) / 2, (g.s.y + g.e.y) / 2};
    const ArcOf a = arcOf(g);
    const double angle = a.startAngle + a.sweep / 2;
    return {a.centre.x + a.radius * std::cos(angle), a.centre.y + a.radius * std::sin(angle)};
}

double distanceToSegment(const Point2& p, const Segment& g) {
    if (g.bulge == 0) {
        const double dx = g.e.x - g.s.x, dy = g.e.y - g.s.y;
        double t = ((p.x - g.s.x) * dx + (p.y - g.s.y) * dy) / (dx * dx + dy * dy);
        // Without the clamp the distance would be to the infinite line. A point past an end has to
        // be measured to that end.
        t = std::clamp(t, 0.0, 1.0);
        return std::hypot(p.x - g.s.x - t * dx, p.y - g.s.y - t * dy);
    }
    const ArcOf a = arcOf(g);
    double delta = std::atan2(p.y - a.centre.y, p.x - a.centre.x) - a.startAngle;
    // Turns delta into the angle travelled from the start in the arc's own direction, so one
    // comparison with |sweep| serves both directions.
    if (a.sweep < 0) delta = -delta;
    // The difference of two atan2 results lies between -2π and 2π. Adding 4π makes it positive
    // before fmod, which would otherwise keep a negative sign, and the result falls within one
    // turn from the start.
    delta = std::fmod(delta + 4 * kPi, 2 * kPi);
    // The small allowance keeps a point at the far end on the arc despite rounding. A point at the
    // start whose delta rounds just below 0 wraps to almost 2π and takes the end distances below,
    // which give the same value for a point offset along the radius.
    if (delta <= std::fabs(a.sweep) + 1e-12)
        return std::fabs(std::hypot(p.x - a.centre.x, p.y - a.centre.y) - a.radius);
    // Outside the swept angle the nearest point of the arc is one of its two ends.
    return std::min(std::hypot(p.x - g.s.x, p.y - g.s.y), std::hypot(p.x - g.e.x, p.y - g.e.y));
}

double distanceToRoad(const Point2& p, const Road& road) {
    // Larger than a distance in these drawings, so the first segment replaces it. An empty road
    // leaves it as the result, which fails the checks for nearness.
    double best = 1e300;
    for (const Segment& g : road) best = std::min(best, distanceToSegment(p, g));
    return best;
}

// Yields one segment fewer than there are vertices. The segment that would close a closed polyline
// is left out, so length and middle checks on the result suit open pieces only.
Road segmentsOf(const LwPolyline& p) {
    Road road;
    for (std::size_t i = 0; i + 1 < p.vertices.size(); ++i)
        road.push_back({{p.vertices[i].x, p.vertices[i].y},
                        {p.vertices[i + 1].x, p.vertices[i + 1].y},
                        p.vertices[i].bulge});
    // The bulge of the last vertex is not used, since a vertex's bulge describes the segment that
    // starts there.
    return road;
}

double lengthOf(const LwPolyline& p) {
    double length = 0;
    for (const Segment& g : segmentsOf(p)) length += segmentLength(g);
    return length;
}

// Every vertex and every segment's middle lies `offset` away from the road.
void expectAlong(const LwPolyline& p, const Road& road, double offset) {
    // The distance has no sign, so this cannot tell left from right. A test that cares about the
    // side has to check it separately.
    for (const LwVertex& v : p.vertices)
        EXPECT_NEAR(distanceToRoad({v.x, v.y}, road), offset, kEps) << v.x << "," << v.y;
    for (const Segment& g : segmentsOf(p)) {
        // The vertices alone would not reveal a wrong bulge: a chord drawn in place of an arc has
        // both ends right but its middle off the road.
        const Point2 m = segmentMiddle(g);
        EXPECT_NEAR(distanceToRoad(m, road), offset, kEps) << "middle " << m.x << "," << m.y;
    }
}

// The roads of the tests: a straight line, an arc and a polyline with a bulge. Each is drawn as
// the entity a user would pick.
enum class RoadKind { Line, ReversedLine, Arc, BulgedPolyline };

// The same geometry that drawRoad puts into the drawing, as the reference for the checks. The two
// have to stay in step, above all for the arc, whose entity drawRoad writes with numbers of its
// own.
Road roadOf(RoadKind kind) {
    switch (kind) {
        case RoadKind::Line:
            return {{{0, 0}, {10, 0}, 0}};
        case RoadKind::ReversedLine:
            return {{{10, 0}, {0, 0}, 0}};
        case RoadKind::Arc:  // centre (0, 0), radius 10, from 0° to 90°
            // The bulge is the tangent of a quarter of 90°, which is 22.5° or π/8.
            return {{{10, 0}, {0, 10}, std::tan(kPi / 8)}};
        case RoadKind::BulgedPolyline:  // a straight, a half circle bulging to x = 15, a straight
            // Bulge 1 is the tangent of 45°, a quarter of 180°. The half circle has centre (10, 5)
            // and radius 5 and meets both straights without a corner, so lines offset from it stay
            // connected. The whole road is 10 + 5π + 10 long.
            return {{{0, 0}, {10, 0}, 0}, {{10, 0}, {10, 10}, 1}, {{10, 10}, {0, 10}, 0}};
    }
    return {};
}

// Where the scripts pick a road and two points well inside it, in the road's direction.
struct Picks {
    const char* road;
    const char* first;
    const char* second;
};

// The first point comes before the second in the road's direction, so a test that wants picks
// against the road swaps the two. On the arc the road is picked at 45°, where both coordinates are
// 10/√2 = 7.0711, and the two points are its ends.
Picks picksOn(RoadKind kind) {
    switch (kind) {
        case RoadKind::Arc:
            return {"7.0711,7.0711", "10,0", "0,10"};
        case RoadKind::BulgedPolyline:
            return {"5,0", "5,0", "5,10"};
        case RoadKind::ReversedLine:
            return {"5,0", "9,0", "1,0"};
        case RoadKind::Line:
            break;
    }
    return {"5,0", "1,0", "9,0"};
}

// A pick as the scripts write it, to the last digit.
std::string point(double x, double y) {
    char text[80];
    // Seventeen significant digits are enough to read the same double back, so an offset such as
    // 0.0002 reaches the command unrounded.
    std::snprintf(text, sizeof text, "%.17g,%.17g", x, y);
    return text;
}

// Adds to the current drawing, so a session has to be running; LineMarkings::start calls it after
// startSession. The kind decides the entity: an Arc, a Line for a single straight segment, or else
// a polyline.
void drawRoad(RoadKind kind) {
    const Road road = roadOf(kind);
    if (kind == RoadKind::Arc) {
        auto arc = std::make_unique<Arc>();
        // The entity takes its angles in degrees and runs anticlockwise, so 0 to 90 matches the
        // positive bulge in roadOf. The centre keeps its default.
        arc->radius = 10;
        arc->startAngle = 0;
        arc->endAngle = 90;
        AppendToBlock(std::move(arc));
        return;
    }
    if (road.size() == 1) {
        auto line = std::make_unique<Line>();
        line->start = {road[0].s.x, road[0].s.y, 0};
        line->end = {road[0].e.x, road[0].e.y, 0};
        AppendToBlock(std::move(line));
        return;
    }
    auto polyline = std::make_unique<LwPolyline>();
    for (const Segment& g : road) {
        LwVertex v;
        // Each vertex carries the bulge of the segment that leaves it, which is the rule
        // segmentsOf reads back by.
        v.x = g.s.x, v.y = g.s.y, v.bulge = g.bulge;
        polyline->vertices.push_back(v);
    }
    // n segments need n + 1 vertices. The last one only ends the polyline and keeps its default
    // bulge.
    LwVertex last;
    last.x = road.back().e.x, last.y = road.back().e.y;
    polyline->vertices.push_back(last);
    AppendToBlock(std::move(polyline));
}

// ---- the installation and the session ------------------------------------------------------

// A small line-type file with the line types the tests use; "P-7A" is left out on purpose.
constexpr char kLinetypes[] =
    "*P-1A,Single dashed - long\nA,1,-3\n"
    "*P-1D,Single dashed leading tight\nA,1,-1\n"
    "*P-6,Warning line\nA,4,-2\n"
    "*P-13,Triangles\nA,0.5,-0.1\n"
    "*P-13_,Triangles mirrored\nA,0.5,-0.1\n"
    "*P-25,Speed breaker\nA,0.3,-0.3\n"
    "*P-25_,Speed breaker mirrored\nA,0.3,-0.3\n";

// The horizontal description with the default tags, and one tag no marking writes.
const std::vector<std::string> kDescriptionTags = {"Additional", "Symbol",     "Length", "Area",
                                                   "State",      "Area_of_rm", "Remark"};

// Runs in the fixture's constructor, before a session starts, so the host finds both files in
// place. The stream is a temporary that closes at the end of its statement, which puts the line
// types fully on disk.
void writeInstallation(const fs::path& dir) {
    std::ofstream(dir / "Wendu.lin") << kLinetypes;
    test_support::writeDrawingFile(
        test_support::descriptionDrawing(kDescriptionTags),
        dir / "Templates" / "Description" / "P_Description_Horizontal.dxf");
}

// The drawing as saved and read again.
struct Saved : test_support::SavedDrawing {
    // The marking lines: polylines with line-type generation along the whole polyline.
    std::vector<const LwPolyline*> markings() const {
        // Keeps the order of the drawing. The tests of double markings rely on that order to find
        // the left line at index 0.
        std::vector<const LwPolyline*> out;
        for (const Entity* e : model())
            if (auto* p = dynamic_cast<const LwPolyline*>(e); p && p->plinegen) out.push_back(p);
        return out;
    }
    // The leader starts where the scripts start it.
    const LwPolyline* leader() const {
        // Recognised by its first vertex, (20, 5), the first leader point in scriptOf. Changing
        // that point there means changing it here; otherwise the leader is reported as not drawn.
        for (const Entity* e : model())
            if (auto* p = dynamic_cast<const LwPolyline*>(e);
                p && !p->plinegen && p->vertices.front().x == 20 && p->vertices.front().y == 5)
                return p;
        return nullptr;
    }
    // Returns the first block insert of the drawing, or null. The roads contain no inserts, so one
    // that is found comes from the command.
    const Insert* description() const {
        for (const Entity* e : model())
            if (auto* insert = dynamic_cast<const Insert*>(e)) return insert;
        return nullptr;
    }
};

// One W_Linie run: the marking chosen in the dialog, Draw, the picks, then Close.
struct Marking {
    // The tests fill this with designated initialisers, which have to follow the order of
    // declaration. Moving a field breaks the calls that name it together with its neighbours.
    std::string code{};
    std::string first{}, second{};  // the two points on the road
    std::string side{};             // the dashed or limited side, when asked
    std::string state{};            // empty: the one the dialog shows
    bool leader = true;
    std::string pick = "5,0";  // where the road is picked
};

// Builds the answers in the order in which the command asks: the dialog's fields, Draw, the road,
// the two points, the side if there is one, the leader, and Close. Each line answers one question,
// so one line too many or too few shifts all later answers to the wrong question.
std::string scriptOf(const Marking& run) {
    std::string s = "W_Linie\nMarking = " + run.code + "\n";
    if (!run.state.empty()) s += "State = " + run.state + "\n";
    s += "press Draw\n" + run.pick + "\n" + run.first + "\n" + run.second + "\n";
    // Set the side only for markings that ask for it. For another marking this line would be taken
    // as the first leader point.
    if (!run.side.empty()) s += run.side + "\n";
    // The leader takes points until an empty answer ends it. An empty answer straight away means
    // no leader, and then no description either.
    s += run.leader ? "20,5\n22,6\n\n" : "\n";
    return s + "press Close\n";
}

class LineMarkings : public ::testing::Test, protected test_support::HeadlessSession<> {
  protected:
    LineMarkings() : HeadlessSession("wendu_line_markings_") { writeInstallation(dir); }

    // A new drawing with the road; `prepare` may change it further before the script runs.
    void start(const std::string& script, RoadKind road = RoadKind::Line,
               const std::function<void()>& prepare = {}) {
        host::HostOptions options;
        options.installDir = dir.string();
        // The order matters: the session provides the drawing that the road is added to, and
        // `prepare` may use the current host and change a drawing that already has its road. The
        // script itself runs only when runCommands is called.
        startSession(script, options);
        ASSERT_TRUE(addCommands({"W_Linie"}));
        drawRoad(road);
        if (prepare) prepare();
    }

    void draw(const Marking& r, RoadKind road = RoadKind::Line,
              const std::function<void()>& prepare = {}) {
        // Each call starts a fresh session and drawing, so tests may call it in a loop and count
        // the entities of one run alone. The ASSERT macros need a void function, so the result is
        // fetched separately through saved().
        start(scriptOf(r), road, prepare);
        ASSERT_TRUE(host->runCommands()) << host->error() << out.str();
    }

    // Reads a copy that has gone through saving, so the checks see what a reader of the file would
    // see, not the state in memory.
    Saved saved() { return test_support::savedCopy<Saved>(*db); }
};

// ---- the piece between the picks --------------------------------------------------------------

TEST_F(LineMarkings, PieceRunsAlongTheRoadBetweenTheProjectedPicks) {
    // The piece keeps the road's direction whichever point is picked first; the description
    // turns with the direction from the first pick to the second.
    struct Case {
        const char* name;
        RoadKind road;
        const char* pick;
        const char* picks;  // first and second point, one per line
        Point2 start, end;  // of the piece: the projected picks in the road's direction
        double length;
        // The direction of the straight line from the first projected pick to the second, also
        // where the road bends. For the whole arc it is that from (10, 0) to (0, 10), 135°; for
        // the bulge from (5, 0) to (15, 5) it is atan(5 / 10) = 26.565°.
        double rotation;  // of the description, degrees
    } cases[] = {
        {"on the line", RoadKind::Line, "5,0", "2,0\n4.5,0", {2, 0}, {4.5, 0}, 2.5, 0},
        {"reverse order", RoadKind::Line, "5,0", "4.5,0\n2,0", {2, 0}, {4.5, 0}, 2.5, 180},
        {"off the line", RoadKind::Line, "5,0", "2,1.5\n4.5,-0.7", {2, 0}, {4.5, 0}, 2.5, 0},
        {"beyond its end", RoadKind::Line, "5,0", "7,0\n13,2", {7, 0}, {10, 0}, 3, 0},
        {"reversed line", RoadKind::ReversedLine, "5,0", "2,0\n4.5,0", {4.5, 0}, {2, 0}, 2.5, 0},
        {"arc", RoadKind::Arc, "7.0711,7.0711", "9.5,0\n0,11", {10, 0}, {0, 10}, 5 * kPi, 135},
        {"arc, inner part",
         RoadKind::Arc,
         "7.0711,7.0711",
         "5.5,9.526279\n8.660254,5",
         {8.660254038, 5},
         {5, 8.660254038},
         10 * kPi / 6,
         -45},
        {"bulge",
         RoadKind::BulgedPolyline,
         "5,0",
         "5,0.3\n14.9,5",
         {5, 0},
         {15, 5},
         5 + 2.5 * kPi,
         26.565051177},
        {"bulge, reverse, three segments",
         RoadKind::BulgedPolyline,
         "5,0",
         "5,10.2\n5,-0.2",
         {5, 0},
         {5, 10},
         10 + 5 * kPi,
         270},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case holds both picks in one string, split here at the line break. In
        // "5.5,9.526279" and "8.660254,5" the first lies at 60° on radius 11 and the second at 30°
        // on radius 10. The piece therefore runs from 30° to 60°, against the picks, and is 10 ·
        // π/6 = 5.236 long.
        const std::string picks = c.picks;
        const std::size_t cut = picks.find('\n');
        draw({.code = "P-2A",
              .first = picks.substr(0, cut),
              .second = picks.substr(cut + 1),
              .pick = c.pick},
             c.road);
        const Saved s = saved();
        const auto markings = s.markings();
        ASSERT_EQ(markings.size(), 1u) << out.str();
        const LwPolyline& piece = *markings[0];
        const LwVertex& a = piece.vertices.front();
        const LwVertex& b = piece.vertices.back();
        EXPECT_NEAR(a.x, c.start.x, kEps);
        EXPECT_NEAR(a.y, c.start.y, kEps);
        EXPECT_NEAR(b.x, c.end.x, kEps);
        EXPECT_NEAR(b.y, c.end.y, kEps);
        EXPECT_NEAR(lengthOf(piece), c.length, 1e-5);
        expectAlong(piece, roadOf(c.road), 0);
        EXPECT_EQ(piece.linetype, "Continuous");
        EXPECT_NEAR(piece.constantWidth, 0.12, kEps);
        EXPECT_DOUBLE_EQ(piece.linetypeScale, 1.0);

        const Insert* description = s.description();
        ASSERT_TRUE(description);
        // The remainder brings the difference into -180° to 180°, so a rotation saved as -90
        // equals an expected 270, and 315 equals -45.
        EXPECT_NEAR(std::remainder(description->rotation - c.rotation, 360), 0, 1e-4);
        char length[32];
        // The description shows the length with two decimals, so 5π is expected as "15.71".
        std::snprintf(length, sizeof length, "%.2f", c.length);
        EXPECT_EQ(s.texts(*description)["Length"], length);
        // Nothing but the road, the piece, the leader and the description is left.
        EXPECT_EQ(s.model().size(), 4u);
    }
}

TEST_F(LineMarkings, PicksJustInsideAnEndTakeTheEndItself) {
    // The cutting makes no cut within 0.001 of an end, so such a pick is the end: the piece
    // runs from there, whichever end and whichever pick it is.
    for (double d : {0.0002, 0.0005, 0.0009}) {
        const struct {
            std::string first, second;
            Point2 start, end;
        } cases[] = {
            {point(d, 0), "5,0", {0, 0}, {5, 0}},
            {"5,0", point(10 - d, 0), {5, 0}, {10, 0}},
            {point(10 - d, 0.0003), point(d, 0), {0, 0}, {10, 0}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.first + " to " + c.second);
            draw({.code = "P-2A", .first = c.first, .second = c.second});
            const Saved s = saved();
            const auto markings = s.markings();
            ASSERT_EQ(markings.size(), 1u) << out.str();
            const LwPolyline& piece = *markings[0];
            // Compared exactly, not within kEps: the end of the road itself is expected, not a cut
            // close to it.
            EXPECT_EQ(piece.vertices.front().x, c.start.x);
            EXPECT_EQ(piece.vertices.back().x, c.end.x);
            const Insert* description = s.description();
            ASSERT_TRUE(description) << out.str();
            char length[32];
            std::snprintf(length, sizeof length, "%.2f", c.end.x - c.start.x);
            EXPECT_EQ(s.texts(*description)["Length"], length);
            // Road, piece, leader and description. A sliver cut off between the pick and the end
            // would make a fifth entity.
            EXPECT_EQ(s.model().size(), 4u) << "no piece left behind";
        }
    }
}

TEST_F(LineMarkings, ClosedLineGivesThePartThatDoesNotPassItsStart) {
    // A circle becomes a closed polyline starting at (5, 0); picks at 90° and 270°.
    for (const char* order : {"0,5.2\n0,-5.2", "0,-5.2\n0,5.2"}) {
        SCOPED_TRACE(order);
        // The circle is picked at (-5, 0), which the test's straight line from (0, 0) to (10, 0)
        // does not reach. The empty answer after the two points declines the leader.
        start(std::string("W_Linie\nMarking = P-2A\npress Draw\n-5,0\n") + order +
                  "\n\npress Close\n",
              RoadKind::Line, [] {
                  auto circle = std::make_unique<Circle>();
                  circle->center = {0, 0, 0};
                  circle->radius = 5;
                  AppendToBlock(std::move(circle));
              });
        ASSERT_TRUE(host->runCommands()) << host->error() << out.str();
        const Saved s = saved();
        ASSERT_EQ(s.markings().size(), 1u);
        const LwPolyline& piece = *s.markings()[0];
        // This matters for the next check as well: lengthOf leaves out a closing segment, so a
        // closed piece could show the right length and still be wrong.
        EXPECT_FALSE(piece.closed);
        // Half of the circumference 2π · 5.
        EXPECT_NEAR(lengthOf(piece), 5 * kPi, 1e-6);
        for (const Segment& g : segmentsOf(piece)) EXPECT_LT(segmentMiddle(g).x, 0);
        // The line of the test, the circle's polyline and the piece: no piece left behind.
        EXPECT_EQ(s.model().size(), 3u);
    }
}

// ---- the description ------------------------------------------------------------------------

TEST_F(LineMarkings, DescriptionCarriesCodeLengthAreasAndState) {
    struct Case {
        Marking run;
        std::map<std::string, std::string> texts;
    } cases[] = {
        {{.code = "P-1A", .first = "2,0", .second = "4.5,0"},
         {{"Symbol", "P-1A"},
          {"Length", "2.50"},
          {"Area", "0.10"},
          {"Area_of_rm", "0.04"},
          {"State", "Desi."},
          {"Additional", "-"},
          {"Remark", "-"}}},
        {{.code = "P-13", .first = "1,0", .second = "8.5,0", .side = "5,-1", .state = "Templorary"},
         {{"Symbol", "P-13"},
          {"Length", "7.50"},
          {"Area", "1.97"},
          {"Area_of_rm", "0.26"},
          {"State", "Temp."},
          {"Additional", "-"},
          {"Remark", "-"}}},
        {{.code = "P-6a", .first = "9,0", .second = "0,0", .state = "#3"},
         {{"Symbol", "P-6a"},
          {"Length", "9.00"},
          {"Area", "0.48"},
          {"Area_of_rm", "0.053"},
          {"State", "Dele."},
          {"Additional", "-"},
          {"Remark", "-"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run.code);
        draw(c.run);
        const Saved s = saved();
        const Insert* description = s.description();
        ASSERT_TRUE(description) << out.str();
        // Compares the whole map, so a missing, additional or differently named attribute fails as
        // well as a wrong text.
        EXPECT_EQ(s.texts(*description), c.texts);
        const LwPolyline* leader = s.leader();
        ASSERT_TRUE(leader);
        EXPECT_EQ(description->position, (Vec3{22, 6, 0})) << "at the leader's end";
        EXPECT_EQ(description->scale, (Vec3{1, 1, 1}));
    }
}

TEST_F(LineMarkings, WithoutLeaderTheMarkingStaysUndescribedAndUngrouped) {
    draw({.code = "P-4", .first = "2,0", .second = "8,0", .leader = false});
    const Saved s = saved();
    // P-4 is a double marking, so both lines are drawn even though the leader was declined.
    EXPECT_EQ(s.markings().size(), 2u);
    EXPECT_FALSE(s.description());
    EXPECT_TRUE(s.groups().empty());
}

// ---- double markings --------------------------------------------------------------------------

TEST_F(LineMarkings, DoubleMarkingsAreTwoLinesEitherSideInThePiecesPlace) {
    struct Case {
        const char* name;
        const char* code;
        RoadKind road;
        bool reverse;              // picks against the road's direction
        const char* side;          // the dashed side, for P-3A and P-3B
        const char* leftLinetype;  // of the line 0.24 to the left of the road's direction
        const char* rightLinetype;
    } cases[] = {
        {"P-4", "P-4", RoadKind::Line, false, "", "Continuous", "Continuous"},
        {"P-5", "P-5", RoadKind::Line, true, "", "P-6", "P-6"},
        {"P-5 along an arc", "P-5", RoadKind::Arc, false, "", "P-6", "P-6"},
        {"P-4 along a bulge", "P-4", RoadKind::BulgedPolyline, false, "", "Continuous",
         "Continuous"},
        {"P-3A dashed left", "P-3A", RoadKind::Line, false, "5,0.1", "P-6", "Continuous"},
        {"P-3A dashed right", "P-3A", RoadKind::Line, true, "5,-0.1", "Continuous", "P-6"},
        {"P-3A left of a reversed line", "P-3A", RoadKind::ReversedLine, false, "5,-0.4", "P-6",
         "Continuous"},
        {"P-3B outside the arc", "P-3B", RoadKind::Arc, false, "8,8", "Continuous", "P-1D"},
        // A cancelled question counts as the origin, here as near to one line as to the other.
        {"P-3A side cancelled", "P-3A", RoadKind::Line, false, "*cancel*", "P-6", "Continuous"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picks picks = picksOn(c.road);
        draw({.code = c.code,
              .first = c.reverse ? picks.second : picks.first,
              .second = c.reverse ? picks.first : picks.second,
              .side = c.side,
              .pick = picks.road},
             c.road);
        const Saved s = saved();
        const auto lines = s.markings();
        ASSERT_EQ(lines.size(), 2u) << out.str();
        const Road road = roadOf(c.road);
        for (const LwPolyline* line : lines) {
            // The piece along the road itself must be gone: each remaining line runs 0.24 away
            // from it.
            expectAlong(*line, road, 0.24);
            EXPECT_NEAR(line->constantWidth, 0.12, kEps);
        }
        // Both lines start at the same place along the road, so their first vertices face each
        // other at twice the offset, 0.48. Two lines on the same side would pass expectAlong but
        // give 0 here.
        const double gap = std::hypot(lines[0]->vertices[0].x - lines[1]->vertices[0].x,
                                      lines[0]->vertices[0].y - lines[1]->vertices[0].y);
        EXPECT_NEAR(gap, 0.48, kEps);
        // The left line is made first; check it is on the left of the road's direction.
        const Segment& g = road.front();
        const LwVertex& v = lines[0]->vertices[0];
        // The road's direction at its start. On an arc it is the radius turned by 90°
        // anticlockwise, which is right for the positive bulges used here; a road with a negative
        // bulge would need the opposite sign.
        const double tx = (g.bulge == 0) ? g.e.x - g.s.x : -(g.s.y - arcOf(g).centre.y);
        const double ty = (g.bulge == 0) ? g.e.y - g.s.y : (g.s.x - arcOf(g).centre.x);
        // The cross product is positive for a point to the left. On the arc the direction at (10,
        // 0) is (0, 10) and the inner line starts at (9.76, 0), so it is 0 · 0 - 10 · (-0.24) =
        // 2.4.
        EXPECT_GT(tx * (v.y - g.s.y) - ty * (v.x - g.s.x), 0) << "left line first";
        EXPECT_EQ(lines[0]->linetype, c.leftLinetype);
        EXPECT_EQ(lines[1]->linetype, c.rightLinetype);
        if (*c.side) {
            // The dashed line is the one nearer the side point.
            Point2 side;
            std::sscanf(c.side, "%lf,%lf", &side.x, &side.y);
            const LwPolyline* dashed = lines[0]->linetype != "Continuous" ? lines[0] : lines[1];
            const LwPolyline* other = dashed == lines[0] ? lines[1] : lines[0];
            // Less or equal, because the origin that stands for a cancelled question is equally
            // far from both lines. The left line is then the dashed one.
            EXPECT_LE(distanceToRoad(side, segmentsOf(*dashed)),
                      distanceToRoad(side, segmentsOf(*other)));
        }
        EXPECT_EQ(s.model().size(), 5u) << "road, two lines, leader, description";
    }
}

// ---- limited side -------------------------------------------------------------------------------

TEST_F(LineMarkings, LimitedSideChoosesTheMirroredLinetypeOnTheLeft) {
    // Points picked right beside the line, as a user clicks, as well as far from it.
    struct Case {
        const char* code;
        RoadKind road;
        const char* side;
        const char* linetype;
    } cases[] = {
        {"P-13", RoadKind::Line, "5,0.2", "P-13_"},
        {"P-13", RoadKind::Line, "5,-0.2", "P-13"},
        {"P-13", RoadKind::Line, "5,3", "P-13_"},
        {"P-13", RoadKind::Line, "5,-3", "P-13"},
        {"P-13", RoadKind::ReversedLine, "5,0.2", "P-13"},
        {"P-13", RoadKind::ReversedLine, "5,-0.2", "P-13_"},
        {"P-25", RoadKind::Line, "3,0.05", "P-25_"},
        {"P-25", RoadKind::Line, "3,-0.05", "P-25"},
        {"P-25", RoadKind::Arc, "7,7", "P-25_"},       // inside: left of the anticlockwise arc
        {"P-25", RoadKind::Arc, "7.2,7.2", "P-25"},    // outside
        {"P-13", RoadKind::Line, "*cancel*", "P-13"},  // the origin: on the line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " side " + c.side);
        // The side is judged against the road's direction, not the drawing's axes. The same point
        // "5,0.2" therefore gives P-13_ on the line and P-13 on the reversed line. On the arc, (7,
        // 7) is 9.90 from the centre and so inside the radius of 10, and (7.2, 7.2) is 10.18 away
        // and outside.
        const Picks picks = picksOn(c.road);
        draw({.code = c.code,
              .first = picks.first,
              .second = picks.second,
              .side = c.side,
              .pick = picks.road},
             c.road);
        const Saved s = saved();
        ASSERT_EQ(s.markings().size(), 1u) << out.str();
        EXPECT_EQ(s.markings()[0]->linetype, c.linetype);
        // These lines have no width of their own; the marks come from the line type.
        EXPECT_NEAR(s.markings()[0]->constantWidth, 0, kEps);
        // The question says what the side does.
        EXPECT_NE(out.str().find("Select point on limited side (the triangles stand on that side, "
                                 "their points towards it"),
                  std::string::npos)
            << out.str();
    }
}

// ---- line types ---------------------------------------------------------------------------------

TEST_F(LineMarkings, LinetypesComeFromTheInstallationAndAMissingOneIsIgnored) {
    struct Case {
        const char* code;
        const char* expected;  // empty: the piece keeps the road's "by layer"
        double width;
    } cases[] = {
        {"P-1A", "P-1A", 0.12}, {"P-7A", "", 0.24},  // not in the line-type file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        draw({.code = c.code, .first = "1,0", .second = "9,0"});
        const Saved s = saved();
        ASSERT_EQ(s.markings().size(), 1u) << out.str();
        EXPECT_EQ(s.markings()[0]->linetype, c.expected);
        EXPECT_NEAR(s.markings()[0]->constantWidth, c.width, kEps);
        // The line type is loaded into the drawing exactly when the file has it. Both sides are
        // yes-or-no values: a record was found, and the expected name is not empty.
        EXPECT_EQ(s.db.findRecord(host::TableId::Linetype, c.code) != 0, *c.expected != 0);
        // Without its first letter the word is found both as "Error" and as "error".
        EXPECT_EQ(out.str().find("rror"), std::string::npos) << "no message: " << out.str();
    }
}

// ---- layers and groups
// ----------------------------------------------------------------------------

TEST_F(LineMarkings, GroupingAndStateLayersFollowTheDrawingSettings) {
    auto settingsWithLayers = [](bool group) {
        // The inner function captures `group` by value because it runs later, inside start(), when
        // the outer call is over. It needs that moment: the layers and settings go into the
        // current host's drawing, which exists only after the session has started.
        return [group] {
            for (const char* name : {"Projekt", "Tymczasowe", "Likwidacja", "Istniejace"}) {
                auto layer = std::make_unique<Layer>();
                layer->name = name;
                currentHost().addRecord("LAYER", std::move(layer));
            }
            DrawingSettings settings = DefaultDrawingSettings();
            settings.designedLayer = "Projekt";
            settings.temporaryLayer = "Tymczasowe";
            settings.deletedLayer = "Likwidacja";
            settings.existingLayer = "Istniejace";
            settings.groupElements = group;
            ASSERT_TRUE(WriteDrawingSettings(settings));
        };
    };
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* state;
        std::size_t groups;
        const char* layer;
    } cases[] = {
        {"defaults: grouped on layer 0", {}, "", 1, "0"},
        {"grouping off, Existing", settingsWithLayers(false), "Existing", 0, "Istniejace"},
        {"grouping off, Templorary", settingsWithLayers(false), "Templorary", 0, "Tymczasowe"},
        {"grouping on, Deleted", settingsWithLayers(true), "Deleted", 1, "Likwidacja"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        draw({.code = "P-4", .first = "1,0", .second = "9,0", .state = c.state}, RoadKind::Line,
             c.prepare);
        const Saved s = saved();
        const auto lines = s.markings();
        ASSERT_EQ(lines.size(), 2u) << out.str();
        const LwPolyline* leader = s.leader();
        const Insert* description = s.description();
        ASSERT_TRUE(leader && description);
        std::set<Handle> drawn{lines[0]->handle, lines[1]->handle, leader->handle,
                               description->handle};
        std::vector<const Entity*> everything{lines[0], lines[1], leader, description};
        // The description's attributes are entities with layers of their own, so they are checked
        // too. They are not members of the group, which holds the insert alone.
        for (Handle h : description->attribs) everything.push_back(s.db.getAs<Entity>(h));
        for (const Entity* e : everything) EXPECT_EQ(e->layer, c.layer) << e->type;
        const auto groups = s.groups();
        ASSERT_EQ(groups.size(), c.groups);
        if (c.groups) {
            // The set ignores the order of the members but would also hide a handle listed twice,
            // so the size is checked separately.
            EXPECT_EQ(std::set<Handle>(groups[0]->entities.begin(), groups[0]->entities.end()),
                      drawn);
            EXPECT_EQ(groups[0]->entities.size(), 4u);
            EXPECT_TRUE(groups[0]->unnamed);
            EXPECT_TRUE(groups[0]->selectable);
        }
    }
}

// ---- the dialog and the dialog memory
// ---------------------------------------------------------------

TEST_F(LineMarkings, DialogShowsTheCatalogueAndTheRememberedChoices) {
    auto memory = std::make_unique<DialogMemory>();
    memory->stateIndex = 2;
    memory->listRow = 9;
    memory->scaleClass = 1;
    // The raw pointer stays usable after the move, since only the ownership changes hands. It is
    // valid until the dialog memory is replaced again.
    DialogMemory* shared = memory.get();
    ReplaceDialogMemory(std::move(memory));
    start("W_Linie\nMarking = P-6a\nState = Deleted\npress Close\nW_Linie\npress Close\n");
    ASSERT_TRUE(host->runCommands()) << host->error();
    const std::string text = out.str();
    // The first opening: row 9 (P-4) and Existing; the second: what the first closed with.
    const std::size_t second = text.rfind("--- Axis ---");
    ASSERT_NE(second, std::string::npos);
    EXPECT_NE(text.find("[64024] list \"Marking\" = P-4"), std::string::npos) << text;
    EXPECT_NE(text.find("[64031] combo \"State\" = Existing"), std::string::npos) << text;
    EXPECT_NE(text.find("[64024] list \"Marking\" = P-6a", second), std::string::npos) << text;
    EXPECT_NE(text.find("[64031] combo \"State\" = Deleted", second), std::string::npos) << text;
    EXPECT_NE(text.find("#21 P-25 | Speed breaker"), std::string::npos);
    EXPECT_NE(text.find("[64023] button \"Draw\""), std::string::npos);
    EXPECT_EQ(text.find("[1] button"), std::string::npos) << "OK is hidden";
    // Closing writes the choices back into the same memory object: row 12 is P-6a and state 3 is
    // Deleted. The scale class was not touched by the script and has to stay 1.
    EXPECT_EQ(shared->listRow, 12);
    EXPECT_EQ(shared->stateIndex, 3);
    EXPECT_EQ(shared->scaleClass, 1);

    const LineMarkingCatalogue catalogue = BuildLineMarkingCatalogue();
    ASSERT_EQ(catalogue.size(), 22u);
    // The memory keeps row numbers, not codes. Inserting or moving a catalogue row changes what a
    // remembered number means, and these positions would show it.
    EXPECT_EQ(catalogue[9].code, "P-4");
    EXPECT_EQ(catalogue[12].code, "P-6a");
}

TEST_F(LineMarkings, DrawWithoutAMarkedRowAndFailedPicksDrawNothing) {
    struct Case {
        const char* name;
        std::string script;
        bool selectionError;
        bool samePoint = false;
    } cases[] = {
        // A remembered row the list lacks leaves no row marked: Draw asks nothing.
        {"no row", "W_Linie\npress Draw\npress Close\n", false},
        {"nothing picked", "W_Linie\nMarking = P-2A\npress Draw\n50,50\npress Close\n", true},
        {"first point cancelled",
         "W_Linie\nMarking = P-2A\npress Draw\n5,0\n*cancel*\npress Close\n", false},
        {"same point twice", "W_Linie\nMarking = P-2A\npress Draw\n5,0\n3,0\n3,0\npress Close\n",
         false, true},
        {"both points within the end",
         "W_Linie\nMarking = P-2A\npress Draw\n5,0\n0.0002,0\n-1,0.0004\npress Close\n", false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, because closing the dialog writes to the memory. Row 40 lies
        // beyond the 22 rows of the catalogue; the cases that name a marking choose their row
        // themselves.
        auto memory = std::make_unique<DialogMemory>();
        memory->listRow = 40;
        ReplaceDialogMemory(std::move(memory));
        start(c.script);
        ASSERT_TRUE(host->runCommands()) << host->error() << out.str();
        const Saved s = saved();
        EXPECT_TRUE(s.markings().empty());
        // A failed run must leave the road as it was, with no part cut from it.
        EXPECT_EQ(s.model().size(), 1u) << "the road alone";
        // Compared as yes or no, so the message must appear in its own case and must be absent in
        // the others.
        EXPECT_EQ(out.str().find("Error selecting the entity!") != std::string::npos,
                  c.selectionError)
            << out.str();
        EXPECT_EQ(out.str().find("Both points are the same point of the line") != std::string::npos,
                  c.samePoint)
            << out.str();
    }
}

// ---- what every marking of the shipped installation paints ----------------------------------

class ShippedLineMarkings : public ::testing::Test, protected test_support::HeadlessSession<> {};

// The painted fraction of a line type of the shipped Wendu.lin: dashes over the pattern.
double paintedFraction(const std::string& lin, const std::string& name) {
    if (name == "Continuous") return 1;
    const auto definition = host::findLinetype(lin, name);
    if (!definition) return -1;
    double painted = 0, total = 0;
    for (const auto& e : definition->elements) {
        painted += std::max(e.length, 0.0);
        total += std::fabs(e.length);
    }
    return total > 0 ? painted / total : -1;
}

TEST_F(ShippedLineMarkings, EveryMarkingShowsTheAreaItsDrawnLinesPaint) {
    std::ifstream file(fs::path(WENDU_SOURCE_DIR) / "data" / "Wendu.lin", std::ios::binary);
    const std::string lin{std::istreambuf_iterator<char>(file), {}};
    // The rows of marks: the triangles' own areas.
    const std::map<std::string, double> marks = {{"P-13", 0.2625}, {"P-25", 0.232}};
    for (const W_Linetype& row : BuildLineMarkingCatalogue()) {
        SCOPED_TRACE(row.code);
        // Draws the road with the LINE command, whose empty answer ends it, and marks it from end
        // to end, so every marking line is 12 long.
        std::string script =
            "LINE\n0,0\n12,0\n\nW_Linie\nMarking = " + row.code + "\npress Draw\n6,0\n0,0\n12,0\n";
        // The side is answered only by the markings that ask for it; for the others it would be
        // taken as a leader point.
        if (HasDashedSide(row.code) || HasLimitedSide(row.code)) script += "6,-1\n";
        script += "20,5\n22,6\n\npress Close\n";
        host::HostOptions options;
        options.installDir = (fs::path(WENDU_SOURCE_DIR) / "data").string();
        startSession(script, options);
        ASSERT_TRUE(addCommands({"W_Linie"}));
        ASSERT_TRUE(host->runCommands()) << host->error() << out.str();
        const Saved s = test_support::savedCopy<Saved>(*db);

        // What is drawn: each marking line's width times the painted fraction of its type.
        double painted = 0;
        for (const LwPolyline* line : s.markings()) {
            EXPECT_NEAR(lengthOf(*line), 12, 1e-6);
            // Matching the beginning also accepts a mirrored name, such as P-13_ for P-13.
            EXPECT_TRUE(line->linetype.starts_with(row.firstLinetype) ||
                        line->linetype == row.secondLinetype)
                << line->linetype;
            // Double markings add up both lines, and a continuous line counts with its full width.
            painted += line->constantWidth * paintedFraction(lin, line->linetype);
        }
        ASSERT_FALSE(s.markings().empty());
        if (marks.count(row.code)) painted = marks.at(row.code);
        // Stops here if a line type is missing from the file or has no pattern, before the
        // tolerances below are derived from a useless value.
        ASSERT_GT(painted, 0);

        const Insert* description = s.description();
        ASSERT_TRUE(description) << out.str();
        auto texts = s.texts(*description);
        // The texts are rounded for display, so they are compared within one per cent. A tag
        // without a number makes stod throw, which fails the test too.
        EXPECT_NEAR(std::stod(texts["Area_of_rm"]), painted, 0.01 * painted) << texts["Area_of_rm"];
        EXPECT_NEAR(std::stod(texts["Area"]), 12 * painted, 0.01 * 12 * painted) << texts["Area"];
    }
}

// ---- the pictures of the marking lists -------------------------------------------------------

// Both marking dialogs: each row of the list shows the installation's drawing of its own icon
// number. The shipped installation has every one, and they read cleanly; an installation
// without them gives the same rows, which a host shows without pictures.
TEST_F(ShippedLineMarkings, EveryListRowShowsTheInstalledDrawingOfItsIcon) {
    struct Case {
        const char* dialog;
        // A function and not a finished dialog, because each installation needs a new dialog made
        // after its own session has started.
        std::function<std::unique_ptr<Dialog>()> make;
        int list;
        std::vector<int> icons;  // the catalogue's numbers, row by row
    };
    std::vector<int> lineIcons, arrowIcons;
    for (const W_Linetype& row : BuildLineMarkingCatalogue()) lineIcons.push_back(row.icon);
    for (const W_Arrow& row : BuildArrowList()) arrowIcons.push_back(row.icon);
    const Case cases[] = {
        {"line markings", [] { return std::make_unique<Linie_dlg>(DialogMemory{}); },
         Linie_dlg::kMarkingList, lineIcons},
        {"arrows", [] { return std::make_unique<Arrows_dlg>(DialogMemory{}); },
         Arrows_dlg::kArrowList, arrowIcons},
    };
    const fs::path shipped = fs::path(WENDU_SOURCE_DIR) / "data";
    // A folder without any icons. The rows and the picture paths are expected to be the same there
    // as in the shipped installation.
    const fs::path bare = test_support::freshTestFolder("wendu_bare_installation_");
    for (const Case& c : cases) {
        for (const fs::path& installation : {shipped, bare}) {
            SCOPED_TRACE(std::string(c.dialog) + " in " + installation.string());
            host::HostOptions options;
            options.installDir = installation.string();
            startSession("", options);
            std::unique_ptr<Dialog> dialog = c.make();
            dialog->onInit();
            const Control* list = dialog->control(c.list);
            ASSERT_TRUE(list);
            // Both sizes have to match before the loop, which uses one row number for the texts,
            // the pictures and the expected icon numbers.
            ASSERT_EQ(list->items.size(), c.icons.size());
            ASSERT_EQ(list->icons.size(), c.icons.size());
            std::set<std::string> files;
            for (std::size_t row = 0; row < c.icons.size(); ++row) {
                SCOPED_TRACE(list->items[row][0]);
                const fs::path file = host::HeadlessHost::localPath(list->icons[row]);
                // The weak form also accepts paths that do not exist, which is needed for the bare
                // installation.
                EXPECT_EQ(fs::weakly_canonical(file.parent_path()),
                          fs::weakly_canonical(installation / "Ikony"));
                EXPECT_EQ(file.filename(), std::to_string(c.icons[row]) + ".dxf");
                // Inserting fails for a path that is already there, so two rows sharing a picture
                // are noticed even if both numbers match the catalogue.
                EXPECT_TRUE(files.insert(file.string()).second) << "another row's picture";
                // The bare installation has no picture files to read, so its rows are checked by
                // path only.
                if (installation != shipped) continue;
                host::Database icon;
                const auto read = host::readDxfFile(file.string(), icon);
                ASSERT_TRUE(read.ok) << file << ": " << read.error;
                // The text after the check is evaluated only when it fails, and then there is at
                // least one repair, so front() is never called on an empty list.
                EXPECT_TRUE(read.repairs.empty()) << file << ": " << read.repairs.front();
            }
            // Applies to the bare folder too: missing pictures must not produce a message.
            EXPECT_EQ(out.str(), "") << "opening the list says nothing";
        }
    }
    fs::remove_all(bare);
}

}  // namespace
}  // namespace wendu
