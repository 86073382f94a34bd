// The desktop canvas's parts without a window: the view mapping, the host's spatial index as
// the canvas's picks, windows, snaps and culling see it through edits, object snaps and ortho,
// and the pan picture.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <sstream>

#include "desktop/view/object_snaps.h"
#include "desktop/view/scene_index.h"
#include "desktop/view/view_picture.h"
#include "host/session/headless_host.h"

namespace wendu::desktop {
namespace {

using host::Box;
using host::Database;

Handle addLine(Database& db, Vec3 a, Vec3 b, const std::string& layer = "0") {
    auto l = std::make_unique<Line>();
    l->start = a, l->end = b, l->layer = layer;
    return db.appendToModelSpace(std::move(l));
}

Box box(double x0, double y0, double x1, double y1) {
    Box b;
    b.add({x0, y0, 0});
    b.add({x1, y1, 0});
    return b;
}

// The answers a command reads, given just before it runs.
struct Answers : host::LineSource {
    std::deque<std::string> lines;
    std::optional<std::string> next(const std::string&) override {
        if (lines.empty()) return std::nullopt;
        std::string line = lines.front();
        lines.pop_front();
        return line;
    }
    std::string where() const override { return "test"; }
    bool interactive() const override { return false; }
};

// A drawing with the host the canvas asks, as in the window.
struct Drawing {
    Drawing() { host::setHost(&host); }
    ~Drawing() { host::setHost(nullptr); }
    // Runs one of the host's commands with its answers, as typed at the command line.
    void run(const std::string& command, std::deque<std::string> lines) {
        answers.lines = std::move(lines);
        EXPECT_TRUE(host.runCommand(command)) << command;
        EXPECT_TRUE(answers.lines.empty()) << command << " left answers unread";
        EXPECT_FALSE(host.failed()) << host.error();
    }
    Database db = Database::makeNew();
    Answers answers;
    std::ostringstream out;
    host::HeadlessHost host{db, answers, out, {}};
};

TEST(ViewTransform, ZoomKeepsThePointUnderTheCursorAndFitShowsTheBoxWhole) {
    ViewTransform v;
    v.width = 800, v.height = 600;
    v.fit(box(0, 0, 100, 50), 0);
    ScreenPoint lo = v.toScreen({0, 0, 0}), hi = v.toScreen({100, 50, 0});
    EXPECT_NEAR(lo.x, 0, 1e-9);
    EXPECT_NEAR(hi.x, 800, 1e-9);
    EXPECT_GT(lo.y, hi.y);  // world y up, screen y down
    Vec3 under = v.toWorld(123, 456);
    v.zoomAbout(123, 456, 3.7);
    Vec3 after = v.toWorld(123, 456);
    EXPECT_NEAR(after.x, under.x, 1e-9);
    EXPECT_NEAR(after.y, under.y, 1e-9);
}

TEST(SceneIndex, PickTakesTheNearestVisibleEntityAndTheLaterOfEqualOnes) {
    Drawing d;
    auto off = std::make_unique<Layer>();
    off->name = "Hidden";
    off->color = -7;
    d.db.addRecord(host::TableId::Layer, std::move(off));
    Handle first = addLine(d.db, {0, 0, 0}, {10, 0, 0});
    Handle twin = addLine(d.db, {0, 0, 0}, {10, 0, 0});
    Handle above = addLine(d.db, {0, 1, 0}, {10, 1, 0});
    addLine(d.db, {0, 0.4, 0}, {10, 0.4, 0}, "Hidden");
    SceneIndex scene(d.host);
    struct Case {
        Vec3 at;
        double radius;
        Handle expected;
    } cases[] = {
        {{5, 0.1, 0}, 0.5, twin},   // two equal lines: the one drawn last
        {{5, 0.8, 0}, 0.5, above},  // the nearer one, past the line on a layer that is off
        {{5, 0.5, 0}, 0.2, 0},      // nothing within the pick box
        {{12, 0, 0}, 0.5, 0},       // beyond the ends
    };
    for (const Case& c : cases) EXPECT_EQ(scene.entityAt(c.at, c.radius), c.expected);
    EXPECT_NE(first, twin);
}

TEST(SceneIndex, WindowTakesWhatLiesInsideCrossingWhatItTouches) {
    Drawing d;
    Handle inside = addLine(d.db, {1, 1, 0}, {2, 2, 0});
    Handle across = addLine(d.db, {1, 1, 0}, {20, 1, 0});
    addLine(d.db, {30, 30, 0}, {40, 40, 0});
    SceneIndex scene(d.host);
    EXPECT_EQ(scene.inWindow(box(0, 0, 5, 5), false), std::vector<Handle>{inside});
    EXPECT_EQ(scene.inWindow(box(0, 0, 5, 5), true), (std::vector<Handle>{inside, across}));
}

TEST(SceneIndex, SyncFollowsAddedMovedAndErasedEntities) {
    Drawing d;
    Handle a = addLine(d.db, {0, 0, 0}, {1, 0, 0});
    SceneIndex scene(d.host);
    // Added: drawn on top, nothing redrawn.
    Handle b = addLine(d.db, {100, 100, 0}, {101, 100, 0});
    auto added = scene.sync({});
    EXPECT_EQ(added.added, std::vector<Handle>{b});
    EXPECT_FALSE(added.redraw);
    // Made and then changed by the same command: still drawn on top alone.
    Handle c = addLine(d.db, {200, 200, 0}, {201, 200, 0});
    d.host.openObject(c, OpenMode::Write);
    d.host.closeObject(c);
    auto madeAndChanged = scene.sync({c});
    EXPECT_EQ(madeAndChanged.added, std::vector<Handle>{c});
    EXPECT_FALSE(madeAndChanged.redraw);
    EXPECT_EQ(scene.entityAt({100.5, 100, 0}, 0.1), b);
    // Moved while open for writing, as the plug-in moves it: found where it is now, not where
    // it was.
    auto* line = static_cast<Line*>(d.host.openObject(a, OpenMode::Write));
    ASSERT_NE(line, nullptr);
    line->start = {50, 50, 0};
    line->end = {51, 50, 0};
    d.host.closeObject(a);
    auto moved = scene.sync({a});
    EXPECT_TRUE(moved.redraw);
    EXPECT_EQ(scene.entityAt({0.5, 0, 0}, 0.1), 0u);
    EXPECT_EQ(scene.entityAt({50.5, 50, 0}, 0.1), a);
    // Erased: gone from picks and windows.
    d.db.erase(b);
    EXPECT_TRUE(scene.sync({b}).redraw);
    EXPECT_EQ(scene.entityAt({100.5, 100, 0}, 0.1), 0u);
    EXPECT_EQ(scene.size(), 2u);  // the moved line and the one made and changed
}

TEST(SceneIndex, AHugeEntityAmongManyTinyOnesIsFoundEverywhereItPasses) {
    // A survey base map: a boundary around the whole site and a crowd of short lines inside.
    Drawing d;
    auto boundary = std::make_unique<LwPolyline>();
    boundary->vertices = {
        {0, 0, 0, 0, 0}, {1000, 0, 0, 0, 0}, {1000, 1000, 0, 0, 0}, {0, 1000, 0, 0, 0}};
    boundary->closed = true;
    Handle huge = d.db.appendToModelSpace(std::move(boundary));
    Handle tiny = 0;
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 100; ++j)
            tiny = addLine(d.db, {5 + i * 9.9, 5 + j * 9.9, 0}, {5.5 + i * 9.9, 5 + j * 9.9, 0});
    SceneIndex scene(d.host);
    struct Case {
        Vec3 at;
        Handle expected;
    } cases[] = {
        {{500, 0.05, 0}, huge},                     // on the boundary, far from its corners
        {{999.95, 731, 0}, huge},                   // its far side
        {{5.3 + 99 * 9.9, 5 + 99 * 9.9, 0}, tiny},  // the last of the crowd, near the corner
        {{503, 503, 0}, 0},                         // between the short lines: nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(scene.entityAt(c.at, 0.1), c.expected) << c.at.x << "," << c.at.y;
    // Culling a view in the middle keeps the boundary, whose box covers it.
    auto shown = scene.inBox(box(480, 480, 490, 490));
    EXPECT_EQ(shown.front(), huge);
    EXPECT_EQ(shown.size(), 2u);  // and the one short line there
    EXPECT_EQ(scene.inBox(box(-1e9, -1e9, 1e9, 1e9)).size(), 10001u);
    Box all = scene.extents();
    EXPECT_EQ(all.min.x, 0);
    EXPECT_EQ(all.max.y, 1000);
}

TEST(SceneIndex, PicksSeeWhatUndoRedoEraseAndScaleChanged) {
    Drawing d;
    Handle line = addLine(d.db, {0, 0, 0}, {10, 0, 0});
    Handle far = addLine(d.db, {100, 100, 0}, {110, 100, 0});
    SceneIndex scene(d.host);
    ASSERT_EQ(scene.entityAt({5, 0, 0}, 0.1), line);  // the index is built
    d.run("ERASE", {"5,0", ""});
    EXPECT_EQ(scene.entityAt({5, 0, 0}, 0.1), 0u);
    d.run("U", {});
    EXPECT_EQ(scene.entityAt({5, 0, 0}, 0.1), line) << "undo brings the erased line back";
    d.run("REDO", {});
    EXPECT_EQ(scene.entityAt({5, 0, 0}, 0.1), 0u);
    d.run("U", {});
    // Scaled to twice its length: found on its new half, and the extents follow.
    d.run("SCALE", {"window -1,-1 11,1", "", "0,0", "2"});
    EXPECT_EQ(scene.entityAt({15, 0, 0}, 0.1), line);
    EXPECT_EQ(scene.inBox(box(14, -1, 16, 1)), std::vector<Handle>{line});
    d.run("ERASE", {"105,100", ""});
    EXPECT_EQ(scene.extents().max.x, 20) << "the erased far line no longer counts";
    EXPECT_NE(far, line);
}

TEST(SceneIndex, AReferenceFollowsItsBlockDefinition) {
    Drawing d;
    d.db.addBlock("Post");
    auto first = std::make_unique<Line>();
    first->start = {0, 0, 0}, first->end = {1, 0, 0};
    d.db.appendEntity(d.db.block("Post")->handle, std::move(first));
    auto insert = std::make_unique<Insert>();
    insert->block = "Post";
    insert->position = {10, 10, 0};
    Handle reference = d.db.appendToModelSpace(std::move(insert));
    SceneIndex scene(d.host);
    EXPECT_EQ(scene.entityAt({10.5, 10, 0}, 0.1), reference);
    EXPECT_EQ(scene.entityAt({10, 25, 0}, 0.1), 0u);
    // The plug-in redraws the block taller: the reference is picked and drawn there too.
    auto second = std::make_unique<Line>();
    second->start = {0, 0, 0}, second->end = {0, 20, 0};
    Handle added = d.host.appendEntity(d.db.block("Post")->handle, std::move(second));
    EXPECT_TRUE(scene.sync({added}).redraw);
    EXPECT_EQ(scene.entityAt({10, 25, 0}, 0.1), reference);
    EXPECT_EQ(scene.inBox(box(9, 25, 11, 29)), std::vector<Handle>{reference});
}

class Snaps : public ::testing::Test {
  protected:
    void build() { scene_ = std::make_unique<SceneIndex>(d_.host); }
    std::optional<Snap> at(Vec3 cursor, int modes, std::optional<Vec3> base = {}) {
        return findSnap(*scene_, d_.db, d_.host, cursor, 1.0, modes, base);
    }
    Drawing d_;
    std::unique_ptr<SceneIndex> scene_;
};

TEST_F(Snaps, EachKindFindsItsPointOfTheGeometry) {
    addLine(d_.db, {0, 0, 0}, {10, 0, 0});
    addLine(d_.db, {5, -5, 0}, {5, 5, 0});
    addLine(d_.db, {0, 20, 0}, {10, 20, 0});
    auto arc = std::make_unique<Arc>();
    arc->center = {30, 0, 0}, arc->radius = 4, arc->startAngle = 0, arc->endAngle = 90;
    d_.db.appendToModelSpace(std::move(arc));
    auto pline = std::make_unique<LwPolyline>();
    pline->vertices = {{50, 0, 0, 0, 1}, {54, 0, 0, 0, 0}};  // a half circle below the chord
    d_.db.appendToModelSpace(std::move(pline));
    auto insert = std::make_unique<Insert>();
    insert->block = "*Model_Space";
    insert->position = {70, 3, 0};
    d_.db.appendToModelSpace(std::move(insert));
    build();
    struct Case {
        Vec3 cursor;
        int modes;
        SnapMode mode;
        Vec3 point;
    } cases[] = {
        {{0.3, 0.2, 0}, kSnapAll, kSnapEnd, {0, 0, 0}},
        {{5.3, 20.3, 0}, kSnapMiddle, kSnapMiddle, {5, 20, 0}},
        {{5.3, 0.4, 0}, kSnapIntersection, kSnapIntersection, {5, 0, 0}},
        {{30.5, 0.5, 0}, kSnapCentre, kSnapCentre, {30, 0, 0}},
        {{30.2, 3.8, 0}, kSnapQuadrant, kSnapQuadrant, {30, 4, 0}},
        {{32.7, 2.6, 0},
         kSnapMiddle,
         kSnapMiddle,
         {30 + 4 * std::sqrt(0.5), 4 * std::sqrt(0.5), 0}},
        {{52.2, -1.7, 0}, kSnapMiddle, kSnapMiddle, {52, -2, 0}},  // the middle of the bulge
        {{52.3, 0.3, 0}, kSnapCentre, kSnapCentre, {52, 0, 0}},
        {{70.2, 3.3, 0}, kSnapInsertion, kSnapInsertion, {70, 3, 0}},
        {{7.4, 0.6, 0}, kSnapNearest, kSnapNearest, {7.4, 0, 0}},
    };
    for (const Case& c : cases) {
        auto s = at(c.cursor, c.modes);
        ASSERT_TRUE(s) << snapName(c.mode) << " at " << c.cursor.x << "," << c.cursor.y;
        EXPECT_EQ(s->mode, c.mode);
        EXPECT_NEAR(s->point.x, c.point.x, 1e-9) << snapName(c.mode);
        EXPECT_NEAR(s->point.y, c.point.y, 1e-9) << snapName(c.mode);
    }
}

TEST_F(Snaps, NearestGivesWayToOtherSnapsAndPerpendicularNeedsABase) {
    addLine(d_.db, {0, 0, 0}, {10, 0, 0});
    build();
    // Near the end, the end wins over the nearest point even though that is nearer.
    auto s = at({0.6, 0.1, 0}, kSnapEnd | kSnapNearest);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->mode, kSnapEnd);
    // The foot of the perpendicular from the base point.
    auto foot = at({4.3, 0.5, 0}, kSnapPerpendicular, Vec3{4, 7, 0});
    ASSERT_TRUE(foot);
    EXPECT_NEAR(foot->point.x, 4, 1e-9);
    EXPECT_NEAR(foot->point.y, 0, 1e-9);
    EXPECT_FALSE(at({4.3, 0.5, 0}, kSnapPerpendicular));
    EXPECT_FALSE(at({4.3, 0.5, 0}, 0));         // snaps off
    EXPECT_FALSE(at({4.3, 3.0, 0}, kSnapAll));  // nothing within the aperture
}

TEST_F(Snaps, TheNearestOfACrowdAreLookedAtAndHiddenEntitiesNever) {
    auto off = std::make_unique<Layer>();
    off->name = "Hidden";
    off->color = -7;
    d_.db.addRecord(host::TableId::Layer, std::move(off));
    // An end under the cursor, drawn first; then a crowd of long lines whose boxes all take in
    // the cursor but which pass far off; and an end nearer still on a layer that is off.
    Handle under = addLine(d_.db, {0, 0, 0}, {-5, -5, 0});
    for (int i = 0; i < 100; ++i) addLine(d_.db, {-1, 60.0 + i, 0}, {60.0 + i, -1, 0});
    addLine(d_.db, {0.1, 0.1, 0}, {0.1, -5, 0}, "Hidden");
    build();
    auto s = at({0.2, 0.2, 0}, kSnapEnd);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->entity, under);
    EXPECT_EQ(s->point, (Vec3{0, 0, 0}));
}

