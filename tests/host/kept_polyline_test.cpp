// A long lightweight polyline kept without its pieces (lengths and a box tree over blocks of
// segments) gives the built curve's answers bit for bit: parameters, lengths, nearest points
// with and without extension, nearest points to a line and crossings. The host's many
// questions at once give the single questions' answers, on polylines and other curves, and
// see an edit made through the host.
#include "host/geometry/kept_polyline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "host/geometry/curve_geometry.h"
#include "host/session/headless_host.h"
#include "tests/support/polyline_roads.h"

namespace wendu::host {
namespace {

using test_roads::pointsAround;
using test_roads::polylineOf;
using test_roads::Road;

// The roads of the vertex scan's tests, and polylines whose extension is out of the ordinary:
// ends of no length (the extension starts at the first segment of some length), one arc (the
// extension is its whole circle), one straight (extended both ways).
std::vector<Road> keptRoads() {
    std::vector<Road> out = test_roads::roads();
    Road ends{"ends of no length", polylineOf(90, 3, 4, 0.3, false)};
    ends.polyline.vertices[1] = ends.polyline.vertices[0];
    ends.polyline.vertices[88] = ends.polyline.vertices[89];
    out.push_back(ends);
    LwPolyline arc;
    arc.vertices = {{0, 0, 0, 0, 0.6}, {10, 2, 0, 0, 0}};
    out.push_back({"one arc", arc});
    LwPolyline straight;
    straight.vertices = {{0, 0, 0, 0, 0}, {10, 2, 0, 0, 0}};
    out.push_back({"one straight", straight});
    return out;
}

// A road crossing the others again and again.
LwPolyline crossingRoad() {
    LwPolyline p;
    for (int i = 0; i < 120; ++i) {
        const double x = -20 + 3.1 * i;
        p.vertices.push_back({x, 30 * std::sin(0.05 * i) - 2, 0, 0, i % 2 ? 0.2 : 0});
    }
    return p;
}

TEST(KeptPolyline, AnswersAreThoseOfTheBuiltCurve) {
    Database db = Database::makeNew();
    const LwPolyline other = crossingRoad();
    auto otherCurve = curves::buildCurve(db, other);
    ASSERT_TRUE(otherCurve);
    otherCurve->index = curves::buildIndex(*otherCurve);
    for (const Road& road : keptRoads()) {
        SCOPED_TRACE(road.name);
        const LwPolyline& p = road.polyline;
        auto built = curves::buildCurve(db, p);
        const auto kept = curves::keepPolyline(p);
        ASSERT_TRUE(built && kept);
        built->index = curves::buildIndex(*built);
        curves::Curve extended = curves::extended(*built);
        extended.index = curves::buildIndex(extended);
        EXPECT_EQ(kept->before, built->before);
        EXPECT_EQ(kept->tol, built->tol);
        EXPECT_EQ(kept->startParam, built->startParam());
        EXPECT_EQ(kept->endParam, built->endParam());
        curves::PieceMemo memo;
        const curves::KeptPieces pieces(*kept, p, false, &memo), far(*kept, p, true);
        ASSERT_EQ(pieces.size(), built->pieces.size());
        // The kept curve makes a piece's length again from the piece when it needs it.
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const curves::Piece q = pieces(i);
            EXPECT_EQ(curves::pieceLength(q, q.t0, q.t1), built->lengths[i]) << i;
        }

        const double end = built->endParam();
        for (double param : {-1.0, 0.0, 0.5, 1.0, 3.25, end * 0.37, end * 0.61, end - 1e-12,
                             std::nextafter(end, 0.0), end, end + 1e-3, end + 1}) {
            SCOPED_TRACE(param);
            const auto a = curves::locate(*kept, pieces, param);
            const auto b = curves::locate(*built, param);
            ASSERT_EQ(a.has_value(), b.has_value());
            if (!a) continue;
            EXPECT_EQ(a->piece, b->piece);
            EXPECT_EQ(a->t, b->t);
            EXPECT_EQ(curves::distAt(*kept, pieces, *a), curves::distAt(*built, *b));
        }
        const double length = built->before.back();
        for (double s : {-1.0, 0.0, 0.3, length * 0.42, length, length + 1e-3}) {
            EXPECT_EQ(curves::paramAtDist(*kept, pieces, s), curveParamAtDist(db, p, s)) << s;
        }

        for (const Vec3& point : pointsAround(p)) {
            for (bool extend : {false, true}) {
                SCOPED_TRACE(extend);
                const auto a = curves::closestPoint(extend ? far : pieces, p, point);
                const auto b = curves::closestPoint(extend ? extended : *built, point);
                ASSERT_EQ(a.has_value(), b.has_value());
                if (a) {
                    EXPECT_EQ(a->piece, b->piece);
                    EXPECT_EQ(a->t, b->t);
                    EXPECT_EQ(a->point, b->point);
                }
                for (Vec3 n : {Vec3{0, 1, 0}, Vec3{1, 0.3, 0}, Vec3{-0.2, 1, 0.1}})
                    EXPECT_EQ(curves::closestPointInPlane(extend ? far : pieces, p, point, n),
                              curves::closestPointInPlane(extend ? extended : *built, point, n));
            }
        }

        for (bool extend : {false, true}) {
            const curves::KeptPieces& side = extend ? far : pieces;
            curves::IntersectionSide mine;
            mine.count = side.size();
            mine.tol = kept->tol;
            mine.piece = [&](std::size_t i) { return side(i); };
            mine.meeting = [&](const Box& box, std::vector<std::uint32_t>& near) {
                curves::piecesMeeting(side, box, near);
            };
            const curves::Curve& same = extend ? extended : *built;
            EXPECT_EQ(curves::intersections(mine, curves::sideOf(*otherCurve)),
                      curves::intersections(same, *otherCurve));
            EXPECT_EQ(curves::intersections(curves::sideOf(*otherCurve), mine),
                      curves::intersections(*otherCurve, same));
        }
    }
}

TEST(KeptPolyline, PolylinesWithoutACurveAreNotKept) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<LwVertex> vertices;
    } cases[] = {
        {"one vertex", {{1, 2, 0, 0, 0}}},
        {"all vertices in one place", std::vector<LwVertex>(80, LwVertex{3, 4, 0, 0, 0.5})},
        {"a vertex not finite", {{0, 0, 0, 0, 0}, {inf, 1, 0, 0, 0}, {2, 0, 0, 0, 0}}},
        {"a bulge not finite", {{0, 0, 0, 0, NAN}, {1, 1, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LwPolyline p;
        p.vertices = c.vertices;
        EXPECT_FALSE(curves::keepPolyline(p));
    }
}

// Many questions of the host at once, on a polyline long enough to be answered on several
// cores, a short one (not kept) and an arc: the host's single answers (those of the built
// curves, see the cache's and the vertex scan's tests), in order, also where there is none (a
// parameter beyond the end, a point not finite).
class ManyQuestions : public ::testing::Test {
  protected:
    ManyQuestions()
        : db(Database::makeNew()), source("test", ""), host(db, source, out, HostOptions{}) {
        long_ =
            db.appendToModelSpace(std::make_unique<LwPolyline>(polylineOf(6000, 3, 4, 0.3, false)));
        short_ =
            db.appendToModelSpace(std::make_unique<LwPolyline>(polylineOf(20, 3, 4, 0.3, false)));
        auto arc = std::make_unique<Arc>();
        arc->radius = 40, arc->startAngle = 10, arc->endAngle = 200;
        arc_ = db.appendToModelSpace(std::move(arc));
    }
    const Entity& entity(Handle h) { return *db.getAs<Entity>(h); }

    // Parameters along the curve and points around it, 5000 each.
    void askAll(const Entity& e) {
        const double end = curveEndParam(db, e).value_or(1);
        std::vector<double> params;
        std::vector<Vec3> points, normals;
        for (int k = 0; k < 5000; ++k) {
            params.push_back(end * (k - 20) / 4900.0);
            const Vec3 at = host.pointAtParam(e, end * k / 5000.0).value_or(Vec3{});
            points.push_back({at.x + 0.7 * std::sin(k), at.y + 5 * std::cos(0.3 * k), 0});
            normals.push_back({std::sin(0.1 * k), 1, 0});
        }
        points[17] = {NAN, 0, 0};
        const auto pointsAt = host.pointsAtParams(e, params);
        const auto dists = host.distsAtParams(e, params);
        const auto derivatives = host.firstDerivatives(e, params);
        ASSERT_EQ(pointsAt.size(), params.size());
        ASSERT_EQ(dists.size(), params.size());
        ASSERT_EQ(derivatives.size(), params.size());
        for (std::size_t i = 0; i < params.size(); ++i) {
            EXPECT_EQ(pointsAt[i], host.pointAtParam(e, params[i])) << i;
            EXPECT_EQ(dists[i], host.distAtParam(e, params[i])) << i;
            EXPECT_EQ(derivatives[i], host.firstDerivative(e, params[i])) << i;
        }
        const auto atPoints = host.paramsAtPoints(e, points);
        ASSERT_EQ(atPoints.size(), points.size());
        for (bool extend : {false, true}) {
            const auto nearest = host.closestPointsTo(e, points, extend);
            const auto inPlane = host.closestPointsInPlane(e, points, normals, extend);
            ASSERT_EQ(nearest.size(), points.size());
            ASSERT_EQ(inPlane.size(), points.size());
            for (std::size_t i = 0; i < points.size(); ++i) {
                EXPECT_EQ(nearest[i], host.closestPointTo(e, points[i], extend)) << i;
                EXPECT_EQ(inPlane[i], host.closestPointInPlane(e, points[i], normals[i], extend))
                    << i;
            }
        }
        for (std::size_t i = 0; i < points.size(); ++i)
            EXPECT_EQ(atPoints[i], host.paramAtPoint(e, points[i])) << i;
    }

    Database db;
    ScriptSource source;
    std::ostringstream out;
    HeadlessHost host;
    Handle long_ = 0, short_ = 0, arc_ = 0;
};

TEST_F(ManyQuestions, AnswersAreTheSingleQuestionsAnswers) {
    for (Handle h : {long_, short_, arc_}) {
        SCOPED_TRACE(h);
        askAll(entity(h));
    }
}

TEST_F(ManyQuestions, AnEditThroughTheHostIsSeenByTheNextBatch) {
    const Entity& e = entity(long_);
    const std::vector<double> params{10.5, 2500.25, 5998.0};
    const auto before = host.pointsAtParams(e, params);
    Matrix shift;
    shift.m[1][3] = 100;
    ASSERT_TRUE(host.transformBy(*db.getAs<Entity>(long_), shift));
    const auto after = host.pointsAtParams(e, params);
    ASSERT_EQ(after.size(), params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
        ASSERT_TRUE(before[i] && after[i]);
        EXPECT_DOUBLE_EQ(after[i]->y, before[i]->y + 100);
        EXPECT_EQ(after[i], curvePointAtParam(db, e, params[i]));
    }
}

}  // namespace
}  // namespace wendu::host
