// The swept-path command: the menu row "Trajektoria" sends the macro "Przejezdnosci", driven
// by script answers in the headless host, and what it leaves in the drawing as saved and read
// again: its layers, its group, its polylines within a millimetre of the exact curves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>

#include "core/command_table.h"
#include "drawing/drawing_services.h"
#include "swept/clicked_path.h"
#include "swept/swept_dialog.h"
#include "swept/swept_drawing.h"
#include "swept/swept_macro.h"
#include "tests/support/ezdxf_check.h"
#include "tests/support/headless_session.h"

namespace wendu::swept {
namespace {

namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979323846;

const char kSemi[] = R"({"name": "Semi", "units": [
    {"wheelbase": 3.6, "front_overhang": 1.4, "rear_overhang": 0.8, "width": 2.55,
     "track": 2.05, "max_steer_deg": 40},
    {"hitch_offset": -0.5, "wheelbase": 7.75, "front_overhang": 1.6, "rear_overhang": 4.25,
     "width": 2.55, "track": 2.05}]})";
// A bus whose lock is too small for a radius of 12 m: sin(20 deg) * 12 = 4.1 < 5.9.
const char kStiffBus[] = R"({"name": "Stiff bus", "units": [
    {"wheelbase": 5.9, "front_overhang": 2.7, "rear_overhang": 3.4, "width": 2.55,
     "track": 2.1, "max_steer_deg": 20}]})";

Vehicle vehicleOf(const char* json) {
    std::string why;
    auto v = parseVehicle(json, why);
    EXPECT_TRUE(v) << why;
    return *v;
}

// 30 m straight, a quarter turn to the left of radius 12, 30 m straight.
const std::vector<LwVertex> kTurn = {
    {0, 0, 0, 0, 0}, {30, 0, 0, 0, std::tan(kPi / 8)}, {42, 12, 0, 0, 0}, {42, 42, 0, 0, 0}};

GuidePath turnPath() {
    return GuidePath({*pieceWithBulge({0, 0}, {30, 0}, 0),
                      *pieceWithBulge({30, 0}, {42, 12}, std::tan(kPi / 8)),
                      *pieceWithBulge({42, 12}, {42, 42}, 0)});
}

double distanceToPolyline(const std::vector<LwVertex>& v, bool closed, Vec2 p) {
    double best = 1e300;
    const std::size_t n = closed ? v.size() : v.size() - 1;
    for (std::size_t i = 0; i < n; ++i) {
        const LwVertex& a = v[i];
        const LwVertex& b = v[(i + 1) % v.size()];
        best = std::min(best, distanceToBulgeSegment({a.x, a.y}, {b.x, b.y}, a.bulge, p));
    }
    return best;
}

class SweptCommand : protected test_support::HeadlessSession<>, public ::testing::Test {
  protected:
    SweptCommand() : HeadlessSession("wendu_swept_") {
        fs::create_directories(dir / "Vehicles");
        std::ofstream(dir / "Vehicles" / "semi.json") << kSemi;
        std::ofstream(dir / "Vehicles" / "stiff_bus.json") << kStiffBus;
        RememberedSweptChoice() = SweptChoice{};
    }

    // Runs the script in a new drawing holding the turn as a polyline and `prepare`'s
    // entities, with the macro rows and the native macros registered.
    bool run(const std::string& script, const std::function<void()>& prepare = {}) {
        host::HostOptions options;
        options.installDir = dir.string();
        startSession(script, options);
        auto path = std::make_unique<LwPolyline>();
        path->vertices = kTurn;
        AppendToBlock(std::move(path));
        if (prepare) prepare();
        for (const CommandRow& row : CommandTable())
            if (row.macro)
                host->addCommand(kCommandGroup, row.globalName, row.localName, kCommandFlags,
                                 HandlerOf(row));
        for (const MacroRow& macro : NativeMacroTable()) host->registerMacro(macro.name, macro.run);
        return host->runCommands();
    }

    std::map<std::string, std::vector<const LwPolyline*>> byLayer(
        const test_support::SavedDrawing& s) {
        std::map<std::string, std::vector<const LwPolyline*>> out;
        for (const LwPolyline* p : s.all<LwPolyline>()) out[p->layer].push_back(p);
        return out;
    }
};