// A block drawn away from its base point (or drawing nothing) has its insertion point far
// from its outline's box: the snap is still found there, for references indexed with the
// drawing and for ones added after it.
TEST_F(Snaps, AReferenceDrawnAwayFromItsBasePointSnapsAtItsInsertionPoint) {
    d_.db.addBlock("Far");
    auto far = std::make_unique<Line>();
    far->start = {100, 0, 0}, far->end = {101, 0, 0};
    d_.db.appendEntity(d_.db.block("Far")->handle, std::move(far));
    d_.db.addBlock("Empty");
    auto reference = [&](const char* block, Vec3 at) {
        auto insert = std::make_unique<Insert>();
        insert->block = block;
        insert->position = at;
        return insert;
    };
    Handle indexed = d_.db.appendToModelSpace(reference("Far", {0, 0, 0}));
    Handle empty = d_.db.appendToModelSpace(reference("Empty", {20, 0, 0}));
    build();
    Handle added = d_.host.appendEntity(d_.db.modelSpace(), reference("Far", {40, 0, 0}));
    const struct {
        Vec3 cursor;
        Handle entity;
        Vec3 point;
    } cases[] = {{{0.3, 0.2, 0}, indexed, {0, 0, 0}},
                 {{20.3, -0.2, 0}, empty, {20, 0, 0}},
                 {{39.7, 0.4, 0}, added, {40, 0, 0}}};
    for (const auto& c : cases) {
        auto s = at(c.cursor, kSnapInsertion);
        ASSERT_TRUE(s) << c.cursor.x;
        EXPECT_EQ(s->entity, c.entity);
        EXPECT_EQ(s->point, c.point);
    }
    // Its geometry is no insertion point.
    EXPECT_FALSE(at({100.3, 0.2, 0}, kSnapInsertion));
}

