#include "geometry/toolkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "tests/core/fake_host.h"

namespace wendu {
namespace {

using geometry::Point;

constexpr double kEps = 1e-9;
const double kPi = std::acos(-1.0);

std::string show(const Point& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) +
           ")";
}

void expectNear(const Point& actual, const Point& expected, double eps = kEps) {
    EXPECT_NEAR(actual.x, expected.x, eps) << show(actual) << " vs " << show(expected);
    EXPECT_NEAR(actual.y, expected.y, eps) << show(actual) << " vs " << show(expected);
    EXPECT_NEAR(actual.z, expected.z, eps) << show(actual) << " vs " << show(expected);
}

void expectNear(const PointList& actual, const PointList& expected, double eps = kEps) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE("point " + std::to_string(i));
        expectNear(actual[i], expected[i], eps);
    }
}

Point2 flat(const Point& p) {
    return {p.x, p.y};
}

// ---- basic values ---------------------------------------------------------------------------

TEST(ToolkitAngles, DirectionAngleIsCounterClockwiseFromXInFullTurnRange) {
    struct Case {
        Point from, to;
        double angle;
    } cases[] = {
        {{0, 0, 0}, {2, 0, 0}, 0},
        {{1, 1, 0}, {1, 3, 0}, kPi / 2},
        {{0, 0, 0}, {-1, 0, 0}, kPi},
        {{0, 0, 0}, {0, -4, 0}, 3 * kPi / 2},
        {{0, 0, 5}, {1, -1, -7}, 7 * kPi / 4},  // z of both is ignored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.from) + " -> " + show(c.to));
        EXPECT_NEAR(angleOf(c.from, c.to), c.angle, kEps);
        EXPECT_NEAR(angleOf2(flat(c.from), flat(c.to)), c.angle, kEps);
    }
}

TEST(ToolkitAngles, PolarPointKeepsTheBaseZ) {
    expectNear(polarPoint({1, 2, 3}, 2, kPi / 2), {1, 4, 3});
    expectNear(polarPoint({1, 2, 3}, -2, 0), {-1, 2, 3});
    EXPECT_NEAR(degToRad(90), kPi / 2, 1e-15);
    EXPECT_NEAR(bulgeOfAngle(kPi), 1, 1e-15);
}

TEST(ToolkitVectors, UnitNormalTurnsCounterClockwise) {
    struct Case {
        Point p1, p2;
        Vector normal;
    } cases[] = {
        {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}},
        {{0, 0, 0}, {0, 3, 0}, {-1, 0, 0}},
        {{5, 5, 0}, {2, 1, 0}, {0.8, -0.6, 0}},
        {{1, 1, 0}, {1, 1, 0}, {0, 0, 0}},  // coincident points: zero, never NaN
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.p1) + " -> " + show(c.p2));
        expectNear(unitNormal(c.p1, c.p2), c.normal);
    }
    expectNear(unitVectorFromTo({1, 1, 1}, {1, 1, 1}), {0, 0, 0});
}

// ---- distances and feet ---------------------------------------------------------------------

TEST(ToolkitPointTowards, ZeroAndNegativeDistances) {
    struct Case {
        Point a, b;
        double d;
        Point expected;
    } cases[] = {
        {{3, 4, 5}, {3, 4, 5}, 0, {3, 4, 5}},       // zero distance: a even when a = b
        {{1, 1, 0}, {4, 5, 0}, 0, {1, 1, 0}},       //
        {{1, 1, 0}, {4, 5, 0}, -1, {0.4, 0.2, 0}},  // one unit behind a
        {{1, 1, 0}, {4, 5, 0}, 10, {7, 9, 0}},      // beyond b
        {{0, 0, 0}, {0, 0, 2}, 1, {0, 0, 1}},       // along z
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.a) + " -> " + show(c.b) + " by " + std::to_string(c.d));
        expectNear(pointTowards(c.a, c.b, c.d), c.expected);
    }
}