TEST_F(SweptCommand, DrawsEveryKindOnItsLayerAsOneGroupAndPrintsTheReport) {
    ASSERT_TRUE(
        run("Trajektoria\nVehicle = Semi\nOutline every [m] = 10\npress Draw\n"
            "\n30,0\n\n"))
        << host->error() << "\n"
        << out.str();
    // The report is the run's own.
    std::string why;
    SweptSettings settings;
    settings.stationSpacing = 10;
    auto expected = runSweptPath(vehicleOf(kSemi), turnPath(), settings, why);
    ASSERT_TRUE(expected) << why;
    char text[64];
    std::snprintf(text, sizeof text, "largest off-tracking %.3f m",
                  expected->report.maxOfftracking);
    EXPECT_NE(out.str().find(text), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("The steering lock is not exceeded."), std::string::npos);
    EXPECT_GT(expected->report.maxOfftracking, 1.0);  // a semi-trailer cuts a 12 m turn deeply

    const auto s = test_support::savedCopy(*db);
    auto layers = byLayer(s);
    EXPECT_EQ(layers[kPathLayer].size(), 1u);
    EXPECT_EQ(layers[kWheelLayer].size(), 6u);  // steered axle, tractor and trailer axles
    EXPECT_EQ(layers[kBodyLayer].size(), expected->bodies.size());
    EXPECT_GE(layers[kBodyLayer].size(), 2u * 11);  // 2 units, every 10 m of 102.8 m and more
    ASSERT_EQ(layers[kEnvelopeLayer].size(), 1u);
    ASSERT_EQ(layers[kClearanceLayer].size(), 1u);  // 0.3 m by default
    EXPECT_TRUE(layers[kEnvelopeLayer][0]->closed);
    EXPECT_TRUE(layers[kClearanceLayer][0]->closed);
    EXPECT_TRUE(layers[kLockLayer].empty());
    for (const char* layer : {kPathLayer, kWheelLayer, kBodyLayer, kEnvelopeLayer, kClearanceLayer,
                              kLockLayer, kKerbLayer})
        EXPECT_TRUE(s.db.findRecord(host::TableId::Layer, layer)) << layer;
    // One anonymous group holds everything drawn, and nothing else.
    std::size_t drawn = 0;
    for (const auto& [layer, list] : layers)
        if (layer.rfind("W_Trajektoria_", 0) == 0) drawn += list.size();
    ASSERT_EQ(s.groups().size(), 1u);
    EXPECT_EQ(s.groups()[0]->entities.size(), drawn);
    // The clearance envelope stands 0.3 m outside the envelope everywhere.
    const LwPolyline* envelope = layers[kEnvelopeLayer][0];
    for (const LwVertex& v : layers[kClearanceLayer][0]->vertices)
        EXPECT_NEAR(distanceToPolyline(envelope->vertices, true, {v.x, v.y}), 0.3, 0.01);
}

TEST_F(SweptCommand, TracksAndThePathLieWithinAMillimetreOfTheExactCurves) {
    const Vehicle semi = vehicleOf(kSemi);
    std::string why;
    auto run = runSweptPath(semi, turnPath(), SweptSettings{}, why);
    ASSERT_TRUE(run) << why;
    // A drive ten times finer gives points of the same exact curves between the drawn samples.
    DriveOptions fine;
    fine.sampleStep = 0.01;
    const std::vector<WheelTrack> exact = wheelTracks(semi, drive(semi, turnPath(), fine));
    ASSERT_EQ(exact.size(), run->wheels.size());
    for (std::size_t t = 0; t < exact.size(); ++t) {
        std::vector<LwVertex> drawn;
        for (const BulgeVertex& b : run->wheels[t].vertices)
            drawn.push_back({b.point.x, b.point.y, 0, 0, b.bulge});
        double worst = 0;
        for (Vec2 p : exact[t].points) worst = std::max(worst, distanceToPolyline(drawn, false, p));
        EXPECT_LE(worst, 0.001) << "track " << t;
        // Arcs, not a chord every sample.
        EXPECT_LT(drawn.size(), exact[t].points.size() / 40) << "track " << t;
    }
    std::vector<LwVertex> path;
    for (const BulgeVertex& b : run->path) path.push_back({b.point.x, b.point.y, 0, 0, b.bulge});
    const GuidePath guide = turnPath();
    for (double s = 0; s <= guide.length(); s += 0.25)
        EXPECT_LE(distanceToPolyline(path, false, guide.pointAt(s)), 1e-9) << s;
}

