// Scarp ticks: the command "Skarpa" of the command table in the headless host driven by script
// answers and read back from the saved drawing, and the walk on hostile edges and hosts.
#include "annotations/scarp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "annotations/scarp_dialog.h"
#include "core/command_table.h"
#include "drawing/drawing_services.h"
#include "host/database/database.h"
#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_writer.h"
#include "host/session/headless_host.h"
#include "tests/support/headless_session.h"

namespace wendu {
namespace {

constexpr double kEps = 1e-6;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A polyline vertex: position and the bulge of the segment that starts there.
struct V {
    double x, y, bulge = 0;
};

struct Tick {
    Point3 start, end;
    double length() const { return std::hypot(end.x - start.x, end.y - start.y, end.z - start.z); }
};

// A host whose curve answers can be spoiled, to show that the walk survives any answer.
class SpoiledHost : public host::HeadlessHost {
  public:
    using HeadlessHost::HeadlessHost;
    std::function<std::optional<double>(const Entity&, double, std::optional<double>)> dist;
    std::function<std::optional<double>(const Entity&, double, std::optional<double>)> param;
    std::function<std::optional<Point3>(std::optional<Point3>)> closest;

    std::optional<double> distAtParam(const Entity& e, double p) override {
        auto real = HeadlessHost::distAtParam(e, p);
        return dist ? dist(e, p, real) : real;
    }
    std::optional<double> paramAtDist(const Entity& e, double d) override {
        auto real = HeadlessHost::paramAtDist(e, d);
        return param ? param(e, d, real) : real;
    }
    std::optional<Point3> closestPointTo(const Entity& e, const Point3& p, bool extend) override {
        auto real = HeadlessHost::closestPointTo(e, p, extend);
        return closest ? closest(real) : real;
    }
};

class Scarp : public ::testing::Test, protected test_support::HeadlessSession<SpoiledHost> {
  public:
    ~Scarp() override { ForgetScarpMemory(); }

    // A new drawing; the edges are drawn by the caller, the script answers the command.
    void start(const std::string& script) {
        edges.clear();
        startSession(script, host::HostOptions{});
        ASSERT_TRUE(addCommands({"Skarpa"}));
    }

    ObjectId line(Point3 a, Point3 b) {
        auto l = std::make_unique<Line>();
        l->start = a, l->end = b;
        return edge(std::move(l));
    }
    ObjectId polyline(const std::vector<V>& vertices, bool closed = false) {
        auto p = std::make_unique<LwPolyline>();
        for (const V& v : vertices) {
            LwVertex lv;
            lv.x = v.x, lv.y = v.y, lv.bulge = v.bulge;
            p->vertices.push_back(lv);
        }
        p->closed = closed;
        return edge(std::move(p));
    }
    ObjectId circle(Point3 centre, double radius) {
        auto c = std::make_unique<Circle>();
        c->center = centre, c->radius = radius;
        return edge(std::move(c));
    }
    ObjectId edge(std::unique_ptr<Entity> e) {
        const ObjectId id = db->appendToModelSpace(std::move(e));
        edges.push_back(id);
        return id;
    }

    void run() { ASSERT_TRUE(host->runCommands()) << host->error() << out.str(); }

    // The ticks as saved and read again: every line that is not an edge.
    std::vector<Tick> ticks() {
        saved = std::make_unique<host::Database>();
        auto read = host::readDxf(host::writeDxf(*db), *saved);
        EXPECT_TRUE(read.ok) << read.error;
        std::vector<Tick> out;
        for (Handle h : saved->getAs<BlockRecord>(saved->modelSpace())->entities) {
            if (std::find(edges.begin(), edges.end(), h) != edges.end()) continue;
            if (auto* l = saved->getAs<Line>(h)) out.push_back({l->start, l->end});
        }
        return out;
    }
    std::vector<const Group*> groups() const {
        std::vector<const Group*> out;
        for (const auto& [handle, object] : saved->objects())
            if (auto* g = dynamic_cast<const Group*>(object.get())) out.push_back(g);
        return out;
    }

    // The record of a run whose edges are picked from the script (top, then bottom).
    ScarpRecord picked() {
        ScarpRecord r;
        r.longFactor = 1.0, r.shortFactor = 0.5;
        EXPECT_TRUE(r.top.pick("top") && r.top.hasCurve());
        EXPECT_TRUE(r.bottom.pick("bottom") && r.bottom.hasCurve());
        return r;
    }