TEST(Ortho, KeepsThePointOnTheNearerAxisOfTheUserSystem) {
    struct Case {
        double ucsAngle;
        Vec3 p, expected;
    } cases[] = {
        {0, {10, 3, 0}, {10, 0, 0}},
        {0, {2, -9, 0}, {0, -9, 0}},
        {M_PI / 4, {10, 8, 0}, {9, 9, 0}},  // along the user x axis at 45 degrees
    };
    for (const Case& c : cases) {
        Vec3 q = orthoPoint({0, 0, 0}, c.p, c.ucsAngle);
        EXPECT_NEAR(q.x, c.expected.x, 1e-9);
        EXPECT_NEAR(q.y, c.expected.y, 1e-9);
    }
}

TEST(ViewPainter, APanPictureIsTheFreshPictureOfTheMovedView) {
    Drawing d;
    for (int i = 0; i < 40; ++i) addLine(d.db, {i * 5.0, 0, 0}, {i * 5.0 + 30, 60, 0});
    SceneIndex scene(d.host);
    ViewPainter painter(d.db, &d.host.textMetrics());
    ViewTransform v;
    v.width = 300, v.height = 200;
    v.fit(scene.extents(), 10);
    Picture panned;
    painter.draw(panned, v, scene.inBox(v.visibleBox(4)));
    ViewTransform to = v;
    to.panPixels(37, -21);
    painter.pan(panned, to, scene);
    Picture fresh;
    painter.draw(fresh, panned.view, scene.inBox(panned.view.visibleBox(4)));
    ASSERT_EQ(panned.pixels.size(), fresh.pixels.size());
    std::size_t differ = 0, inked = 0;
    for (std::size_t i = 0; i < fresh.pixels.size(); ++i) {
        // The top byte of cairo's 32-bit RGB pixels is unused.
        std::uint32_t a = panned.pixels[i] & 0xFFFFFF, b = fresh.pixels[i] & 0xFFFFFF;
        auto channel = [](std::uint32_t v, int s) { return static_cast<int>((v >> s) & 255); };
        bool far = false;  // more than antialiasing at the edge of a strip makes
        for (int shift : {0, 8, 16})
            far = far || std::abs(channel(a, shift) - channel(b, shift)) > 96;
        differ += far;
        inked += b != 0xFFFFFF;
    }
    EXPECT_GT(inked, 1000u);
    EXPECT_LT(differ, inked / 100);
}

}  // namespace
}  // namespace wendu::desktop