TEST_F(SweptCommand, MarksWhereTheLockIsExceededAndWhereTheEnvelopeCrossesAKerb) {
    // A kerb line across the straight after the turn.
    auto kerb = [] { CreateLine({38, 30, 0}, {46, 30, 0}); };
    ASSERT_TRUE(
        run("Trajektoria\nVehicle = Stiff bus\nClearance [m] = 0\npress Draw\n\n30,0\n"
            "46,30\n\n",
            kerb))
        << host->error() << "\n"
        << out.str();
    // The steering angle grows from nothing at the start of the arc (the bus is straight
    // there) and passes the lock a few metres in; the mark stands where it does, on the path.
    std::string why;
    SweptSettings settings;
    settings.clearance = 0;
    auto expected = runSweptPath(vehicleOf(kStiffBus), turnPath(), settings, why);
    ASSERT_TRUE(expected) << why;
    ASSERT_EQ(expected->report.lockExceeded.size(), 1u);
    const double at = expected->report.lockExceeded[0];
    EXPECT_GT(at, 30);
    EXPECT_LT(at, 30 + 12 * kPi / 2);
    char text[80];
    std::snprintf(text, sizeof text, "Steering lock exceeded at %.2f m along the path.", at);
    EXPECT_NE(out.str().find(text), std::string::npos) << out.str();
    const auto s = test_support::savedCopy(*db);
    auto layers = byLayer(s);
    ASSERT_EQ(layers[kLockLayer].size(), 1u);
    const LwPolyline* mark = layers[kLockLayer][0];
    const Vec2 place = turnPath().pointAt(at);
    EXPECT_NEAR((mark->vertices[0].x + mark->vertices[1].x) / 2, place.x, 1e-6);
    EXPECT_NEAR((mark->vertices[0].y + mark->vertices[1].y) / 2, place.y, 1e-6);
    EXPECT_TRUE(layers[kClearanceLayer].empty());
    // The band of the bus crosses the kerb line twice, once on each side.
    ASSERT_EQ(layers[kKerbLayer].size(), 2u);
    for (const LwPolyline* m : layers[kKerbLayer])
        EXPECT_NEAR((m->vertices[0].y + m->vertices[1].y) / 2, 30, 1e-6);
    EXPECT_NE(out.str().find("The envelope crosses a kerb at"), std::string::npos);
    EXPECT_EQ(s.groups()[0]->entities.size(),
              s.all<LwPolyline>().size() - 1);  // all but the path picked
}

TEST_F(SweptCommand, StoppingAtFullLockEndsTheRunWhereTheLockIsFirstExceeded) {
    ASSERT_TRUE(
        run("Trajektoria\nVehicle = Stiff bus\nStop at full lock = on\npress Draw\n\n"
            "30,0\n\n"))
        << host->error() << "\n"
        << out.str();
    std::string why;
    SweptSettings settings;
    settings.stopAtLock = true;
    auto expected = runSweptPath(vehicleOf(kStiffBus), turnPath(), settings, why);
    ASSERT_TRUE(expected) << why;
    ASSERT_TRUE(expected->drive.stoppedAtLock);
    ASSERT_EQ(expected->report.lockExceeded.size(), 1u);
    EXPECT_NEAR(expected->drive.poses.back().s, expected->report.lockExceeded[0], 0.11);
    char text[64];
    std::snprintf(text, sizeof text, "The run stops at %.2f m (full lock).",
                  expected->drive.poses.back().s);
    EXPECT_NE(out.str().find(text), std::string::npos) << out.str();
    // The envelope still closes round what was swept up to there.
    const auto s = test_support::savedCopy(*db);
    auto layers = byLayer(s);
    ASSERT_EQ(layers[kEnvelopeLayer].size(), 1u);
    EXPECT_TRUE(layers[kEnvelopeLayer][0]->closed);
    // The next run's dialog opens with the choice made: the lock option stays on.
    ASSERT_TRUE(run("Trajektoria\npress Close\n"));
    EXPECT_NE(out.str().find("\"Stop at full lock\" = on"), std::string::npos) << out.str();
}