    std::unique_ptr<host::Database> saved;
    std::vector<ObjectId> edges;
};

constexpr char kDefaults[] = "Skarpa\npress Draw\n";

// ---- the tick walk between two straight edges ------------------------------------------------

TEST_F(Scarp, StraightEdgesGetTicksEveryHalfWidthAlternatelyLongAndShort) {
    struct Case {
        const char* name;
        Point3 topFrom, topTo, bottomFrom, bottomTo;
        std::vector<double> xs;  // where the ticks start, in order of drawing
    };
    const Case cases[] = {
        {"parallel, same length",
         {0, 4, 0},
         {20, 4, 0},
         {0, 0, 0},
         {20, 0, 0},
         {0, 2, 4, 6, 8, 10, 12, 14, 16, 18}},
        {"bottom from 5 to 15 only",
         {0, 4, 0},
         {20, 4, 0},
         {5, 0, 0},
         {15, 0, 0},
         {5, 7, 9, 11, 13}},
        {"bottom drawn the other way",
         {0, 4, 0},
         {20, 4, 0},
         {20, 0, 0},
         {0, 0, 0},
         {0, 2, 4, 6, 8, 10, 12, 14, 16, 18}},
        {"top drawn the other way",
         {20, 4, 0},
         {0, 4, 0},
         {0, 0, 0},
         {20, 0, 0},
         {20, 18, 16, 14, 12, 10, 8, 6, 4, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(std::string(kDefaults) + "10,4\n10,0\n");
        line(c.topFrom, c.topTo);
        line(c.bottomFrom, c.bottomTo);
        run();
        const std::vector<Tick> t = ticks();
        ASSERT_EQ(t.size(), c.xs.size());
        for (std::size_t i = 0; i < t.size(); ++i) {
            EXPECT_NEAR(t[i].start.x, c.xs[i], kEps);
            EXPECT_NEAR(t[i].start.y, 4, kEps);
            EXPECT_NEAR(t[i].end.x, c.xs[i], kEps);  // perpendicular, towards the bottom edge
            EXPECT_NEAR(t[i].end.y, i % 2 == 0 ? 0 : 2, kEps) << "tick " << i;
        }
    }
}

TEST_F(Scarp, SpacingAndLengthsFollowTheWidthOfEachStretch) {
    // The top edge has a vertex at x = 10; the bottom edge widens from 4 to 8 there, and the
    // ticks of each stretch are spaced by half its mean width and reach the bottom edge.
    start(std::string(kDefaults) + "5,4\n5,0\n");
    polyline({{0, 4}, {10, 4}, {20, 4}});
    polyline({{0, 0}, {10, 0}, {10, -4}, {20, -4}});
    run();
    const std::vector<Tick> t = ticks();
    std::vector<double> xs;
    for (const Tick& k : t) xs.push_back(k.start.x);
    // [0, 10]: d = 4 and 4 (the corner (10, 0)) -> 2; [10, 20]: 4 and 8 -> 3.
    const std::vector<double> expected{0, 2, 4, 6, 8, 10, 13, 16, 19};
    ASSERT_EQ(xs.size(), expected.size());
    for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], expected[i], kEps);
    for (std::size_t i = 0; i < t.size(); ++i) {
        const double width = t[i].start.x < 10 + kEps ? 4 : 8;  // (10, 0) is nearest at 10
        EXPECT_NEAR(t[i].length(), i % 2 == 0 ? width : width / 2, kEps) << "tick " << i;
    }
}

TEST_F(Scarp, CrossingBottomEdgeIsAStationAndTheTicksShrinkTowardsIt) {
    // The bottom edge rises through the top edge at x = 10.
    start("5,4\n5,2\n");
    line({0, 4, 0}, {20, 4, 0});
    polyline({{0, 0}, {20, 8}});
    ScarpRecord r = picked();
    ASSERT_TRUE(BuildScarpStations(r));
    ASSERT_EQ(r.stations.count(), 3u);
    EXPECT_NEAR(*r.stations.at(1), 10, kEps);
    WalkScarp(r);
    const std::vector<Tick> t = ticks();
    ASSERT_GE(t.size(), 4u);
    std::vector<double> before, after;
    for (std::size_t i = 0; i < t.size(); ++i) {
        // Every tick lies on the perpendicular and reaches (long) or half reaches the bottom.
        const double x = t[i].start.x, width = std::fabs(4 - 0.4 * x) / std::sqrt(1.0);
        EXPECT_NEAR(t[i].end.x, x, kEps);
        EXPECT_GT(t[i].length(), 0);
        (x < 10 ? before : after).push_back(t[i].start.x);
        (void)width;
    }
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    // The stretch after the crossing starts there (no tick of no length) and its ticks lean
    // the other way, up to the bottom edge above the top edge.
    for (const Tick& k : t) {
        const double bottomY = 0.4 * k.start.x;
        const double reach = (k.end.y - k.start.y) / (bottomY - k.start.y);
        EXPECT_TRUE(std::fabs(reach - 1) < kEps || std::fabs(reach - 0.5) < kEps)
            << "at x = " << k.start.x;
    }
    // Near the crossing the ticks are shorter than further off.
    EXPECT_LT(std::fabs(4 - 0.4 * before.back()), std::fabs(4 - 0.4 * before.front()));
    EXPECT_GT(after.front(), 10);
}

// ---- dialog, memory and group -----------------------------------------------------------------

TEST_F(Scarp, GroupCheckBoxTiesTheTicksIntoOneAnonymousGroup) {
    for (const char* check : {"on", "off"}) {
        SCOPED_TRACE(check);
        start(std::string("Skarpa\nGroup elements = ") + check + "\npress Draw\n10,4\n10,0\n");
        line({0, 4, 0}, {20, 4, 0});
        line({0, 0, 0}, {20, 0, 0});
        run();
        const std::vector<Tick> t = ticks();
        ASSERT_EQ(t.size(), 10u);
        const std::vector<const Group*> g = groups();
        if (std::string(check) == "off") {
            EXPECT_TRUE(g.empty());
            continue;
        }
        ASSERT_EQ(g.size(), 1u);
        EXPECT_TRUE(g[0]->selectable);
        EXPECT_EQ(g[0]->entities.size(), 10u);
    }
}

TEST_F(Scarp, DialogValuesAreRememberedAcrossRunsAndBadValuesRefused) {
    // First run: 101 is refused on Draw (the dialog stays), then 80 / 30 without a group.
    // Second run: Close stores 60 but draws nothing. Third run: the dialog shows 60 / 30, off.
    const std::string script =
        "Skarpa\nLong lines [%] = 101\npress Draw\nLong lines [%] = 80\n"
        "Short lines [%] = 30\nGroup elements = off\npress Draw\n10,4\n10,0\n"
        "Skarpa\nLong lines [%] = 60\npress Close\n"
        "Skarpa\npress Draw\n11,4\n11,0\n";  // between the first ticks
    start(script);
    line({0, 4, 0}, {20, 4, 0});
    line({0, 0, 0}, {20, 0, 0});
    run();
    EXPECT_NE(out.str().find("Enter a whole number from 0 to 100"), std::string::npos);
    const std::vector<Tick> t = ticks();
    ASSERT_EQ(t.size(), 20u);
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_NEAR(t[i].length(), i % 2 == 0 ? 3.2 : 1.2, kEps) << "first run, tick " << i;
    for (std::size_t i = 10; i < 20; ++i)
        EXPECT_NEAR(t[i].length(), i % 2 == 0 ? 2.4 : 1.2, kEps) << "third run, tick " << i;
    EXPECT_TRUE(groups().empty());
    const ScarpMemory& m = RememberedScarpMemory();
    EXPECT_EQ(m.longPercent, 60);
    EXPECT_EQ(m.shortPercent, 30);
    EXPECT_EQ(m.group, 0);
}

TEST(ScarpDialog, PercentFieldsTakeWholeNumbersFromZeroToHundred) {
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    const Case cases[] = {{"0", 0},
                          {"100", 100},
                          {" 55 ", 55},
                          {"+7", 7},
                          {"101", std::nullopt},
                          {"-1", std::nullopt},
                          {"5.5", std::nullopt},
                          {"", std::nullopt},
                          {"abc", std::nullopt},
                          {"99999999999", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(Skarpy_dlg::percentOf(c.text), c.value) << c.text;
}

TEST_F(Scarp, CloseFailedPicksAndEdgesWithoutCommonStretchDrawNothing) {
    struct Case {
        const char* name;
        std::string script;
    };
    const Case cases[] = {
        {"Close", "Skarpa\npress Close\n"},
        {"nothing picked", "Skarpa\npress Draw\n50,50\n"},
        {"no common stretch", "Skarpa\npress Draw\n10,4\n40,0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.script);
        line({0, 4, 0}, {20, 4, 0});
        line({30, 0, 0}, {50, 0, 0});
        host->runCommands();
        EXPECT_TRUE(ticks().empty());
        EXPECT_TRUE(groups().empty());
    }
    start("Skarpa\npress Draw\n50,50\n");
    line({0, 4, 0}, {20, 4, 0});
    host->runCommands();
    EXPECT_NE(out.str().find("Error selecting the entity!"), std::string::npos);
}

// ---- hostile input ----------------------------------------------------------------------------

TEST_F(Scarp, HostileEdgesAndHostsFinishWithinTheWalksBound) {
    struct Case {
        const char* name;
        const char* topPick;
        const char* bottomPick;
        std::function<void(Scarp&)> draw;  // the top edge first
        std::function<void(SpoiledHost&)> spoil;
        std::size_t mostTicks = 200;  // more than any of these draws: the guard never stops
    };
    // Straight edges 4 apart; the top edge has vertices at x = 5 and 10 (stations 1 and 2).
    auto parallel = [](Scarp& t) {
        t.polyline({{0, 4}, {5, 4}, {10, 4}, {20, 4}});
        t.line({0, 0, 0}, {20, 0, 0});
    };
    auto inner = [](double p) { return p > 0.5 && p < 2.5; };
    const Case cases[] = {
        {"coincident edges",
         "2,4",
         "24,4",
         [](Scarp& t) {
             t.polyline({{0, 4}, {5, 4, 0.3}, {15, 4}, {20, 4}});
             t.polyline({{0, 4}, {5, 4, 0.3}, {15, 4}, {20, 4}, {25, 4}});
         },
         {}},
        {"edges meeting at consecutive stations",
         "10,4",
         "2,2",
         [](Scarp& t) {
             t.polyline({{0, 4}, {4, 4}, {6, 4}, {20, 4}});
             t.polyline({{0, 0}, {4, 4}, {6, 4}, {20, 0}});
         },
         {}},
        {"zero-length segments",
         "5,4",
         "5,0",
         [](Scarp& t) {
             t.polyline({{0, 4}, {5, 4}, {5, 4}, {5, 4}, {20, 4}});
             t.polyline({{0, 0}, {0, 0}, {20, 0}, {20, 0}});
         },
         {}},
        {"reversed, bulged",
         "10,4",
         "20,0",
         [](Scarp& t) {
             t.polyline({{20, 4, -0.2}, {10, 4, 0.2}, {0, 4}});
             t.polyline({{20, 0, 0.4}, {0, 0}});
         },
         {}},
        {"circles",
         "5,4",
         "5,0",
         [](Scarp& t) {
             t.circle({5, 14, 0}, 10);
             t.circle({5, 14, 0}, 14);
         },
         {}},
        {"polyline about a circle",
         "-10,4",
         "5,10",
         [](Scarp& t) {
             t.polyline({{-20, 4}, {5, 4, 1}, {5, 28}, {-20, 28}});
             t.circle({5, 16, 0}, 6);
         },
         {}},
        {"huge coordinates",
         "5600005,7500004",
         "5600005,7500000",
         [](Scarp& t) {
             t.line({5.6e6, 7.5e6 + 4, 0}, {5.6e6 + 20, 7.5e6 + 4, 0});
             t.line({5.6e6, 7.5e6, 0}, {5.6e6 + 20, 7.5e6, 0});
         },
         {}},
        {"a top edge of no length",
         "0,4",
         "5,0",
         [](Scarp& t) {
             t.line({0, 4, 0}, {0, 4, 0});
             t.line({0, 0, 0}, {20, 0, 0});
         },
         {}},
        {"a step that no longer moves the walk",
         "2000,4",
         "10000000000000500,3.999",
         [](Scarp& t) {
             t.line({0, 4, 0}, {1e17, 4, 0});
             t.line({1e16, 4 - 1e-3, 0}, {1e16 + 1e3, 4 - 1e-3, 0});
         },
         {}},
        {"distances that are not numbers", "3,4", "3,0", parallel,
         [&](SpoiledHost& h) {
             h.dist = [&](const Entity&, double p, std::optional<double> real) {
                 return inner(p) ? std::optional<double>(kNaN) : real;
             };
         }},
        {"no closest points: every distance -1", "3,4", "3,0", parallel,
         [](SpoiledHost& h) { h.closest = [](std::optional<Point3>) { return std::nullopt; }; }},
        {"the parameter at every distance is the start", "3,4", "3,0", parallel,
         [](SpoiledHost& h) {
             h.param = [](const Entity&, double, std::optional<double>) {
                 return std::optional<double>(0);
             };
         }},
        {"distances running backwards at the inner stations", "3,4", "3,0", parallel,
         [&](SpoiledHost& h) {
             h.dist = [&](const Entity&, double p, std::optional<double> real) {
                 return inner(p) && real ? std::optional<double>(*real - 100) : real;
             };
         }},
        {"distances running backwards", "3,4", "3,0", parallel,
         [](SpoiledHost& h) {
             h.dist = [](const Entity&, double p, std::optional<double>) {
                 return std::optional<double>(-p);
             };
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(std::string(c.topPick) + "\n" + c.bottomPick + "\n");
        c.draw(*this);
        if (c.spoil) c.spoil(*host);
        ScarpRecord r = picked();
        if (!BuildScarpStations(r)) continue;
        const ScarpWalk w = WalkScarp(r, c.mostTicks);
        EXPECT_FALSE(w.guardStopped);
        EXPECT_LE(w.passes, w.bound);
        // Finite ticks of some length, never two at one place (the walk never stood still).
        const std::vector<Tick> drawn = ticks();
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            const Tick& t = drawn[i];
            for (double v : {t.start.x, t.start.y, t.start.z, t.end.x, t.end.y, t.end.z})
                EXPECT_TRUE(std::isfinite(v));
            EXPECT_GT(t.length(), 0);
            for (std::size_t k = 0; k < i; ++k)
                EXPECT_FALSE(drawn[k].start.x == t.start.x && drawn[k].start.y == t.start.y)
                    << "two ticks at " << t.start.x << "," << t.start.y;
        }
    }
}

TEST_F(Scarp, HugeCoordinatesGiveTheSameTicksMoved) {
    auto draw = [this](double ox, double oy) {
        start(std::string(kDefaults) + std::to_string(ox + 5) + "," + std::to_string(oy + 4) +
              "\n" + std::to_string(ox + 5) + "," + std::to_string(oy) + "\n");
        polyline({{ox, oy + 4}, {ox + 10, oy + 4, 0.25}, {ox + 20, oy + 4}});
        polyline({{ox, oy}, {ox + 12, oy - 1}, {ox + 20, oy}});
        run();
        return ticks();
    };
    const std::vector<Tick> near = draw(0, 0), far = draw(5.6e6, 7.5e6);
    ASSERT_EQ(near.size(), far.size());
    ASSERT_GT(near.size(), 5u);
    for (std::size_t i = 0; i < near.size(); ++i) {
        EXPECT_NEAR(far[i].start.x - 5.6e6, near[i].start.x, 1e-6);
        EXPECT_NEAR(far[i].start.y - 7.5e6, near[i].start.y, 1e-6);
        EXPECT_NEAR(far[i].end.x - 5.6e6, near[i].end.x, 1e-6);
        EXPECT_NEAR(far[i].end.y - 7.5e6, near[i].end.y, 1e-6);
    }
}

TEST_F(Scarp, AStretchWhoseEndsAlmostTouchTheBottomGetsAtMostTwoThousandTicks) {
    // One stretch from x = 0 to 100, 0.0004 wide at both ends and 25 wide in the middle: half
    // the mean width of its ends would put a tick every 0.0002, half a million of them.
    start("50,0\n50,-25\n");
    line({0, 0, 0}, {100, 0, 0});
    polyline({{0, -0.0004, 0.5}, {100, -0.0004}});
    ScarpRecord r = picked();
    ASSERT_TRUE(BuildScarpStations(r));
    const ScarpWalk w = WalkScarp(r, 1000000);
    EXPECT_FALSE(w.guardStopped);
    EXPECT_GT(r.tickIds.size(), 1000u);
    EXPECT_LE(r.tickIds.size(), 2001u);
    // Spread over the whole stretch, and reaching the bottom edge in its middle.
    const std::vector<Tick> drawn = ticks();
    ASSERT_FALSE(drawn.empty());
    EXPECT_NEAR(drawn.front().start.x, 0, 1e-9);
    EXPECT_GT(drawn.back().start.x, 99.9);
    double longest = 0;
    for (const Tick& t : drawn) longest = std::max(longest, t.length());
    EXPECT_NEAR(longest, 25, 0.1);
}

TEST_F(Scarp, WalkStopsAtItsGuardOnASlopeFarLongerThanItIsWide) {
    // Width 0.001 over 1000: two million ticks; the guard stops the walk after 500.
    start("500,4\n500,3.999\n");
    line({0, 4, 0}, {1000, 4, 0});
    line({0, 3.999, 0}, {1000, 3.999, 0});
    ScarpRecord r = picked();
    ASSERT_TRUE(BuildScarpStations(r));
    const ScarpWalk w = WalkScarp(r, 500);
    EXPECT_TRUE(w.guardStopped);
    EXPECT_EQ(w.passes, w.bound);
    EXPECT_EQ(w.bound, r.stations.count() + 500);
    EXPECT_LE(r.tickIds.size(), w.passes);
    EXPECT_NE(out.str().find("the ticks stop here"), std::string::npos);
}

}  // namespace
}  // namespace wendu
