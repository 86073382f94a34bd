// The headless host keeps long polylines built between curve queries and searches them through
// boxes of their pieces: its answers must be exactly those of the queries without a cache, and
// an edit made through the host must be seen by the next query.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "host/geometry/curve_geometry.h"
#include "host/session/headless_host.h"

namespace wendu::host {
namespace {

// A winding road edge of `n` vertices: straights and arcs of both turns.
std::unique_ptr<LwPolyline> windingEdge(int n, double y0, double phase) {
    auto p = std::make_unique<LwPolyline>();
    for (int i = 0; i < n; ++i) {
        LwVertex v;
        v.x = 3.0 * i;
        v.y = y0 + 4 * std::sin(0.37 * i + phase);
        v.bulge = i % 3 == 0 ? 0 : (i % 3 == 1 ? 0.3 : -0.2);
        p->vertices.push_back(v);
    }
    return p;
}

class CurveCacheTest : public ::testing::Test {
  protected:
    CurveCacheTest()
        : db(Database::makeNew()), source("test", ""), host(db, source, out, HostOptions{}) {
        top = db.appendToModelSpace(windingEdge(300, 10, 0));
        bottom = db.appendToModelSpace(windingEdge(260, 6, 1.3));
    }
    const Entity& entity(Handle h) { return *db.getAs<Entity>(h); }

    Database db;
    ScriptSource source;
    std::ostringstream out;
    HeadlessHost host;
    Handle top = 0, bottom = 0;
};

TEST_F(CurveCacheTest, AnswersAreThoseOfTheQueriesWithoutACache) {
    const Entity& a = entity(top);
    const Entity& b = entity(bottom);
    for (int k = 0; k < 400; ++k) {
        SCOPED_TRACE(k);
        const Vec3 p{-20 + 2.4 * k, 8 + 9 * std::cos(0.7 * k), 0};
        for (bool extend : {false, true}) {
            EXPECT_EQ(host.closestPointTo(a, p, extend), curveClosestPoint(db, a, p, extend));
            for (Vec3 n : {Vec3{0, 1, 0}, Vec3{1, 0.3, 0}, Vec3{-0.2, 1, 0.1}})
                EXPECT_EQ(host.closestPointInPlane(b, p, n, extend),
                          curveClosestPointInPlane(db, b, p, n, extend));
        }
        EXPECT_EQ(host.paramAtPoint(a, p), curveParamAtPoint(db, a, p));
        const double s = 2.3 * k - 5, t = 0.77 * k - 1;
        EXPECT_EQ(host.paramAtDist(a, s), curveParamAtDist(db, a, s));
        EXPECT_EQ(host.distAtParam(a, t), curveDistAtParam(db, a, t));
        EXPECT_EQ(host.pointAtParam(a, t), curvePointAtParam(db, a, t));
        EXPECT_EQ(host.firstDerivative(a, t), curveFirstDerivative(db, a, t));
    }
    for (Extend e : {Extend::None, Extend::Both}) {
        const std::vector<Point3> cached = host.intersectWith(a, b, e);
        EXPECT_FALSE(cached.empty());
        EXPECT_EQ(cached, curveIntersections(db, a, b, e));
    }
}

TEST_F(CurveCacheTest, EditsThroughTheHostAreSeenByTheNextQuery) {
    const Vec3 p{21.5, 40, 0};  // above vertex 7, which the fingerprint does not sample
    auto nearest = [&] { return host.closestPointTo(entity(top), p, false); };
    const auto before = nearest();
    ASSERT_TRUE(before);
    {
        Opened<LwPolyline> edge = host.open<LwPolyline>(top, OpenMode::Write);
        ASSERT_TRUE(edge);
        edge->vertices[7].y = 35;
        // Not kept while open for writing: the edit is seen at once.
        const auto during = nearest();
        ASSERT_TRUE(during);
        EXPECT_GT(during->y, 30);
    }
    const auto after = nearest();
    ASSERT_TRUE(after);
    EXPECT_GT(after->y, 30);
    EXPECT_EQ(after, curveClosestPoint(db, entity(top), p, false));

    // Moved by the host: the next answer is the moved curve's.
    Matrix shift;
    shift.m[1][3] = 100;
    ASSERT_TRUE(host.transformBy(*db.getAs<Entity>(top), shift));
    const auto moved = nearest();
    ASSERT_TRUE(moved);
    EXPECT_GT(moved->y, 100);
}

}  // namespace
}  // namespace wendu::host
