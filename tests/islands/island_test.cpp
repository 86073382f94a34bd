// The island command "W_Wyspy" on the headless host: the dialog driven from script lines, the
// picks answered, the island and road edges drawn into a new drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "core/command_table.h"
#include "drawing/drawing_services.h"
#include "geometry/toolkit.h"
#include "host/database/database.h"
#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_writer.h"
#include "host/session/headless_host.h"
#include "islands/island_dialog.h"
#include "islands/island_geometry.h"
#include "islands/island_settings.h"
#include "islands/wyspa.h"
#include "resources/island_pictures.h"

namespace wendu {
namespace {

using host::Database;

constexpr double kPi = std::numbers::pi;

// The headless host over a new drawing with the command table's "W_Wyspy" registered,
// answering from a script; the island memory starts afresh, as in a new process.
struct Session {
    explicit Session(const std::string& script)
        : db(Database::makeNew()), source("islands", script), host(db, source, out, {}) {
        ForgetIslandSettings();
        setHost(&host);
        const CommandRow* row = FindCommand("W_Wyspy");
        host.addCommand(kCommandGroup, row->globalName, row->localName, kCommandFlags,
                        HandlerOf(*row));
    }
    ~Session() {
        setHost(nullptr);
        ForgetIslandSettings();
    }
    void run() { ASSERT_TRUE(host.runCommands()) << host.error() << "\n" << out.str(); }
    // Answers from this script instead, for entities made through the host before it runs.
    void answer(const std::string& script) { source = host::ScriptSource("islands", script); }