TEST(ToolkitDistanceToLine, OnTheLineByTheProjectionTestIsExactlyZero) {
    // Line through b = (0, 0) and c = (10, 0).
    struct Case {
        Point a;
        double distance;
    } cases[] = {
        {{4, 0, 0}, 0},                           // between b and c
        {{15, 0, 0}, 0},                          // beyond c
        {{-3, 0, 0}, 0},                          // behind b
        {{1, 0.003, 0}, 0},                       // |ab| - t = 4.5e-6: counts as on the line
        {{1, 0.005, 0}, 0.005},                   // |ab| - t = 1.25e-5: does not
        {{2, -3, 0}, 3},        {{-4, 3, 0}, 3},  // the foot behind b
    };
    const Point b{0, 0, 0}, c{10, 0, 0};
    for (const auto& k : cases) {
        SCOPED_TRACE(show(k.a));
        double d = distanceToLine(k.a, b, c);
        double d2 = distanceToLine2(flat(k.a), flat(b), flat(c));
        if (k.distance == 0) {
            EXPECT_EQ(d, 0.0);
            EXPECT_EQ(d2, 0.0);
        } else {
            EXPECT_NEAR(d, k.distance, 1e-9);
            EXPECT_NEAR(d2, k.distance, 1e-9);
        }
    }
    // The 3D form measures z too; the 2D form cannot see it.
    EXPECT_NEAR(distanceToLine({3, 0, 4}, b, c), 4, 1e-9);
}

TEST(ToolkitPerpendicularFoot, BothSidesOfTheBasePoint) {
    struct Case {
        const char* what;
        Point a, b, c;
        Point foot;
    } cases[] = {
        {"between b and c", {3, 4, 0}, {0, 0, 0}, {10, 0, 0}, {3, 0, 0}},
        {"beyond c", {14, -2, 0}, {0, 0, 0}, {10, 0, 0}, {14, 0, 0}},
        {"behind b, away from c", {-3, 4, 0}, {0, 0, 0}, {10, 0, 0}, {-3, 0, 0}},
        {"behind b on a slanted line", {-3, 1, 0}, {1, 1, 0}, {4, 4, 0}, {-1, -1, 0}},
        {"at b", {0, 5, 0}, {0, 0, 0}, {10, 0, 0}, {0, 0, 0}},
        {"on the line: a itself", {7, 0, 0}, {0, 0, 0}, {10, 0, 0}, {7, 0, 0}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        expectNear(perpendicularFoot(k.a, k.b, k.c), k.foot, 1e-7);
    }
}

// ---- bulges and arcs ------------------------------------------------------------------------

TEST(ToolkitClockwiseBulge, SweepsClockwiseFromFirstToSecond) {
    struct Case {
        Point p1, p2, c;
        double bulge;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 0}, -std::tan(3 * kPi / 8)},  // 270 degrees clockwise
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 0}, -std::tan(kPi / 8)},      // 90 degrees clockwise
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 0}, -std::tan(3 * kPi / 8)},
        {{1, 0, 0}, {0, -1, 0}, {0, 0, 0}, -std::tan(kPi / 8)},
        {{-1, 0, 0}, {1, 0, 0}, {0, 0, 0}, -1},                     // half circle over the top
        {{6, 5, 0}, {5, 6, 0}, {5, 5, 0}, -std::tan(3 * kPi / 8)},  // centre off the origin
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(show(k.p1) + " -> " + show(k.p2) + " about " + show(k.c));
        EXPECT_NEAR(clockwiseBulge(k.p1, k.p2, k.c), k.bulge, 1e-12);
        EXPECT_NEAR(clockwiseBulge2(flat(k.p1), flat(k.p2), flat(k.c)), k.bulge, 1e-12);
    }
    // The same angle: a full turn, a very large but finite bulge.
    double full = clockwiseBulge({1, 0, 0}, {2, 0, 0}, {0, 0, 0});
    EXPECT_TRUE(std::isfinite(full));
    EXPECT_GT(std::abs(full), 1e15);
}

TEST(ToolkitArcFromBulge, CentreAndRadius) {
    struct Case {
        Point2 p1, p2;
        double bulge;
        Point2 centre;
        double radius;
    } cases[] = {
        {{0, 0}, {2, 0}, 1, {1, 0}, 1},  // half circle counter-clockwise
        {{0, 0}, {2, 0}, -1, {1, 0}, 1},
        {{0, 0}, {2, 0}, std::tan(kPi / 8), {1, 1}, std::sqrt(2.0)},  // 90 degrees: left
        {{0, 0}, {2, 0}, -std::tan(kPi / 8), {1, -1}, std::sqrt(2.0)},
        {{1, 1}, {1, 3}, std::tan(kPi / 8), {0, 2}, std::sqrt(2.0)},  // chord running up
        {{0, 0}, {2, 0}, 0, {0, 0}, 0},  // a straight segment: radius 0, centre p1
    };
    for (const auto& k : cases) {
        SCOPED_TRACE("bulge " + std::to_string(k.bulge));
        Point2 m = arcCentreFromBulge(k.p1, k.p2, k.bulge);
        EXPECT_NEAR(m.x, k.centre.x, 1e-12);
        EXPECT_NEAR(m.y, k.centre.y, 1e-12);
        EXPECT_NEAR(arcRadiusFromBulge(k.p1, k.p2, k.bulge), k.radius, 1e-12);
    }
}

