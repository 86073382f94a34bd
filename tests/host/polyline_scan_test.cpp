// Questions on long lightweight polylines answered from their vertices: the same answers as
// the built curve gives, for polylines of straights and arcs of every size, closed or open,
// tilted out of the XY plane, and for polylines that have no curve.
#include "host/geometry/polyline_scan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/geometry/curve_geometry.h"
#include "host/session/headless_host.h"
#include "tests/support/polyline_roads.h"

namespace wendu::host {
namespace {

using curves::HasCurve;
using curves::PolylinePieces;
using curves::scanPolyline;

using test_roads::pointsAround;
using test_roads::Road;
using test_roads::roads;

// Holds three ways of answering questions about a lightweight polyline against one another: the
// scan of its vertices, the curve built from it, and the host. Results are compared for exact
// equality, with no tolerance. The first test sets the scan's pieces and nearest points beside
// those of the built curve, and the second takes polylines for which building fails and expects
// the scan to report that too. The third puts the same questions to a HeadlessHost and to the free
// curve functions, which get only the database. The first and third take their roads and probe
// points from the shared test support.
TEST(PolylineScan, NearestPointAndPiecesAreThoseOfTheBuiltCurve) {
    Database db = Database::makeNew();
    for (const Road& road : roads()) {
        SCOPED_TRACE(road.name);
        const LwPolyline& p = road.polyline;
        auto curve = curves::buildCurve(db, p);
        ASSERT_TRUE(curve);
        const PolylinePieces pieces(p);
        // The counts must agree before the loop, which indexes the built curve with the scan's
        // count.
        ASSERT_EQ(pieces.size(), curve->pieces.size());
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            // The ampersand makes r a reference into the built curve, while q is a value the
            // scan's pieces hand out for the index.
            const curves::Piece q = pieces(i), &r = curve->pieces[i];
            EXPECT_EQ(q.shape, r.shape);
            EXPECT_EQ(q.param(q.t0), r.param(r.t0));
            EXPECT_EQ(q.param(q.t1), r.param(r.t1));
            // Three tenths of t1 rather than half: with t0 at 0, the midpoint would be the same
            // for a piece run backwards.
            EXPECT_EQ(curves::pointAt(q, 0.3 * q.t1), curves::pointAt(r, 0.3 * r.t1));
        }
        for (const Vec3& point : pointsAround(p)) {
            const auto expected = curves::closestPoint(*curve, point);
            // Both values of the last argument must give the same nearest point.
            for (bool checked : {false, true}) {
                const auto scan = scanPolyline(p, &point, checked);
                ASSERT_EQ(scan.curve, HasCurve::Yes);
                ASSERT_TRUE(scan.closest && expected);
                // Where two pieces meet, the point is the same for both, and only the piece and
                // its t tell which one was chosen.
                EXPECT_EQ(scan.closest->piece, expected->piece);
                EXPECT_EQ(scan.closest->t, expected->t);
                EXPECT_EQ(scan.closest->point, expected->point);
            }
        }
    }
}

TEST(PolylineScan, PolylinesWithoutACurveHaveNoneInTheScanEither) {
    const double inf = std::numeric_limits<double>::infinity();
    // Each case spoils one thing: too few vertices, 80 that coincide, or a single number that is
    // not finite.
    struct Case {
        const char* name;
        std::vector<LwVertex> vertices;
        Vec3 normal;
    } cases[] = {
        {"one vertex", {{1, 2, 0, 0, 0}}, {0, 0, 1}},
        {"all vertices in one place",
         std::vector<LwVertex>(80, LwVertex{3, 4, 0, 0, 0.5}),
         {0, 0, 1}},
        {"a vertex not finite", {{0, 0, 0, 0, 0}, {inf, 1, 0, 0, 0}, {2, 0, 0, 0, 0}}, {0, 0, 1}},
        {"a bulge not finite", {{0, 0, 0, 0, NAN}, {1, 1, 0, 0, 0}}, {0, 0, 1}},
        {"a normal not finite", {{0, 0, 0, 0, 0}, {1, 1, 0, 0, 0}}, {0, NAN, 1}},
    };
    Database db = Database::makeNew();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LwPolyline p;
        p.vertices = c.vertices;
        p.normal = c.normal;
        EXPECT_FALSE(curves::buildCurve(db, p));
        const Vec3 origin{};
        // Whether there is a curve may not depend on a nearest point being asked for, hence once
        // with a point and once without.
        EXPECT_EQ(scanPolyline(p, &origin).curve, HasCurve::No);
        EXPECT_EQ(scanPolyline(p, nullptr).curve, HasCurve::No);
    }
}

// The host answers the questions a cut asks of a long polyline (nearest point, its parameter,
// the ends, points and directions at parameters) from the vertices, and later ones from the
// built curve: all as the queries without a cache answer them.
TEST(PolylineScan, HostAnswersAreThoseWithoutACache) {
    for (const Road& road : roads()) {
        SCOPED_TRACE(road.name);
        Database db = Database::makeNew();
        const Handle h = db.appendToModelSpace(std::make_unique<LwPolyline>(road.polyline));
        const Entity& e = *db.getAs<Entity>(h);
        ScriptSource source("test", "");
        std::ostringstream out;
        // One host serves all points of the road, so later questions can meet what it kept from
        // earlier ones; the second loop makes a new host for each point instead.
        HeadlessHost host(db, source, out, HostOptions{});
        int k = 0;
        for (const Vec3& point : pointsAround(road.polyline)) {
            SCOPED_TRACE(k++);
            EXPECT_EQ(host.closestPointTo(e, point, false), curveClosestPoint(db, e, point, false));
            EXPECT_EQ(host.paramAtPoint(e, point), curveParamAtPoint(db, e, point));
            EXPECT_EQ(host.startParam(e), curveStartParam(db, e));
            EXPECT_EQ(host.endParam(e), curveEndParam(db, e));
            const double end = curveEndParam(db, e).value_or(0);
            // For an end of 10 the list holds 6.1, a hair less than 10, 10 and 10.001. The last
            // lies past the end, where both sides must still agree, whatever they answer.
            for (double param : {0.0, 0.5, 3.25, end * 0.61, end - 1e-12, end, end + 1e-3}) {
                EXPECT_EQ(host.pointAtParam(e, param), curvePointAtParam(db, e, param)) << param;
                EXPECT_EQ(host.distAtParam(e, param), curveDistAtParam(db, e, param)) << param;
                EXPECT_EQ(host.firstDerivative(e, param), curveFirstDerivative(db, e, param))
                    << param;
            }
        }
        // Each question of a fresh polyline goes the vertices' way first.
        for (const Vec3& point : pointsAround(road.polyline)) {
            HeadlessHost fresh(db, source, out, HostOptions{});
            EXPECT_EQ(fresh.startParam(e), curveStartParam(db, e));
            EXPECT_EQ(fresh.closestPointTo(e, point, false),
                      curveClosestPoint(db, e, point, false));
            EXPECT_EQ(fresh.endParam(e), curveEndParam(db, e));
            // The parameters 2.5 and 40.7 are fixed, so on a road that ends earlier they lie
            // beyond it, and the answers must match there too.
            EXPECT_EQ(fresh.pointAtParam(e, 2.5), curvePointAtParam(db, e, 2.5));
            EXPECT_EQ(fresh.distAtParam(e, 40.7), curveDistAtParam(db, e, 40.7));
            EXPECT_EQ(fresh.paramAtPoint(e, point), curveParamAtPoint(db, e, point));
        }
    }
}

}  // namespace
}  // namespace wendu::host