TEST_F(SweptCommand, RefusedFieldsKeepTheDialogOpenAndCancelDrawsNothing) {
    struct Case {
        const char* script;
        const char* printed;
    };
    const Case cases[] = {
        {"Trajektoria\nClearance [m] = -1\npress Draw\n*cancel*\n", "from 0 to 10 m"},
        {"Trajektoria\nOutline every [m] = ten\npress Draw\n*cancel*\n", "in metres"},
        {"Trajektoria\nOwn vehicle file = nowhere.json\npress Draw\n*cancel*\n", "cannot be read"},
        {"Trajektoria\npress Close\n", "--- Trajektoria ---"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(run(c.script)) << c.script << host->error();
        EXPECT_NE(out.str().find(c.printed), std::string::npos) << c.script << out.str();
        EXPECT_EQ(test_support::savedCopy(*db).all<LwPolyline>().size(), 1u) << c.script;
    }
}

TEST_F(SweptCommand, APathThatIsNoLineArcOrPolylineIsRefused) {
    auto circle = [] {
        auto c = std::make_unique<Circle>();
        c->center = {100, 100, 0};
        c->radius = 10;
        AppendToBlock(std::move(c));
    };
    ASSERT_TRUE(run("Trajektoria\npress Draw\n\n110,100\n", circle)) << host->error();
    EXPECT_NE(out.str().find("The path cannot be used"), std::string::npos) << out.str();
    EXPECT_EQ(test_support::savedCopy(*db).all<LwPolyline>().size(), 1u);
}

TEST_F(SweptCommand, AUsersOwnVehicleFileDrivesReversingAndTheDrawingReadsInEzdxf) {
    std::ofstream(dir / "mine.json") << kSemi;
    ASSERT_TRUE(run("Trajektoria\nOwn vehicle file = " + (dir / "mine.json").string() +
                    "\nDirection = Reverse\npress Draw\nObject\n30,0\n\n"))
        << host->error() << "\n"
        << out.str();
    EXPECT_NE(out.str().find("Semi, reversing: largest off-tracking"), std::string::npos)
        << out.str();
    const fs::path file = dir / "swept.dxf";
    ASSERT_TRUE(host::writeDxfFile(*db, file.string()).ok);
    const auto reader = test_support::readWithEzdxf(
        file,
        "env = [e for e in d.modelspace().query('LWPOLYLINE') "
        "if e.dxf.layer == 'W_Trajektoria_Obwiednia']\n"
        "print('envelopes', len(env), 'closed', all(e.closed for e in env))\n");
    if (reader.status == 77 || reader.status == -1) GTEST_SKIP() << "ezdxf is not installed";
    EXPECT_NE(reader.output.find("audit 0"), std::string::npos) << reader.output;
    EXPECT_NE(reader.output.find("envelopes 1 closed True"), std::string::npos) << reader.output;
}

TEST_F(SweptCommand, APathClickedWithArcsDrivesAsTheSamePolylineDoes) {
    // The turn clicked: a straight, a tangent arc to (42,12), a straight; an unreachable arc
    // end (straight behind) is refused and asked again.
    ASSERT_TRUE(
        run("Trajektoria\nVehicle = Semi\npress Draw\nPoints\n0,0\n30,0\nArc\n42,12\n"
            "Arc\n42,0\nLine\n42,42\n\n\n"))
        << host->error() << "\n"
        << out.str();
    EXPECT_NE(out.str().find("No arc from the path's end reaches that point."), std::string::npos)
        << out.str();
    std::string why;
    auto expected = runSweptPath(vehicleOf(kSemi), turnPath(), SweptSettings{}, why);
    ASSERT_TRUE(expected) << why;
    char text[64];
    std::snprintf(text, sizeof text, "largest off-tracking %.3f m",
                  expected->report.maxOfftracking);
    EXPECT_NE(out.str().find(text), std::string::npos) << out.str();
    const auto s = test_support::savedCopy(*db);
    auto layers = byLayer(s);
    ASSERT_EQ(layers[kPathLayer].size(), 1u);
    const auto& drawn = layers[kPathLayer][0]->vertices;
    ASSERT_EQ(drawn.size(), kTurn.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_NEAR(drawn[i].x, kTurn[i].x, 1e-9) << i;
        EXPECT_NEAR(drawn[i].y, kTurn[i].y, 1e-9) << i;
        EXPECT_NEAR(drawn[i].bulge, kTurn[i].bulge, 1e-9) << i;
    }
}

TEST(SweptClickedPath, ATangentArcTurnsByTwiceTheChordsAngleFromTheTangent) {
    struct Case {
        Vec2 b;
        double heading;
        std::optional<double> bulge;
    };
    const Case cases[] = {
        {{12, 12}, 0, std::tan(kPi / 8)},    // a quarter turn to the left
        {{12, -12}, 0, -std::tan(kPi / 8)},  // to the right
        {{0, 24}, 0, 1.0},                   // a half turn
        {{10, 0}, 0, 0.0},                   // straight on
        {{0, 12}, kPi / 2, 0.0},             // straight on, heading north
        {{-10, 0}, 0, std::nullopt},         // behind: no arc gets there
        {{0, 0}, 0, std::nullopt},           // no chord
    };
    for (const Case& c : cases) {
        auto b = tangentArcBulge({0, 0}, c.heading, c.b);
        ASSERT_EQ(b.has_value(), c.bulge.has_value()) << c.b.x << "," << c.b.y;
        if (b) {
            EXPECT_NEAR(*b, *c.bulge, 1e-12) << c.b.x << "," << c.b.y;
        }
    }
}

}  // namespace
}  // namespace wendu::swept