TEST(ToolkitArcFromBulge, CentreIsEquidistantFromBothEnds) {
    const Point2 p1{2, -1}, p2{-3, 4};
    for (double bulge : {0.2, -0.7, 1.0, 2.5, -4.0}) {
        SCOPED_TRACE("bulge " + std::to_string(bulge));
        Point2 m = arcCentreFromBulge(p1, p2, bulge);
        double r = arcRadiusFromBulge(p1, p2, bulge);
        EXPECT_NEAR(std::hypot(p1.x - m.x, p1.y - m.y), r, 1e-9);
        EXPECT_NEAR(std::hypot(p2.x - m.x, p2.y - m.y), r, 1e-9);
    }
}

// ---- lines and circles ----------------------------------------------------------------------

TEST(ToolkitLineIntersection, CrossingAndParallel) {
    struct Case {
        const char* what;
        Point a, b, c, d;
        Point expected;
    } cases[] = {
        {"crossing, z along the first line",
         {0, 0, 1},
         {2, 0, 3},
         {1, -1, 7},
         {1, 1, 9},
         {1, 0, 2}},
        {"outside both segments", {0, 0, 0}, {1, 1, 0}, {10, 0, 0}, {9, 1, 0}, {5, 5, 0}},
        {"parallel", {0, 1, 0}, {5, 1, 0}, {0, 3, 0}, {5, 3, 0}, {0, 0, 0}},
        {"same line", {0, 1, 0}, {5, 1, 0}, {7, 1, 0}, {9, 1, 0}, {0, 0, 0}},
        {"cross product exactly 1e-9", {0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {4, 1e-9, 0}, {0, 0, 0}},
        {"cross product 2e-9", {0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {4, 2e-9, 0}, {3, 0, 0}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        expectNear(lineIntersection(k.a, k.b, k.c, k.d), k.expected);
    }
}

TEST(ToolkitCircleLine, TangentWithinToleranceGivesOnePoint) {
    const Point m{0, 0, 0};
    const double r = 1;
    const double half = std::sqrt(0.75);
    struct Case {
        const char* what;
        Point b, c;
        PointList expected;
    } cases[] = {
        {"tangent outside by 5e-5", {-5, 1.00005, 0}, {5, 1.00005, 0}, {{0, 1.00005, 0}}},
        {"tangent inside by 5e-5", {-5, 0.99995, 0}, {5, 0.99995, 0}, {{0, 0.99995, 0}}},
        {"secant from the left", {-5, 0.5, 0}, {5, 0.5, 0}, {{-half, 0.5, 0}, {half, 0.5, 0}}},
        {"secant from the right", {5, 0.5, 0}, {-5, 0.5, 0}, {{half, 0.5, 0}, {-half, 0.5, 0}}},
        {"secant, b between foot and c",
         {-5, 0.5, 0},
         {-8, 0.5, 0},
         {{-half, 0.5, 0}, {half, 0.5, 0}}},
        {"inside by 2e-4: two points",
         {-5, 0.9998, 0},
         {5, 0.9998, 0},
         {{-std::sqrt(1 - 0.9998 * 0.9998), 0.9998, 0},
          {std::sqrt(1 - 0.9998 * 0.9998), 0.9998, 0}}},
        {"through the centre", {0, -3, 0}, {0, 3, 0}, {{0, -1, 0}, {0, 1, 0}}},
        {"missing the circle: empty", {-5, 2, 0}, {5, 2, 0}, {}},
        {"b at the foot: along b to c",
         {0, 0.5, 0},
         {5, 0.5, 0},
         {{-half, 0.5, 0}, {half, 0.5, 0}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        expectNear(circleLineIntersection(m, r, k.b, k.c), k.expected, 1e-9);
    }
}

TEST(ToolkitOffsetSegment, MovesTowardTheSidePoint) {
    struct Case {
        const char* what;
        Point s;
        double d;
        PointList expected;
    } cases[] = {
        {"above", {5, 3, 0}, 2, {{0, 2, 0}, {10, 2, 0}}},
        {"below", {5, -1, 0}, 2, {{0, -2, 0}, {10, -2, 0}}},
        {"side point beyond the end", {15, 3, 0}, 2, {{0, 2, 0}, {10, 2, 0}}},
        {"side point behind the start", {-4, -3, 0}, 0.5, {{0, -0.5, 0}, {10, -0.5, 0}}},
        {"negative distance: away from it", {5, 3, 0}, -1, {{0, -1, 0}, {10, -1, 0}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        expectNear(offsetSegment({0, 0, 0}, {10, 0, 0}, k.s, k.d), k.expected);
    }
}

TEST(ToolkitFilletCorner, CircleTouchesBothLinesOnTheSideOfTheSidePoint) {
    const double k = 1 + std::sqrt(2.0);
    struct Case {
        const char* what;
        Point a, b, c, d;
        double r;
        Point s;
        PointList expected;
    } cases[] = {
        {"right angle, first quadrant",
         {0, 0, 0},
         {10, 0, 0},
         {0, 0, 0},
         {0, 10, 0},
         1,
         {3, 3, 0},
         {{1, 1, 0}, {1, 0, 0}, {0, 1, 0}}},
        {"right angle, second quadrant",
         {0, 0, 0},
         {10, 0, 0},
         {0, 0, 0},
         {0, 10, 0},
         1,
         {-3, 3, 0},
         {{-1, 1, 0}, {-1, 0, 0}, {0, 1, 0}}},
        {"45 degrees, lines given away from the corner",
         {4, 0, 0},
         {9, 0, 0},
         {3, 3, 0},
         {8, 8, 0},
         1,
         {5, 1, 0},
         {{k, 1, 0}, {k, 0, 0}, {(k + 1) / 2, (k + 1) / 2, 0}}},
        {"parallel lines: centre at the origin",
         {0, 0, 0},
         {10, 0, 0},
         {0, 4, 0},
         {10, 4, 0},
         2,
         {5, 2, 0},
         {{0, 0, 0}, {0, 0, 0}, {0, 4, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectNear(filletCorner(c.a, c.b, c.c, c.d, c.r, c.s), c.expected, 1e-9);
    }
}

// ---- results follow their inputs when the frame turns and moves ------------------------------

struct Frame {
    double angle;
    Point shift;
    Point operator()(const Point& p) const {
        double cs = std::cos(angle), sn = std::sin(angle);
        return {shift.x + cs * p.x - sn * p.y, shift.y + sn * p.x + cs * p.y, shift.z + p.z};
    }
    PointList operator()(const PointList& list) const {
        PointList out;
        for (const auto& p : list) out.push_back((*this)(p));
        return out;
    }
};

class ToolkitFrame : public ::testing::TestWithParam<Frame> {};

TEST_P(ToolkitFrame, FilletCorner) {
    const Frame& f = GetParam();
    const Point a{0, 0, 0}, b{10, 1, 0}, c{2, 7, 0}, d{3, -1, 0}, s{6, 4, 0};
    expectNear(filletCorner(f(a), f(b), f(c), f(d), 1.5, f(s)), f(filletCorner(a, b, c, d, 1.5, s)),
               1e-6);
}

TEST_P(ToolkitFrame, OffsetSegment) {
    const Frame& f = GetParam();
    const Point a{1, 2, 0}, b{7, -3, 0}, s{-2, -4, 0};
    expectNear(offsetSegment(f(a), f(b), f(s), 2.5), f(offsetSegment(a, b, s, 2.5)), 1e-6);
}

TEST_P(ToolkitFrame, CircleLineIntersection) {
    const Frame& f = GetParam();
    const Point m{3, 1, 0}, b{-6, 4, 0}, c{9, -2, 0};
    PointList plain = circleLineIntersection(m, 4, b, c);
    ASSERT_EQ(plain.size(), 2u);
    expectNear(circleLineIntersection(f(m), 4, f(b), f(c)), f(plain), 1e-6);
}

TEST_P(ToolkitFrame, PerpendicularFoot) {
    const Frame& f = GetParam();
    const Point b{1, 1, 0}, c{5, 3, 0};
    for (const Point& a : {Point{2, 6, 0}, Point{-4, 2, 0}, Point{9, -1, 0}}) {
        SCOPED_TRACE(show(a));
        expectNear(perpendicularFoot(f(a), f(b), f(c)), f(perpendicularFoot(a, b, c)), 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(ToolkitTurnedAndMoved, ToolkitFrame,
                         ::testing::Values(Frame{0.3, {100, -50, 0}}, Frame{2.0, {-7, 3, 0}},
                                           Frame{-1.2, {0, 0, 0}}, Frame{kPi, {12, 12, 0}},
                                           // survey coordinates of a national grid
                                           Frame{0.7, {5612345.7, 7512345.6, 0}}));

// ---- numbers and ids ------------------------------------------------------------------------

TEST(ToolkitNumbers, RoundToStepAndRemainder) {
    struct Round {
        double x, step;
        bool up;
        double expected;
    } rounds[] = {
        {7.3, 0.5, true, 7.5},    {7.3, 0.5, false, 7.0}, {-7.3, 0.5, true, -7.0},
        {-7.3, 0.5, false, -7.5}, {7.5, 0.5, true, 7.5},  {7.5, 0.5, false, 7.5},
    };
    for (const auto& k : rounds) {
        SCOPED_TRACE(std::to_string(k.x) + (k.up ? " up" : " down"));
        EXPECT_DOUBLE_EQ(roundToStep(k.x, k.step, k.up), k.expected);
    }
    struct Rem {
        double a, b, expected;
    } rems[] = {{-7.5, 2, -1.5}, {7.5, 2, 1.5}, {7.5, -2, 1.5}, {6, 3, 0}, {1, 4, 1}};
    for (const auto& k : rems) {
        SCOPED_TRACE(std::to_string(k.a) + " rem " + std::to_string(k.b));
        EXPECT_DOUBLE_EQ(remainderOf(k.a, k.b), k.expected);
    }
    // Degenerate steps and divisors stay finite.
    EXPECT_TRUE(std::isfinite(roundToStep(7.3, 0, true)));
    EXPECT_TRUE(std::isfinite(remainderOf(7.3, 0)));
    EXPECT_TRUE(std::isfinite(remainderOf(1e300, 1e-300)));
}

TEST(ToolkitIdUnion, AppendsNewIdsOfTheSecondListOnce) {
    struct Case {
        std::vector<ObjectId> a, b, expected;
    } cases[] = {
        {{1, 2}, {2, 3, 3}, {1, 2, 3}},
        {{1, 1}, {1, 2}, {1, 1, 2}},  // repeats inside the first list stay
        {{}, {3, 3}, {3}},
        {{4, 5}, {}, {4, 5}},
    };
    for (const auto& k : cases) EXPECT_EQ(idUnion(k.a, k.b), k.expected);
}

// ---- host queries ---------------------------------------------------------------------------

// Answers the curve and extents queries for lines; every other entity is no curve.
class LineHost : public fake::FakeHost {
  public:
    std::optional<double> startParam(const Entity& e) override {
        if (!asLine(e)) return {};
        return 0.0;
    }
    std::optional<double> endParam(const Entity& e) override {
        const Line* l = asLine(e);
        if (!l) return {};
        return std::hypot(l->end.x - l->start.x, l->end.y - l->start.y, l->end.z - l->start.z);
    }
    std::optional<Point3> pointAtParam(const Entity& e, double param) override {
        const Line* l = asLine(e);
        if (!l) return {};
        return pointTowards(l->start, l->end, param);
    }
    std::optional<Extents> extents(const Entity& e) override {
        const Line* l = asLine(e);
        if (!l) return {};
        return Extents{{std::min(l->start.x, l->end.x), std::min(l->start.y, l->end.y), 0},
                       {std::max(l->start.x, l->end.x), std::max(l->start.y, l->end.y), 0}};
    }

  private:
    static const Line* asLine(const Entity& e) { return dynamic_cast<const Line*>(&e); }
};

class ToolkitHost : public ::testing::Test {
  protected:
    void SetUp() override { setHost(&host); }
    void TearDown() override { setHost(nullptr); }
    LineHost host;
};

TEST_F(ToolkitHost, CurveJoinsEitherWay) {
    Line line;
    line.start = {0, 0, 0};
    line.end = {10, 0, 0};
    struct Case {
        const char* what;
        Point p, q;
        bool joins;
    } cases[] = {
        {"q to p", {10, 0, 0}, {0, 0, 0}, true},
        {"p to q", {0, 0, 0}, {10, 0, 0}, true},
        {"within 0.0001", {10.00005, 0, 0}, {0, 0.00005, 0}, true},
        {"one end off by 0.0002", {10.0002, 0, 0}, {0, 0, 0}, false},
        {"both at the same end", {10, 0, 0}, {10, 0, 0}, false},
        {"a point between the ends", {5, 0, 0}, {0, 0, 0}, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(curveJoins(line, k.p, k.q), k.joins);
    }
    Circle circle;  // no curve answers for it: never joins
    EXPECT_FALSE(curveJoins(circle, {0, 0, 0}, {0, 0, 0}));
}

TEST_F(ToolkitHost, ExtentsSizes) {
    Line line;
    line.start = {1, 2, 0};
    line.end = {4, -3, 0};
    EXPECT_DOUBLE_EQ(extentsWidth(line), 3);
    EXPECT_DOUBLE_EQ(extentsHeight(line), 5);
    Circle none;  // no extents: size 0
    EXPECT_EQ(extentsWidth(none), 0);
    EXPECT_EQ(extentsHeight(none), 0);
}

}  // namespace
}  // namespace wendu