    Database db;
    host::ScriptSource source;
    std::ostringstream out;
    host::HeadlessHost host;
};

struct Drawn {
    std::vector<LwVertex> vertices;
    bool closed = false;
};

// The lightweight polylines of model space, in drawing order.
std::vector<Drawn> polylines(const Database& db) {
    std::vector<Drawn> out;
    for (Handle h : db.getAs<BlockRecord>(db.modelSpace())->entities)
        if (auto* p = db.getAs<LwPolyline>(h)) out.push_back({p->vertices, p->closed});
    return out;
}

// The drawing saved as a drawing file and read back.
Database savedAndRead(const Database& db) {
    Database back = Database::makeNew();
    host::ReadResult read = host::readDxf(host::writeDxf(db), back);
    EXPECT_TRUE(read.ok) << read.error;
    return back;
}

std::string point(double x, double y) {
    char text[80];
    std::snprintf(text, sizeof text, "%.17g,%.17g", x, y);
    return text;
}

// A roundabout edge of radius 20 about the origin, W_Wyspy with the dialog lines, OK, the edge
// picked at (0, -20) and the direction point.
std::string islandScript(const std::string& dialog, const std::string& direction = "100,0") {
    return "CIRCLE\n0,0\n20\nW_Wyspy\n" + dialog + "press OK\n0,-20\n" + direction + "\n";
}

const char* const kParallelPresets = "Shape = Paralell\n";

// ---- worked examples ------------------------------------------------------------------------

// What a case expects of polyline `poly`: a vertex at (x, y), the centre of the arc that starts
// at a vertex, a vertex's bulge (x), or the arc's turn (x: +1 counter-clockwise, -1 clockwise,
// less than a half turn either way); within tx in x and ty in y.
struct Expect {
    enum Kind { Vertex, ArcCentre, Bulge, Turn } kind;
    int poly, vertex;
    double x, y, tx, ty;
};

TEST(IslandCommand, WorkedExamplesReadBackFromTheSavedDrawing) {
    const double exact = 1e-9;
    // The parallel corners are quarter circles; the tapered base corners turn by a right angle
    // plus the slant angle.
    const double quarter = -std::tan(kPi / 8);
    const double taperedCorner = -std::tan((kPi / 2 + std::atan(0.1)) / 4);
    // A bend between the approach road edge and a lane edge turns by the slant angle.
    const double bend = std::tan(std::atan(0.1) / 4);
    struct Case {
        const char* name;
        std::string dialog;
        std::vector<std::pair<std::size_t, bool>> shapes;  // vertex count and closed flag
        std::vector<Expect> expects;
    } cases[] = {
        {"tapered, initial values",
         "",
         {{6, true}, {3, true}, {4, false}, {4, false}},
         {
             {Expect::Vertex, 1, 0, 20, 2, exact, exact},     // Bl
             {Expect::Vertex, 1, 1, 40, 0, exact, exact},     // T
             {Expect::Vertex, 1, 2, 20, -2, exact, exact},    // Br
             {Expect::Vertex, 0, 2, 35.0, 0.5, 0.05, 0.05},   // the nose from about (35.0, 0.5)
             {Expect::Vertex, 0, 3, 35.0, -0.5, 0.05, 0.05},  // to about (35.0, -0.5)
             {Expect::ArcCentre, 0, 2, 35, 0, exact, exact},  // about M
             {Expect::Bulge, 0, 0, taperedCorner, 0, 1e-12, 0},
             {Expect::Bulge, 0, 4, taperedCorner, 0, 1e-12, 0},
             {Expect::Vertex, 2, 0, 45.2, 3.5, 0.05, exact},   // inlet: from y = 3.5, x about 45.2
             {Expect::Vertex, 2, 3, 16.9, 10.7, 0.05, 0.05},   // to the roundabout edge
             {Expect::Vertex, 3, 0, 54.2, -3.5, 0.05, exact},  // outlet
             {Expect::Vertex, 3, 3, 16.1, -11.9, 0.05, 0.05},
             // The bends touch the road edges with Rw1 = 50 and Ru1 = 80; the roundings' centres
             // lie R + Rw = 32 and R + Ru = 35 from C, Rw and Ru outside the lane edges.
             {Expect::ArcCentre, 2, 0, 45.18, 53.5, 0.01, 1e-6},
             {Expect::ArcCentre, 2, 2, 27.03, 17.13, 0.01, 0.01},
             {Expect::ArcCentre, 3, 0, 54.21, -83.5, 0.01, 1e-6},
             {Expect::ArcCentre, 3, 2, 28.17, -20.78, 0.01, 0.01},
             {Expect::Bulge, 2, 0, -bend, 0, 1e-12, 0},  // both inlet arcs clockwise
             {Expect::Turn, 2, 2, -1, 0, 0, 0},
             {Expect::Bulge, 3, 0, bend, 0, 1e-12, 0},  // both outlet arcs counter-clockwise
             {Expect::Turn, 3, 2, 1, 0, 0, 0},
         }},
        {"tapered, cut by a crossing",
         "L1 = 2.5\nL2 = 4\n",
         {{6, true}, {4, true}, {3, true}, {4, false}, {4, false}},
         {
             {Expect::Vertex, 0, 2, 28.5, 1.15, exact, exact},
             {Expect::Vertex, 0, 3, 28.5, -1.15, exact, exact},
             {Expect::Vertex, 1, 0, 32.5, 0.75, exact, exact},
             {Expect::Vertex, 1, 3, 32.5, -0.75, exact, exact},
             {Expect::ArcCentre, 1, 1, 35, 0, exact, exact},
         }},
        {"tapered, a crossing width alone cuts nothing",
         "L2 = 3\n",
         {{6, true}, {3, true}, {4, false}, {4, false}},
         {}},
        {"parallel, presets",
         kParallelPresets,
         {{3, false}, {6, false}, {6, false}, {6, true}, {6, true}},
         {
             {Expect::Vertex, 0, 0, 34.5, -1.25, exact, exact},  // taper lines
             {Expect::Vertex, 0, 1, 47.5, 0, exact, exact},
             {Expect::Vertex, 0, 2, 34.5, 1.25, exact, exact},
             {Expect::Vertex, 1, 0, 17.8, 9.11, 0.05, 0.005},  // inlet, from the roundabout
             {Expect::Vertex, 1, 1, 24.9, 4.75, 0.05, exact},  // onto the lane edge
             {Expect::Vertex, 1, 5, 50.2, 3.5, 0.05, exact},   // onto the approach edge
             {Expect::Vertex, 2, 0, 17.2, -10.2, 0.05, 0.05},  // outlet
             {Expect::Vertex, 2, 1, 25.8, -5.25, 0.05, exact},
             {Expect::Vertex, 2, 5, 55.2, -3.5, 0.05, exact},
             // Rounding centres R + Rw = 28 and R + Ru = 30 from C; bends of radius 50.
             {Expect::ArcCentre, 1, 0, 24.93, 12.75, 0.01, 1e-6},
             {Expect::ArcCentre, 1, 2, 32.68, -45.25, 0.01, 1e-6},
             {Expect::ArcCentre, 1, 4, 50.17, 53.5, 0.01, 1e-6},
             {Expect::ArcCentre, 2, 0, 25.83, -15.25, 0.01, 1e-6},
             {Expect::ArcCentre, 2, 2, 32.71, 44.75, 0.01, 1e-6},
             {Expect::ArcCentre, 2, 4, 55.19, -53.5, 0.01, 1e-6},
             {Expect::Turn, 1, 0, 1, 0, 0, 0},  // inlet: counter-clockwise, clockwise, ...
             {Expect::Bulge, 1, 2, -bend, 0, 1e-12, 0},
             {Expect::Bulge, 1, 4, bend, 0, 1e-12, 0},
             {Expect::Turn, 2, 0, -1, 0, 0, 0},  // outlet: clockwise, counter-clockwise, ...
             {Expect::Bulge, 2, 2, bend, 0, 1e-12, 0},
             {Expect::Bulge, 2, 4, -bend, 0, 1e-12, 0},
             {Expect::Vertex, 3, 0, 20, 0.75, exact, exact},  // the part at the roundabout
             {Expect::Vertex, 3, 2, 28.5, 1.25, exact, exact},
             {Expect::Vertex, 3, 3, 28.5, -1.25, exact, exact},
             {Expect::Vertex, 4, 0, 32.5, 1.25, exact, exact},  // the part beyond the crossing
             {Expect::Vertex, 4, 2, 35, 0.75, exact, exact},
             {Expect::Bulge, 3, 0, quarter, 0, 1e-12, 0},
             {Expect::Bulge, 4, 3, quarter, 0, 1e-12, 0},
         }},
        {"parallel, no crossing",
         std::string(kParallelPresets) + "L1 = 0\n",
         {{3, false}, {6, false}, {6, false}, {8, true}},
         {
             {Expect::Vertex, 3, 0, 20, 0.75, exact, exact},
             {Expect::Vertex, 3, 3, 35, 0.75, exact, exact},
             {Expect::Vertex, 3, 4, 35, -0.75, exact, exact},
             {Expect::Vertex, 3, 7, 20, -0.75, exact, exact},
             {Expect::ArcCentre, 3, 0, 20.5, 0.75, exact, exact},
             {Expect::ArcCentre, 3, 2, 34.5, 0.75, exact, exact},
             {Expect::ArcCentre, 3, 4, 34.5, -0.75, exact, exact},
             {Expect::ArcCentre, 3, 6, 20.5, -0.75, exact, exact},
             {Expect::Bulge, 3, 0, quarter, 0, 1e-12, 0},
             {Expect::Bulge, 3, 2, quarter, 0, 1e-12, 0},
             {Expect::Bulge, 3, 4, quarter, 0, 1e-12, 0},
             {Expect::Bulge, 3, 6, quarter, 0, 1e-12, 0},
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s(islandScript(c.dialog));
        s.run();
        const Database back = savedAndRead(s.db);
        const std::vector<Drawn> drawn = polylines(back);
        ASSERT_EQ(drawn.size(), c.shapes.size()) << s.out.str();
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(drawn[i].vertices.size(), c.shapes[i].first) << "polyline " << i;
            EXPECT_EQ(drawn[i].closed, c.shapes[i].second) << "polyline " << i;
        }
        for (const Expect& e : c.expects) {
            SCOPED_TRACE("polyline " + std::to_string(e.poly) + " vertex " +
                         std::to_string(e.vertex));
            const std::vector<LwVertex>& v = drawn[static_cast<std::size_t>(e.poly)].vertices;
            const LwVertex& at = v[static_cast<std::size_t>(e.vertex)];
            if (e.kind == Expect::Bulge) {
                EXPECT_NEAR(at.bulge, e.x, e.tx);
                continue;
            }
            if (e.kind == Expect::Turn) {
                EXPECT_EQ(signOf(at.bulge), e.x) << at.bulge;
                EXPECT_LT(std::abs(at.bulge), 1);
                continue;
            }
            double x = at.x, y = at.y;
            if (e.kind == Expect::ArcCentre) {
                const LwVertex& next = v[(static_cast<std::size_t>(e.vertex) + 1) % v.size()];
                const Point2 centre = arcCentreFromBulge({at.x, at.y}, {next.x, next.y}, at.bulge);
                x = centre.x, y = centre.y;
            }
            EXPECT_NEAR(x, e.x, e.tx);
            EXPECT_NEAR(y, e.y, e.ty);
        }
    }
}

TEST(IslandCommand, OutlinesTakeTheCurrentLayerAndNoPropertiesOfTheirOwn) {
    Session s("-LAYER\nMake\nKrawedzie\n\n" + islandScript(kParallelPresets));
    s.run();
    std::size_t count = 0;
    for (Handle h : s.db.getAs<BlockRecord>(s.db.modelSpace())->entities) {
        const auto* p = s.db.getAs<LwPolyline>(h);
        if (!p) continue;
        ++count;
        EXPECT_EQ(p->layer, "Krawedzie");
        EXPECT_EQ(p->color, 256);
        EXPECT_EQ(p->linetype, "");
        EXPECT_FALSE(p->hasConstantWidth);
        for (const LwVertex& v : p->vertices) {
            EXPECT_EQ(v.startWidth, 0);
            EXPECT_EQ(v.endWidth, 0);
        }
    }
    EXPECT_EQ(count, 5u);
}

// ---- the same island wherever the arm runs --------------------------------------------------

// Turned by `degrees` about the origin, then moved by (dx, dy).
struct Placement {
    double degrees, dx, dy;
    Vec3 apply(double x, double y) const {
        const double a = degrees * kPi / 180;
        return {x * std::cos(a) - y * std::sin(a) + dx, x * std::sin(a) + y * std::cos(a) + dy, 0};
    }
};

// The roundabout edge of radius 20 about the placed origin, made as a circle or as an arc over
// the place where it is picked, and the answers of W_Wyspy, all placed.
std::string placedIsland(const Placement& at, bool arcEdge, const std::string& dialog) {
    const Vec3 centre = at.apply(0, 0);
    if (arcEdge) {
        auto edge = std::make_unique<Arc>();
        edge->center = centre;
        edge->radius = 20;
        edge->startAngle = 230 + at.degrees;
        edge->endAngle = 310 + at.degrees;
        AppendToBlock(std::move(edge));
    } else {
        auto edge = std::make_unique<Circle>();
        edge->center = centre;
        edge->radius = 20;
        AppendToBlock(std::move(edge));
    }
    const Vec3 pick = at.apply(0, -20), direction = at.apply(100, 0);
    return "W_Wyspy\n" + dialog + "press OK\n" + point(pick.x, pick.y) + "\n" +
           point(direction.x, direction.y) + "\n";
}

TEST(IslandCommand, TheSameShapesTurnedAndMovedWithTheArm) {
    const Placement placements[] = {
        {30, 0, 0},          {90, 0, 0},           {135, -1234.5, 987.25}, {180, 0, 0},
        {200, 5.0e5, 5.6e6}, {270, -3.0e4, 2.0e3}, {315, 7.5e5, -1.0e5},   {359.999, 12.0, -7.0},
        {-60, 2.5e5, 5.5e6},
    };
    const struct {
        const char* name;
        std::string dialog;
    } islands[] = {
        {"tapered", ""},
        {"tapered, cut by a crossing", "L1 = 2.5\nL2 = 4\n"},
        {"parallel", std::string(kParallelPresets)},
        {"parallel, no crossing", std::string(kParallelPresets) + "L1 = 0\n"},
    };
    for (const auto& island : islands) {
        Session base("");
        base.answer(placedIsland({0, 0, 0}, false, island.dialog));
        base.run();
        const std::vector<Drawn> expected = polylines(base.db);
        ASSERT_GE(expected.size(), 4u);
        for (const Placement& at : placements)
            for (bool arcEdge : {false, true}) {
                SCOPED_TRACE(std::string(island.name) + (arcEdge ? ", arc edge" : ", circle") +
                             ", turned " + std::to_string(at.degrees) + " moved " +
                             point(at.dx, at.dy));
                Session s("");
                s.answer(placedIsland(at, arcEdge, island.dialog));
                s.run();
                const std::vector<Drawn> drawn = polylines(s.db);
                ASSERT_EQ(drawn.size(), expected.size()) << s.out.str();
                for (std::size_t i = 0; i < drawn.size(); ++i) {
                    ASSERT_EQ(drawn[i].vertices.size(), expected[i].vertices.size());
                    EXPECT_EQ(drawn[i].closed, expected[i].closed);
                    for (std::size_t k = 0; k < drawn[i].vertices.size(); ++k) {
                        const LwVertex& e = expected[i].vertices[k];
                        const LwVertex& d = drawn[i].vertices[k];
                        const Vec3 moved = at.apply(e.x, e.y);
                        EXPECT_NEAR(d.x, moved.x, 1e-6) << "polyline " << i << " vertex " << k;
                        EXPECT_NEAR(d.y, moved.y, 1e-6) << "polyline " << i << " vertex " << k;
                        EXPECT_NEAR(d.bulge, e.bulge, 1e-9) << "polyline " << i << " vertex " << k;
                    }
                }
            }
    }
}

// ---- the dialog -----------------------------------------------------------------------------

// The island dialog shown by a command of its own, so that a test sees its state afterwards.
struct DialogSession : Session {
    explicit DialogSession(const std::string& script) : Session(script) {
        host.addCommand("T", "DLG", "DLG", 1, [this] {
            dialogs.push_back(std::make_unique<W_Ron_wyspy>());
            results.push_back(dialogs.back()->doModal());
        });
    }
    std::string value(std::size_t opening, int id) { return dialogs[opening]->control(id)->value; }
    std::vector<std::unique_ptr<W_Ron_wyspy>> dialogs;
    std::vector<int> results;
};

TEST(IslandDialog, FieldsCarryTheirLabelsTooltipsAndStates) {
    DialogSession s("DLG\n");
    s.run();
    W_Ron_wyspy& d = *s.dialogs[0];
    EXPECT_EQ(d.title(), "Islands");
    const struct {
        const char* label;
        const char* tooltip;
        const char* value;
        bool enabled, visible;
    } fields[] = {
        {"R", "Roundabout radius", "0", false, true},
        {"S", "Island width", "4", true, true},
        {"L", "Island length", "15", true, true},
        {"A", "Island slant", "1:10", true, true},
        {"Sw", "Inlet width", "3.75", true, true},
        {"Su", "Outlet width", "4.5", true, true},
        {"Sd", "Road width", "7", true, true},
        {"R1", "Rounding radius", "0.5", true, true},
        {"R3", "Rounding radius", "0.5", false, false},
        {"Ru", "Outlet rounding radius", "15", true, true},
        {"Rw", "Inlet rounding radius", "12", true, true},
        {"Ru1", "Rounding radius of roadway edge", "80", true, true},
        {"Rw1", "Rounding radius of roadway edge", "50", true, true},
        {"L1", "Length after pedestrian crossing", "0", true, true},
        {"L2", "Pedestrian crossing width", "0", true, true},
    };
    std::vector<const Control*> edits;
    for (const Control& c : d.controls())
        if (c.kind == ControlKind::Edit) edits.push_back(&c);
    ASSERT_EQ(edits.size(), std::size(fields));
    for (std::size_t i = 0; i < edits.size(); ++i) {
        SCOPED_TRACE(fields[i].label);
        EXPECT_EQ(edits[i]->label, fields[i].label);
        EXPECT_EQ(edits[i]->tooltip, fields[i].tooltip);
        EXPECT_EQ(edits[i]->value, fields[i].value);
        EXPECT_EQ(edits[i]->enabled, fields[i].enabled);
        EXPECT_EQ(edits[i]->visible, fields[i].visible);
    }
    const Control* combo = d.control(W_Ron_wyspy::kShape);
    ASSERT_EQ(combo->items.size(), 2u);
    EXPECT_EQ(combo->items[0][0], "Triangle");
    EXPECT_EQ(combo->items[1][0], "Paralell");
    EXPECT_EQ(d.control(Dialog::kIdCancel)->caption, "Close");
    EXPECT_EQ(d.control(Dialog::kIdOk)->caption, "OK");
}

TEST(IslandDialog, RefusesValuesOutsideTheirRangesAndKeepsTheDialogOpen) {
    const struct {
        const char* line;
        int refused;  // 0: accepted
    } cases[] = {
        {"S = 7.5", W_Ron_wyspy::kFieldS},
        {"S = -0.01", W_Ron_wyspy::kFieldS},
        {"S = 7", 0},
        {"S = 0", 0},
        {"L = 21", W_Ron_wyspy::kFieldL},
        {"L = 20", 0},
        {"R1 = 2.5", W_Ron_wyspy::kFieldR1},
        {"R1 = 2", 0},
        {"Sw = abc", W_Ron_wyspy::kFieldSw},
        {"Sw = 3.5m", W_Ron_wyspy::kFieldSw},
        {"Sw =  -3.5 ", 0},  // any number, blanks around it allowed
        {"Sd = ", W_Ron_wyspy::kFieldSd},
        {"Ru1 = 1e999", W_Ron_wyspy::kFieldRu1},
        {"L1 = nan", W_Ron_wyspy::kFieldL1},
        {"Rw = inf", W_Ron_wyspy::kFieldRw},
        {"A = no colon", 0},  // the slant is not checked here
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // A refused field leaves the dialog open for a second press, Close.
        DialogSession s("DLG\n" + std::string(c.line) + "\npress OK\n" +
                        (c.refused ? "press Close\n" : ""));
        s.run();
        W_Ron_wyspy& d = *s.dialogs[0];
        const std::string out = s.out.str();
        if (c.refused) {
            EXPECT_EQ(s.results[0], Dialog::kIdCancel);
            EXPECT_EQ(d.activeField(), c.refused);
            EXPECT_NE(out.find("\n[Islands] Enter a number"), std::string::npos) << out;
        } else {
            EXPECT_EQ(s.results[0], Dialog::kIdOk);
            EXPECT_EQ(d.activeField(), 0);
            EXPECT_EQ(out.find("Enter a number"), std::string::npos) << out;
        }
    }
}

TEST(IslandDialog, RemembersWhatWasReadAndShowsTriangleAtEveryOpening) {
    // The first opening is answered with `lines`; the second shows `shown` and is closed.
    const struct {
        const char* name;
        const char* lines;
        std::vector<std::pair<int, std::string>> shown;
    } cases[] = {
        {"OK keeps the last values; the shape and the picture start over",
         "Shape = Paralell\nL = 18\nA = 1:8\npress OK\n",
         {{W_Ron_wyspy::kShape, "Triangle"},
          {W_Ron_wyspy::kPicture, "64088"},
          {W_Ron_wyspy::kFieldS, "2.5"},
          {W_Ron_wyspy::kFieldL, "18"},
          {W_Ron_wyspy::kFieldA, "1:8"},
          {W_Ron_wyspy::kFieldRu1, "50"},
          {W_Ron_wyspy::kFieldL2, "4"},
          {W_Ron_wyspy::kFieldR, "0"}}},
        {"Close keeps what was typed",
         "Sd = 9\nRu = 16.5\npress Close\n",
         {{W_Ron_wyspy::kFieldSd, "9"}, {W_Ron_wyspy::kFieldRu, "16.5"}}},
        {"a refused field keeps the fields read before it, not those after it",
         "L = 18\nSw = 3\nR1 = 5\nRu = 20\npress Close\n",
         {{W_Ron_wyspy::kFieldL, "18"},
          {W_Ron_wyspy::kFieldSw, "3"},
          {W_Ron_wyspy::kFieldR1, "0.5"},
          {W_Ron_wyspy::kFieldRu, "15"}}},
        {"Paralell then Triangle leaves the roadway edge radii at 50",
         "Shape = Paralell\nShape = Triangle\npress OK\n",
         {{W_Ron_wyspy::kFieldRu1, "50"},
          {W_Ron_wyspy::kFieldRw1, "50"},
          {W_Ron_wyspy::kFieldS, "4"},
          {W_Ron_wyspy::kFieldSw, "3.75"},
          {W_Ron_wyspy::kFieldRu, "15"},
          {W_Ron_wyspy::kFieldL1, "0"},
          {W_Ron_wyspy::kFieldL2, "0"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DialogSession s("DLG\n" + std::string(c.lines) + "DLG\npress Close\n");
        s.run();
        ASSERT_EQ(s.dialogs.size(), 2u);
        for (const auto& [id, value] : c.shown) EXPECT_EQ(s.value(1, id), value) << id;
        EXPECT_EQ(s.dialogs[1]->shape(), IslandShape::Tapered);
    }

    // The end of the input closes the dialog as Close does.
    DialogSession s("DLG\nL = 12\n");
    s.run();
    EXPECT_EQ(s.results[0], Dialog::kIdCancel);
    EXPECT_EQ(RememberedIslandSettings().L, 12);
}

TEST(IslandDialog, ShapesShowTheirPicturesAndPresets) {
    DialogSession s("DLG\nShape = Paralell\npress Close\n");
    s.run();
    W_Ron_wyspy& d = *s.dialogs[0];
    EXPECT_EQ(d.shape(), IslandShape::Parallel);
    EXPECT_EQ(s.value(0, W_Ron_wyspy::kPicture), "64090");
    const std::pair<int, const char*> presets[] = {
        {W_Ron_wyspy::kFieldS, "2.5"},  {W_Ron_wyspy::kFieldSw, "3.5"},
        {W_Ron_wyspy::kFieldSu, "4"},   {W_Ron_wyspy::kFieldRw, "8"},
        {W_Ron_wyspy::kFieldRu, "10"},  {W_Ron_wyspy::kFieldRu1, "50"},
        {W_Ron_wyspy::kFieldRw1, "50"}, {W_Ron_wyspy::kFieldL1, "2.5"},
        {W_Ron_wyspy::kFieldL2, "4"},   {W_Ron_wyspy::kFieldL, "15"},
        {W_Ron_wyspy::kFieldSd, "7"},   {W_Ron_wyspy::kFieldA, "1:10"},
        {W_Ron_wyspy::kFieldR1, "0.5"},
    };
    for (const auto& [id, value] : presets) EXPECT_EQ(s.value(0, id), value) << id;

    // Both pictures exist and carry the letter of every field the user sets.
    for (int id : {W_Ron_wyspy::kTaperedPicture, W_Ron_wyspy::kParallelPicture}) {
        const VectorPicture* picture = FindPicture(id);
        ASSERT_TRUE(picture) << id;
        EXPECT_FALSE(picture->paths.empty());
        for (const Control& c : d.controls()) {
            if (c.kind != ControlKind::Edit || !c.visible) continue;
            bool labelled = false;
            for (const PictureLabel& label : picture->labels) labelled |= label.text == c.label;
            EXPECT_TRUE(labelled) << "picture " << id << " lacks " << c.label;
        }
        EXPECT_NE(PictureSvg(*picture).find("<path"), std::string::npos);
    }
}

// ---- what the command refuses ---------------------------------------------------------------

// Every message by which an island is refused, to count them in the output.
std::size_t problemCount(const std::string& out) {
    std::size_t count = 0;
    for (const char* text : {kSlantProblem, kRadiusProblem, kDirectionProblem, kWidthProblem,
                             kInletMissed, kOutletMissed, "\nThe island cannot be drawn:"})
        for (std::size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1))
            ++count;
    return count;
}

TEST(IslandCommand, UndefinedIslandsSayWhyOnceAndDrawNothing) {
    const std::string parallel = kParallelPresets;
    const struct {
        const char* name;
        std::string script;
        std::string message;
    } cases[] = {
        {"slant angle 0", islandScript("A = 0:10\n"), kSlantProblem},
        {"slant angle 0, parallel", islandScript(parallel + "A = 0:10\n"), kSlantProblem},
        {"slant of no number", islandScript("A = x:10\n"), kSlantProblem},
        {"slant 0:0", islandScript(parallel + "A = 0:0\n"), kSlantProblem},
        {"slant with a second number 0", islandScript("A = 1:0\n"), kSlantProblem},
        {"slant 1:", islandScript(parallel + "A = 1:\n"), kSlantProblem},
        {"negative slant", islandScript("A = -1:10\n"), kSlantProblem},
        {"direction point at the centre", islandScript("", "0,0"), kDirectionProblem},
        {"direction point at E", islandScript(parallel, "20,0"), kDirectionProblem},
        {"direction point inside the roundabout", islandScript("", "12,0"), kDirectionProblem},
        {"direction point on the picked edge", islandScript("", "0,-20"), kDirectionProblem},
        {"inlet lane edge misses its circle", islandScript("Sw = 40\n"), kInletMissed},
        {"outlet lane edge misses its circle", islandScript(parallel + "Su = 40\n"), kOutletMissed},
        {"rounding circle of no radius", islandScript("Rw = -20\n"), kInletMissed},
        {"island of no width", islandScript(parallel + "S = 0\n"), kWidthProblem},
        {"parallel island of no length", islandScript(parallel + "L = 0\n"),
         "\nThe island cannot be drawn: the island's left side has no direction."},
        {"road of no width", islandScript("Sd = 0\n"),
         "\nThe island cannot be drawn: the inlet bend has no side to move to."},
        {"slant too steep to tell the tip from the base", islandScript("A = 1:1e-20\n"),
         kSlantProblem},
        {"slant so flat the tip is out of reach", islandScript(parallel + "A = 1:1e300\n"),
         "\nThe island cannot be drawn:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session s(c.script);
        s.run();
        const std::string out = s.out.str();
        EXPECT_TRUE(polylines(s.db).empty()) << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_EQ(problemCount(out), 1u) << out;
    }
}

TEST(IslandCommand, RoadEdgesThatWouldDoubleBackAreRefusedNamingTheValueToChange) {
    // A roundabout of radius 20 and the direction point (100, 0). Each case would draw a
    // straight stretch running backwards between two arcs of an edge, or an island part
    // reaching back into the roundabout.
    const std::string parallel = kParallelPresets;
    const struct {
        const char* name;
        std::string dialog;
        const char* message;
    } cases[] = {
        {"tapered, a road too wide for the inlet bend", "Sd = 10\n", kTaperedInletBack},
        {"tapered, a steep slant and wide bends", "A = 1:2\nL = 1\n", kTaperedInletBack},
        {"tapered, the outlet side alone", "Su = 2\nSd = 8\n", kTaperedOutletBack},
        {"tapered, shorter than the crossing", "L1 = 2.5\nL2 = 4\nL = 5\n", kShortIsland},
        {"tapered, no room for the corners", "L1 = 2.5\nL2 = 4\nL = 7\n", kShortIsland},
        {"parallel, a road too wide for the bends", parallel + "Sd = 9\n", kParallelInletBendsBack},
        {"parallel, the outlet bends alone", parallel + "Su = 2.5\nSd = 8\n",
         kParallelOutletBendsBack},
        {"parallel, shorter than the crossing", parallel + "L = 5\n", kShortIsland},
        {"parallel, bends before the rounding ends", parallel + "L1 = 0\nL = 3\n",
         kParallelInletRoundingBack},
        {"parallel, outlet bend before its rounding ends",
         parallel + "L1 = 0\nL = 12\nRu = 60\nRw = 2\n", kParallelOutletRoundingBack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session s(islandScript(c.dialog));
        s.run();
        const std::string out = s.out.str();
        EXPECT_TRUE(polylines(s.db).empty()) << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_EQ(problemCount(out), 1u) << out;
    }
    // Near the limits the island and its edges are drawn: the crossing right behind the corner
    // arcs, roads just narrow enough.
    for (const std::string& dialog : {std::string("L1 = 2.5\nL2 = 4\nL = 7.1\n"),
                                      std::string("Sd = 9.5\n"), parallel + "Sd = 8\n"}) {
        SCOPED_TRACE(dialog);
        Session s(islandScript(dialog));
        s.run();
        EXPECT_FALSE(polylines(s.db).empty()) << s.out.str();
        EXPECT_EQ(problemCount(s.out.str()), 0u) << s.out.str();
    }
}

TEST(IslandCommand, RoundaboutEdgesOfNoRadiusAreRefused) {
    // Picked: a circle and an arc of radius 0 (one of a negative radius cannot be picked).
    for (bool arc : {false, true}) {
        SCOPED_TRACE(arc ? "arc" : "circle");
        Session s("W_Wyspy\npress OK\n0,0\n");
        std::unique_ptr<Entity> edge;
        if (arc) {
            auto a = std::make_unique<Arc>();
            a->endAngle = 90;
            edge = std::move(a);
        } else {
            edge = std::make_unique<Circle>();
        }
        ASSERT_NE(AppendToBlock(std::move(edge)), 0u);
        s.run();
        const std::string out = s.out.str();
        EXPECT_TRUE(polylines(s.db).empty()) << out;
        EXPECT_NE(out.find(kRadiusProblem), std::string::npos) << out;
        EXPECT_EQ(problemCount(out), 1u) << out;
    }
    // Given to the island directly: no radius, a radius that is no number, a direction point
    // at E.
    const struct {
        double R;
        Vec3 D;
        const char* message;
    } direct[] = {
        {0, {100, 0, 0}, kRadiusProblem},
        {-5, {100, 0, 0}, kRadiusProblem},
        {std::nan(""), {100, 0, 0}, kRadiusProblem},
        {20, {20, 0, 0}, kDirectionProblem},
        {20, {20.0005, 0, 0}, kDirectionProblem},
    };
    for (const auto& c : direct)
        for (IslandShape shape : {IslandShape::Tapered, IslandShape::Parallel}) {
            SCOPED_TRACE(std::to_string(c.R) + " " + std::to_string(c.D.x));
            Session s("");
            Wyspa island;
            island.shape = shape;
            island.R = c.R;
            island.E.at = {20, 0, 0};
            island.D.at = c.D;
            island.draw();
            EXPECT_TRUE(polylines(s.db).empty());
            EXPECT_EQ(s.out.str(), c.message);
        }
}

TEST(IslandCommand, BendsBetweenParallelLinesAreRefused) {
    Wyspa island;
    IslandConstruction k(island);
    const Bend bend =
        k.bend({{0, 0, 0}, {10, 0, 0}}, {{0, 5, 0}, {10, 5, 0}}, 2, {5, 2, 0}, "the test bend");
    EXPECT_TRUE(k.failed());
    std::vector<Outline> outlines{Outline{{{bend.centre}, {bend.onFirst}}, false}};
    IslandDrawing drawing = k.finish(std::move(outlines));
    EXPECT_TRUE(drawing.outlines.empty());
    EXPECT_EQ(
        drawing.problem,
        "\nThe island cannot be drawn: the test bend does not exist: its lines are parallel.");
}

TEST(IslandCommand, QuietEndsLeaveTheDrawingAsItWas) {
    const struct {
        const char* name;
        std::string script;
        const char* printed;  // expected in the output, or null
    } cases[] = {
        {"slant without a colon", islandScript("A = 110\n"), nullptr},
        {"slant starting with the colon", islandScript("A = :10\n"), nullptr},
        // The line is made last, so the pick takes it rather than the circle.
        {"a line for the roundabout edge",
         "CIRCLE\n0,0\n20\nLINE\n0,-20\n10,-20\n\nW_Wyspy\npress OK\n0,-20\n", nullptr},
        {"nothing picked", "W_Wyspy\npress OK\n50,50\n", "\nError selecting the entity!"},
        {"direction cancelled", "CIRCLE\n0,0\n20\nW_Wyspy\npress OK\n0,-20\n*cancel*\n", nullptr},
        {"dialog closed", "CIRCLE\n0,0\n20\nW_Wyspy\npress Close\n", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session s(c.script);
        s.run();
        const std::string out = s.out.str();
        EXPECT_TRUE(polylines(s.db).empty()) << out;
        EXPECT_EQ(problemCount(out), 0u) << out;
        if (c.printed) {
            EXPECT_NE(out.find(c.printed), std::string::npos) << out;
        }
    }
}

TEST(IslandCommand, CornersOfNoRadiusAndOtherEdgeValuesDrawFiniteOutlines) {
    const std::string parallel = kParallelPresets;
    const struct {
        const char* name;
        std::string dialog;
        std::size_t count;
    } cases[] = {
        {"tapered, sharp corners", "R1 = 0\n", 4},
        {"parallel, sharp corners", parallel + "R1 = 0\n", 5},
        {"tapered, no roundings", "Rw = 0\nRu = 0\nRw1 = 0\nRu1 = 0\n", 4},
        {"parallel, no roundings", parallel + "Rw = 0\nRu = 0\nRw1 = 0\nRu1 = 0\n", 5},
        {"tapered, length up to the tip", "L = 20\n", 4},
        {"tapered, no length", "L = 0\n", 4},
        {"tapered, steep slant", "A = 1:2\nL = 1\nRw1 = 5\nRu1 = 5\n", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session s(islandScript(c.dialog));
        s.run();
        const std::vector<Drawn> drawn = polylines(savedAndRead(s.db));
        EXPECT_EQ(drawn.size(), c.count) << s.out.str();
        for (const Drawn& d : drawn)
            for (const LwVertex& v : d.vertices) {
                EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
                EXPECT_LT(std::abs(v.x), 1000);
                EXPECT_LT(std::abs(v.y), 1000);
                // A full turn would be a huge bulge; a sharp corner is none at all.
                EXPECT_LT(std::abs(v.bulge), 10);
            }
    }
}

}  // namespace
}  // namespace wendu
