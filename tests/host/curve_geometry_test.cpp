#include "host/geometry/curve_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <tuple>

#include "host/session/headless_host.h"

namespace wendu::host {
namespace {

constexpr double kPi = 3.14159265358979323846;
const double kRoot2 = std::sqrt(2.0);
const double kNaN = std::nan("");

// ---- entities -------------------------------------------------------------------------------

std::shared_ptr<Entity> line(Vec3 a, Vec3 b, Vec3 normal = kNormalZ) {
    auto l = std::make_shared<Line>();
    l->start = a, l->end = b;
    l->setNormal(normal);
    return l;
}
std::shared_ptr<Entity> arc(Vec3 c, double r, double startDeg, double endDeg,
                            Vec3 normal = kNormalZ) {
    auto a = std::make_shared<Arc>();
    a->center = c, a->radius = r, a->startAngle = startDeg, a->endAngle = endDeg;
    a->setNormal(normal);
    return a;
}
std::shared_ptr<Entity> circle(Vec3 c, double r, Vec3 normal = kNormalZ) {
    auto a = std::make_shared<Circle>();
    a->center = c, a->radius = r, a->setNormal(normal);
    return a;
}
std::shared_ptr<Entity> ellipse(Vec3 c, Vec3 major, double ratio, double s = 0,
                                double e = 2 * kPi) {
    auto a = std::make_shared<Ellipse>();
    a->center = c, a->majorAxis = major, a->ratio = ratio, a->startParam = s, a->endParam = e;
    return a;
}
// Vertices as x, y, bulge.
std::shared_ptr<LwPolyline> pline(std::vector<std::array<double, 3>> v, bool closed = false,
                                  Vec3 normal = kNormalZ, double elevation = 0) {
    auto p = std::make_shared<LwPolyline>();
    for (auto& [x, y, b] : v) {
        LwVertex lv;
        lv.x = x, lv.y = y, lv.bulge = b;
        p->vertices.push_back(lv);
    }
    p->closed = closed, p->normal = normal, p->elevation = elevation;
    return p;
}
std::shared_ptr<Entity> bezier(std::vector<Vec3> points, std::vector<double> weights = {}) {
    auto s = std::make_shared<Spline>();
    s->degree = static_cast<int>(points.size()) - 1;
    for (std::size_t i = 0; i < points.size(); ++i) s->knots.push_back(0);
    for (std::size_t i = 0; i < points.size(); ++i) s->knots.push_back(1);
    s->controlPoints = std::move(points);
    s->weights = std::move(weights);
    return s;
}
std::shared_ptr<Entity> fitSpline(std::vector<Vec3> fit) {
    auto s = std::make_shared<Spline>();
    s->fitPoints = std::move(fit);
    return s;
}
std::shared_ptr<Entity> ray(Vec3 start, Vec3 dir) {
    auto r = std::make_shared<Ray>();
    r->start = start, r->direction = dir;
    return r;
}
std::shared_ptr<Entity> xline(Vec3 start, Vec3 dir) {
    auto r = std::make_shared<XLine>();
    r->start = start, r->direction = dir;
    return r;
}

// A 2D polyline with its vertices in the database; returns the polyline.
Polyline* addPolyline2d(Database& db, std::vector<std::array<double, 3>> v, bool closed = false,
                        double elevation = 0) {
    auto p = std::make_unique<Polyline>();
    p->flags = closed ? 1 : 0;
    p->elevation = elevation;
    Handle h = db.appendToModelSpace(std::move(p));
    for (auto& [x, y, b] : v) {
        auto vx = std::make_unique<Vertex>();
        vx->position = {x, y, elevation};
        vx->bulge = b;
        db.appendVertex(h, std::move(vx));
    }
    return db.getAs<Polyline>(h);
}

// A left-turning corner rounded with radius 1: along +x, a quarter arc, then along +y.
std::shared_ptr<LwPolyline> filletCorner() {
    return pline({{0, 0, 0}, {10, 0, std::tan(kPi / 8)}, {11, 1, 0}, {11, 10, 0}});
}

std::string str(const Vec3& v) {
    std::ostringstream s;
    s.precision(12);
    s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return s.str();
}
double dist(const Vec3& a, const Vec3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}
::testing::AssertionResult near(const std::optional<Vec3>& got, const Vec3& want,
                                double tol = 1e-9) {
    if (!got) return ::testing::AssertionFailure() << "no point, expected " << str(want);
    if (dist(*got, want) > tol)
        return ::testing::AssertionFailure() << str(*got) << " expected " << str(want);
    return ::testing::AssertionSuccess();
}
::testing::AssertionResult nearList(const std::vector<Vec3>& got, const std::vector<Vec3>& want,
                                    double tol = 1e-9) {
    bool ok = got.size() == want.size();
    for (std::size_t i = 0; ok && i < got.size(); ++i) ok = dist(got[i], want[i]) <= tol;
    if (ok) return ::testing::AssertionSuccess();
    std::ostringstream s;
    s << "got [";
    for (auto& p : got) s << str(p) << " ";
    s << "] expected [";
    for (auto& p : want) s << str(p) << " ";
    s << "]";
    return ::testing::AssertionFailure() << s.str();
}

// ---- affine maps --------------------------------------------------------------------------

// Rotation by `angle` about the unit axis through the origin, then a translation.
Matrix rigid(Vec3 axis, double angle, Vec3 shift) {
    double l = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    double x = axis.x / l, y = axis.y / l, z = axis.z / l;
    double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    Matrix m;
    double r[3][3] = {{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
                      {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
                      {t * x * z - s * y, t * y * z + s * x, t * z * z + c}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.m[i][j] = r[i][j];
    m.m[0][3] = shift.x, m.m[1][3] = shift.y, m.m[2][3] = shift.z;
    return m;
}
Matrix scaling(double sx, double sy, double sz) {
    Matrix m;
    m.m[0][0] = sx, m.m[1][1] = sy, m.m[2][2] = sz;
    return m;
}
Vec3 apply(const Matrix& m, const Vec3& p) {
    return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
            m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
            m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]};
}
Vec3 applyLinear(const Matrix& m, const Vec3& v) {
    return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z,
            m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
            m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}

std::optional<Vec3> pointAtDist(const Database& db, const Entity& e, double s) {
    auto p = curveParamAtDist(db, e, s);
    if (!p) return std::nullopt;
    return curvePointAtParam(db, e, *p);
}
double length(const Database& db, const Entity& e) {
    return *curveDistAtParam(db, e, *curveEndParam(db, e));
}

struct CurveTest : ::testing::Test {
    Database db = Database::makeNew();
};

// ---- parameters ---------------------------------------------------------------------------

TEST_F(CurveTest, PointDerivativeAndDistanceAtParameter) {
    Polyline* pl2d = addPolyline2d(db, {{0, 0, -1}, {4, 0, 0}, {4, 3, 0}}, false, 1);
    struct Case {
        const char* name;
        const Entity* e;
        double param;
        Vec3 point, derivative;
        double dist;  // NaN: not checked
    };
    auto l = line({1, 2, 3}, {4, 6, 3});
    auto a = arc({1, 1, 0}, 2, 0, 90);
    auto flipped = arc({1, 1, 0}, 2, 0, 90, {0, 0, -1});
    auto steep = circle({0, 0, 0}, 2, {0.01, 0, 1});
    auto bulged = pline({{0, 0, 0}, {10, 0, 1}, {10, 4, 0}});
    auto below = pline({{1, 2, 0}, {4, 2, 0}}, false, {0, 0, -1}, 3);
    auto el = ellipse({1, 0, 0}, {4, 0, 0}, 0.5);
    auto quad = bezier({{0, 0, 0}, {1, 2, 0}, {2, 0, 0}});
    auto quarter = bezier({{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {1, kRoot2 / 2, 1});
    auto fit = fitSpline({{0, 0, 0}, {3, 4, 0}, {6, 0, 0}});
    auto r = ray({1, 1, 0}, {0, 2, 0});
    auto x = xline({1, 1, 0}, {3, 4, 0});
    const Case cases[] = {
        {"line", l.get(), 2.5, {2.5, 4, 3}, {0.6, 0.8, 0}, 2.5},
        {"arc", a.get(), kPi / 4, {1 + kRoot2, 1 + kRoot2, 0}, {-kRoot2, kRoot2, 0}, kPi / 2},
        // Normal -Z: the object system's x axis is world -x.
        {"arc seen from below", flipped.get(), kPi / 2, {-1, 3, 0}, {2, 0, 0}, kPi},
        // A normal within 1/64 of z: the object system's x axis comes from world y x normal.
        {"circle with a nearly vertical normal",
         steep.get(),
         0,
         {1.9999000074993754, 0, -0.019999000074993754},
         {0, 2, 0},
         0},
        {"polyline straight", bulged.get(), 0.25, {2.5, 0, 0}, {10, 0, 0}, 2.5},
        {"polyline arc", bulged.get(), 1.5, {12, 2, 0}, {0, 2 * kPi, 0}, 10 + kPi},
        {"polyline end", bulged.get(), 2, {10, 4, 0}, {-2 * kPi, 0, 0}, 10 + 2 * kPi},
        {"polyline with normal and elevation", below.get(), 0.5, {-2.5, 2, -3}, {-3, 0, 0}, 1.5},
        {"2D polyline clockwise arc", pl2d, 0.5, {2, 2, 1}, {2 * kPi, 0, 0}, kPi},
        {"2D polyline second segment", pl2d, 1.5, {4, 1.5, 1}, {0, 3, 0}, 2 * kPi + 1.5},
        {"ellipse", el.get(), kPi / 2, {1, 2, 0}, {-4, 0, 0}, 4.844224110273816},
        {"spline", quad.get(), 0.5, {1, 1, 0}, {2, 0, 0}, 1.4789428575445946},
        {"rational spline",
         quarter.get(),
         0.5,
         {kRoot2 / 2, kRoot2 / 2, 0},
         {-1.1715728752538097, 1.1715728752538097, 0},
         kPi / 4},
        // Chord-length parameters: the middle fit point sits at 5.
        {"fit-point spline", fit.get(), 5, {3, 4, 0}, {0.6, 0, 0}, kNaN},
        {"ray", r.get(), 3, {1, 4, 0}, {0, 1, 0}, 3},
        {"xline", x.get(), -5, {-2, -3, 0}, {0.6, 0.8, 0}, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(near(curvePointAtParam(db, *c.e, c.param), c.point));
        EXPECT_TRUE(near(curveFirstDerivative(db, *c.e, c.param), c.derivative, 1e-8));
        if (!std::isnan(c.dist)) {
            auto d = curveDistAtParam(db, *c.e, c.param);
            ASSERT_TRUE(d);
            EXPECT_NEAR(*d, c.dist, 1e-9);
        }
    }
}

TEST_F(CurveTest, StartAndEndParameters) {
    struct Case {
        const char* name;
        std::shared_ptr<Entity> e;
        std::optional<double> start, end;
    };
    const Case cases[] = {
        {"line", line({0, 0, 0}, {3, 4, 0}), 0, 5},
        {"arc across zero", arc({0, 0, 0}, 1, 30, -30), kPi / 6, kPi / 6 + 5 * kPi / 3},
        {"arc of a full turn", arc({0, 0, 0}, 1, 0, 360), 0, 2 * kPi},
        {"circle", circle({0, 0, 0}, 1), 0, 2 * kPi},
        {"open polyline", pline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), 0, 2},
        {"closed polyline", pline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true), 0, 3},
        {"elliptic arc", ellipse({0, 0, 0}, {2, 0, 0}, 0.5, 1, 0.5), 1, 0.5 + 2 * kPi},
        {"spline", bezier({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}), 0, 1},
        {"ray", ray({0, 0, 0}, {1, 0, 0}), 0, std::nullopt},
        {"xline", xline({0, 0, 0}, {1, 0, 0}), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = curveStartParam(db, *c.e), e = curveEndParam(db, *c.e);
        ASSERT_EQ(s.has_value(), c.start.has_value());
        ASSERT_EQ(e.has_value(), c.end.has_value());
        if (s) {
            EXPECT_NEAR(*s, *c.start, 1e-12);
        }
        if (e) {
            EXPECT_NEAR(*e, *c.end, 1e-12);
        }
    }
}

// Parameter -> point -> parameter and parameter -> distance -> parameter come back, and the
// distance grows along every curve.
TEST_F(CurveTest, ParameterPointAndDistanceRoundTrips) {
    Polyline* pl2d = addPolyline2d(db, {{0, 0, 0.4}, {5, 1, -0.7}, {9, -2, 0}, {12, 3, 0}});
    std::vector<std::pair<const char*, std::shared_ptr<Entity>>> curves = {
        {"line", line({1, 2, 3}, {-4, 6, 0})},
        {"arc", arc({1, 1, 2}, 3, 300, 100, {0.2, -0.3, 1})},
        {"circle", circle({1, 1, 0}, 2, {1, 1, 1})},
        {"polyline", pline({{0, 0, 0.5}, {4, 0, 0}, {4, 3, -1}, {0, 6, 0.2}}, true)},
        {"ellipse", ellipse({1, 0, 0}, {3, 1, 0}, 0.3, 0.2, 5.5)},
        {"spline", bezier({{0, 0, 0}, {1, 3, 1}, {3, -1, 0}, {4, 2, 2}}, {1, 2, 0.5, 1})},
        {"fit spline", fitSpline({{0, 0, 0}, {2, 1, 0}, {3, 3, 0}, {6, 2, 1}})},
    };
    for (const auto& [name, e] : curves) {
        SCOPED_TRACE(name);
        double s = *curveStartParam(db, *e), end = *curveEndParam(db, *e);
        double previous = -1;
        for (int i = 0; i <= 20; ++i) {
            double p = s + (end - s) * i / 20;
            auto pt = curvePointAtParam(db, *e, p);
            ASSERT_TRUE(pt);
            auto d = curveDistAtParam(db, *e, p);
            ASSERT_TRUE(d);
            EXPECT_GT(*d, previous);
            previous = *d;
            auto back = curveParamAtDist(db, *e, *d);
            ASSERT_TRUE(back);
            EXPECT_NEAR(*back, p, 1e-8);
            bool closedEnd = i == 20 && dist(*pt, *curvePointAtParam(db, *e, s)) < 1e-9;
            if (closedEnd) continue;  // the start is as near
            auto at = curveParamAtPoint(db, *e, *pt);
            ASSERT_TRUE(at);
            EXPECT_NEAR(*at, p, 1e-8);
        }
    }
    // The 2D polyline through the host's database.
    for (double p : {0.0, 0.3, 1.0, 1.7, 2.5, 3.0}) {
        auto pt = curvePointAtParam(db, *pl2d, p);
        ASSERT_TRUE(pt);
        EXPECT_NEAR(*curveParamAtPoint(db, *pl2d, *pt), p, 1e-9);
        EXPECT_NEAR(*curveParamAtDist(db, *pl2d, *curveDistAtParam(db, *pl2d, p)), p, 1e-9);
    }
}

TEST_F(CurveTest, PointOffTheCurveGivesTheParameterOfTheNearestPoint) {
    auto l = line({0, 0, 0}, {10, 0, 0});
    EXPECT_NEAR(*curveParamAtPoint(db, *l, {4, 3, 0}), 4, 1e-12);
    EXPECT_NEAR(*curveParamAtPoint(db, *l, {-4, 3, 0}), 0, 1e-12);
    auto a = arc({0, 0, 0}, 2, 0, 180);
    EXPECT_NEAR(*curveParamAtPoint(db, *a, {0, 5, 0}), kPi / 2, 1e-12);
    EXPECT_NEAR(*curveParamAtPoint(db, *a, {1, -5, 0}), 0, 1e-12);
}

TEST_F(CurveTest, ParametersAndDistancesOutsideTheCurveGiveNothing) {
    auto l = line({0, 0, 0}, {10, 0, 0});
    auto p = pline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    auto r = ray({0, 0, 0}, {1, 0, 0});
    EXPECT_FALSE(curvePointAtParam(db, *l, 10.01));
    EXPECT_FALSE(curvePointAtParam(db, *l, -0.01));
    EXPECT_FALSE(curvePointAtParam(db, *p, 2.5));
    EXPECT_FALSE(curveParamAtDist(db, *p, 2.5));
    EXPECT_FALSE(curveParamAtDist(db, *r, -1));
    EXPECT_FALSE(curvePointAtParam(db, *l, kNaN));
    EXPECT_TRUE(near(curvePointAtParam(db, *r, 1e6), {1e6, 0, 0}));
    EXPECT_TRUE(near(curvePointAtParam(db, *l, 10 + 1e-12), {10, 0, 0}));
}

// A zero-length segment (as splitting a polyline at a vertex leaves) stays a point of the
// polyline: no length, no direction, and the rest of the polyline is unaffected.
TEST_F(CurveTest, CoincidentVerticesMakeAPointSegment) {
    auto p = pline({{0, 0, 0}, {4, 0, 0}, {4, 0, 0}, {4, 3, 0}});
    EXPECT_TRUE(near(curvePointAtParam(db, *p, 1.5), {4, 0, 0}));
    EXPECT_TRUE(near(curveFirstDerivative(db, *p, 1.5), {0, 0, 0}));
    EXPECT_NEAR(*curveDistAtParam(db, *p, 2), 4, 1e-12);
    EXPECT_NEAR(*curveDistAtParam(db, *p, 3), 7, 1e-12);
    EXPECT_NEAR(*curveParamAtDist(db, *p, 5), 2 + 1.0 / 3, 1e-12);
    auto offset = curveOffset(db, *p, 1);
    ASSERT_EQ(offset.size(), 1u);
    auto& o = static_cast<LwPolyline&>(*offset[0]);
    ASSERT_EQ(o.vertices.size(), 3u);
    EXPECT_TRUE(near(Vec3{o.vertices[1].x, o.vertices[1].y, 0}, {3, 1, 0}));
}

// ---- closest points -----------------------------------------------------------------------

TEST_F(CurveTest, ClosestPointBoundedAndExtended) {
    struct Case {
        const char* name;
        std::shared_ptr<Entity> e;
        Vec3 p;
        Vec3 bounded, extended;
    };
    auto corner = pline({{0, 0, 0}, {10, 0, 1}, {10, 4, 0}});  // a straight, then a half circle
    const double h = 5 / std::sqrt(101.0);
    const Case cases[] = {
        {"line beyond its end", line({0, 0, 0}, {10, 0, 0}), {15, 3, 0}, {10, 0, 0}, {15, 0, 0}},
        {"line above its middle", line({0, 0, 0}, {10, 0, 0}), {4, -2, 5}, {4, 0, 0}, {4, 0, 0}},
        {"arc", arc({0, 0, 0}, 5, 0, 90), {10, -1, 0}, {5, 0, 0}, {10 * h, -h, 0}},
        {"circle", circle({1, 1, 0}, 2), {1, 5, 0}, {1, 3, 0}, {1, 3, 0}},
        {"polyline arc", corner, {12.5, 2, 0}, {12, 2, 0}, {12, 2, 0}},
        {"polyline before its start", corner, {-100, 1, 0}, {0, 0, 0}, {-100, 0, 0}},
        // The half circle extended around its circle reaches the point itself.
        {"polyline arc extended", corner, {8, 2, 0}, {8, 0, 0}, {8, 2, 0}},
        {"ellipse", ellipse({0, 0, 0}, {4, 0, 0}, 0.5), {0, 5, 0}, {0, 2, 0}, {0, 2, 0}},
        {"elliptic arc",
         ellipse({0, 0, 0}, {4, 0, 0}, 0.5, 0, kPi / 2),
         {1, -3, 0},
         {4, 0, 0},
         {0.8814834184073185, -1.9508323212844914, 0}},
        {"spline", bezier({{0, 0, 0}, {1, 2, 0}, {2, 0, 0}}), {1, 3, 0}, {1, 1, 0}, {1, 1, 0}},
        {"ray", ray({0, 0, 0}, {1, 0, 0}), {-5, 2, 0}, {0, 0, 0}, {-5, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(near(curveClosestPoint(db, *c.e, c.p, false), c.bounded));
        EXPECT_TRUE(near(curveClosestPoint(db, *c.e, c.p, true), c.extended));
    }
}

TEST_F(CurveTest, ClosestPointInPlaneTakesTheCrossingNearestThePoint) {
    struct Case {
        const char* name;
        std::shared_ptr<Entity> e;
        Vec3 p, normal;
        Vec3 expected;
    };
    const double r21 = std::sqrt(21.0);
    auto c5 = circle({0, 0, 0}, 5);
    auto zigzag = pline({{0, 0, 0}, {10, 1, 0}, {0, 2, 0}, {10, 3, 0}});
    auto wave = fitSpline({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, -1, 0}, {4, 0, 0}});
    const Case cases[] = {
        {"circle from below", c5, {-2, -10, 0}, {0, 1, 0}, {-2, -r21, 0}},
        {"circle from above", c5, {-2, 10, 0}, {0, 1, 0}, {-2, r21, 0}},
        {"circle from inside", c5, {-2, 1, 0}, {0, -3, 0}, {-2, r21, 0}},
        {"point above the plane", c5, {-2, -10, 3}, {0, 1, 0}, {-2, -r21, 0}},
        {"line missing the circle", c5, {7, 0, 0}, {0, 1, 0}, {5, 0, 0}},
        {"normal along z: the plan view", c5, {0, 10, 7}, {0, 0, 1}, {0, 5, 0}},
        {"zigzag crossed three times", zigzag, {5, 2.6, 0}, {0, 1, 0}, {5, 2.5, 0}},
        {"zigzag from below", zigzag, {5, -7, 0}, {0, 1, 0}, {5, 0.5, 0}},
        {"tick across to a bottom edge",
         line({0, 0, 0}, {20, 0, 0}),
         {2, 4, 0},
         {0, 20, 0},
         {2, 0, 0}},
        {"ellipse",
         ellipse({0, 0, 0}, {4, 0, 0}, 0.5),
         {2, -5, 0},
         {0, 1, 0},
         {2, -std::sqrt(3.0), 0}},
        {"spline crossed three times", wave, {2.6, 0, 0}, {1, 0, 0}, {2, 0, 0}},
        {"spline near its end", wave, {3.5, 0, 0}, {1, 0, 0}, {4, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(
            near(curveClosestPointInPlane(db, *c.e, c.p, c.normal, false), c.expected, 1e-8));
    }
    // Extended, a line reaches across to the point's line.
    EXPECT_TRUE(
        near(curveClosestPointInPlane(db, *line({0, 0, 0}, {1, 0, 0}), {5, 3, 0}, {0, 1, 0}, true),
             {5, 0, 0}));
    EXPECT_FALSE(curveClosestPointInPlane(db, *c5, {0, 0, 0}, {0, 0, 0}, false));
}

// ---- offsets ------------------------------------------------------------------------------

std::vector<std::array<double, 3>> verticesOf(const Entity& e) {
    std::vector<std::array<double, 3>> out;
    for (const LwVertex& v : static_cast<const LwPolyline&>(e).vertices)
        out.push_back({v.x, v.y, v.bulge});
    return out;
}
::testing::AssertionResult sameVertices(const std::vector<std::unique_ptr<Entity>>& got,
                                        const std::vector<std::array<double, 3>>& want) {
    if (got.size() != 1 || got[0]->kind != Kind::LwPolyline)
        return ::testing::AssertionFailure() << got.size() << " results";
    auto v = verticesOf(*got[0]);
    bool ok = v.size() == want.size();
    for (std::size_t i = 0; ok && i < v.size(); ++i)
        for (int k = 0; k < 3; ++k) ok = ok && std::fabs(v[i][k] - want[i][k]) <= 1e-9;
    if (ok) return ::testing::AssertionSuccess();
    std::ostringstream s;
    for (auto& [x, y, b] : v) s << "(" << x << ", " << y << ", " << b << ") ";
    return ::testing::AssertionFailure() << "got " << s.str();
}

TEST_F(CurveTest, OffsetsOfLinesArcsAndCircles) {
    struct Case {
        const char* name;
        std::shared_ptr<Entity> e;
        double d;
        Vec3 start;  // of the offset
        std::optional<double> radius;
    };
    const Case cases[] = {
        {"line, positive to the left", line({0, 0, 0}, {10, 0, 0}), 2, {0, 2, 0}, {}},
        {"line, negative to the right", line({0, 0, 0}, {10, 0, 0}), -2, {0, -2, 0}, {}},
        {"line along y", line({0, 0, 0}, {0, 10, 0}), 1, {-1, 0, 0}, {}},
        // Left as seen from the side the normal points to.
        {"line with normal -z", line({0, 0, 0}, {10, 0, 0}, {0, 0, -1}), 1, {0, -1, 0}, {}},
        {"ray", ray({0, 0, 0}, {1, 0, 0}), 1, {0, 1, 0}, {}},
        {"arc outward", arc({0, 0, 0}, 5, 0, 90), 1, {6, 0, 0}, 6},
        {"arc inward", arc({0, 0, 0}, 5, 0, 90), -1, {4, 0, 0}, 4},
        {"circle outward", circle({0, 0, 0}, 5), 1, {6, 0, 0}, 6},
        {"circle with normal -z inward", circle({0, 0, 0}, 5, {0, 0, -1}), -2, {-3, 0, 0}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto out = curveOffset(db, *c.e, c.d);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0]->kind, c.e->kind);
        EXPECT_EQ(out[0]->handle, 0u);
        EXPECT_TRUE(near(curvePointAtParam(db, *out[0], *curveStartParam(db, *out[0])), c.start));
        if (c.radius) {
            double r = out[0]->kind == Kind::Arc ? static_cast<Arc&>(*out[0]).radius
                                                 : static_cast<Circle&>(*out[0]).radius;
            EXPECT_NEAR(r, *c.radius, 1e-12);
        }
    }
    EXPECT_TRUE(curveOffset(db, *arc({0, 0, 0}, 5, 0, 90), -5).empty());
    EXPECT_TRUE(curveOffset(db, *circle({0, 0, 0}, 5), -6).empty());
}

TEST_F(CurveTest, BulgedPolylineOffsetBothWays) {
    const double b = std::tan(kPi / 8);
    struct Case {
        const char* name;
        std::shared_ptr<LwPolyline> p;
        double d;
        std::vector<std::array<double, 3>> expected;
    };
    const Case cases[] = {
        {"corner, inside",
         filletCorner(),
         0.5,
         {{0, 0.5, 0}, {10, 0.5, b}, {10.5, 1, 0}, {10.5, 10, 0}}},
        {"corner, outside: the arc grows",
         filletCorner(),
         -2,
         {{0, -2, 0}, {10, -2, b}, {13, 1, 0}, {13, 10, 0}}},
        {"corner, the arc's radius vanishes",
         filletCorner(),
         1,
         {{0, 1, 0}, {10, 1, 0}, {10, 10, 0}}},
        {"corner, beyond the arc's radius: the lines meet",
         filletCorner(),
         2,
         {{0, 2, 0}, {9, 2, 0}, {9, 10, 0}}},
        {"half-circle turn inside",
         pline({{0, 0, 0}, {10, 0, 1}, {10, 4, 0}, {0, 4, 0}}),
         1,
         {{0, 1, 0}, {10, 1, 1}, {10, 3, 0}, {0, 3, 0}}},
        {"half-circle turn outside",
         pline({{0, 0, 0}, {10, 0, 1}, {10, 4, 0}, {0, 4, 0}}),
         -1,
         {{0, -1, 0}, {10, -1, 1}, {10, 5, 0}, {0, 5, 0}}},
        {"closed rectangle inward",
         pline({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}}, true),
         1,
         {{1, 1, 0}, {9, 1, 0}, {9, 4, 0}, {1, 4, 0}}},
        {"closed rectangle outward: mitred",
         pline({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}}, true),
         -1,
         {{-1, -1, 0}, {11, -1, 0}, {11, 6, 0}, {-1, 6, 0}}},
        // Lines that cannot meet are joined round the vertex, on the outside of the turn.
        {"turning back",
         pline({{0, 0, 0}, {10, 0, 0}, {0, 0, 0}}),
         1,
         {{0, 1, 0}, {10, 1, -1}, {10, -1, 0}, {0, -1, 0}}},
        {"turning back the other way",
         pline({{10, 0, 0}, {0, 0, 0}, {10, 0, 0}}),
         1,
         {{10, -1, 0}, {0, -1, -1}, {0, 1, 0}, {10, 1, 0}}},
        {"a step: its short segment trimmed and kept",
         pline({{0, 0, 0}, {10, 0, 0}, {10, 1, 0}, {20, 1, 0}}),
         -2,
         {{0, -2, 0}, {12, -2, 0}, {12, -1, 0}, {20, -1, 0}}},
        {"a short segment whose offset turns back is dropped",
         pline({{0, 0, 0}, {10, 0, 0}, {10.5, 0.5, 0}, {10.5, 10, 0}}),
         2,
         {{0, 2, 0}, {8.5, 2, 0}, {8.5, 10, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(sameVertices(curveOffset(db, *c.p, c.d), c.expected));
    }
}

TEST_F(CurveTest, PolylineOffsetKeepsItsPlaneWidthsAndProperties) {
    auto p = pline({{0, 0, 0}, {10, 0, 0}}, false, {0, 0, -1}, 2);
    p->vertices[0].startWidth = 0.2, p->vertices[0].endWidth = 0.3;
    p->layer = "Edges", p->color = 3;
    auto out = curveOffset(db, *p, 1);
    ASSERT_EQ(out.size(), 1u);
    auto& o = static_cast<LwPolyline&>(*out[0]);
    EXPECT_EQ(o.layer, "Edges");
    EXPECT_EQ(o.color, 3);
    EXPECT_EQ(o.normal, (Vec3{0, 0, -1}));
    EXPECT_EQ(o.elevation, 2);
    EXPECT_EQ(o.vertices[0].startWidth, 0.2);
    EXPECT_EQ(o.vertices[0].endWidth, 0.3);
    // Seen from below (the normal's side) the offset lies to the left: world y + 1.
    EXPECT_TRUE(near(curvePointAtParam(db, o, 0), {0, 1, -2}));

    Polyline* pl2d = addPolyline2d(db, {{0, 0, 0}, {10, 0, std::tan(kPi / 8)}, {11, 1, 0}});
    EXPECT_TRUE(sameVertices(curveOffset(db, *pl2d, -2),
                             {{0, -2, 0}, {10, -2, std::tan(kPi / 8)}, {13, 1, 0}}));
}

TEST_F(CurveTest, EllipseOffsetIsASplineAtTheDistance) {
    auto el = ellipse({1, 1, 0}, {4, 0, 0}, 0.5);
    for (double d : {1.0, -0.5}) {
        SCOPED_TRACE(d);
        auto out = curveOffset(db, *el, d);
        ASSERT_EQ(out.size(), 1u);
        ASSERT_EQ(out[0]->kind, Kind::Spline);
        EXPECT_TRUE(
            near(curvePointAtParam(db, *out[0], *curveStartParam(db, *out[0])), {5 + d, 1, 0}));
        double len = length(db, *out[0]);
        for (int i = 0; i < 50; ++i) {
            auto p = pointAtDist(db, *out[0], len * i / 50);
            ASSERT_TRUE(p);
            auto c = curveClosestPoint(db, *el, *p, false);
            EXPECT_NEAR(dist(*p, *c), std::fabs(d), 1e-5);
            EXPECT_EQ(dist(*p, Vec3{1, 1, 0}) > dist(*c, Vec3{1, 1, 0}), d > 0);
        }
    }
    // The smallest radius of curvature (b*b/a = 1) cannot be offset inward.
    EXPECT_TRUE(curveOffset(db, *el, -1).empty());
}

// ---- intersections ------------------------------------------------------------------------

TEST_F(CurveTest, IntersectionsBoundedAndExtended) {
    struct Case {
        const char* name;
        std::shared_ptr<Entity> a, b;
        Extend extend;
        std::vector<Vec3> expected;
    };
    auto h = line({0, 0, 0}, {10, 0, 0});
    auto farLine = line({12, -5, 0}, {12, 5, 0});
    auto c5 = circle({0, 0, 0}, 5);
    auto quarter = arc({0, 0, 0}, 5, 0, 90);
    auto chord = line({-10, 3, 0}, {10, 3, 0});
    auto corner = filletCorner();
    const double y = 1 - std::sqrt(0.75);
    const double ex = 2.581988897471611, ey = 1.5275252316519465;
    const Case cases[] = {
        {"line x line", h, line({5, -5, 0}, {5, 5, 0}), Extend::None, {{5, 0, 0}}},
        {"lines apart", h, farLine, Extend::None, {}},
        {"first extended", h, farLine, Extend::This, {{12, 0, 0}}},
        {"other extended", h, farLine, Extend::Other, {}},
        {"both extended", h, farLine, Extend::Both, {{12, 0, 0}}},
        {"line x circle, in order along the line",
         line({-10, 0, 0}, {10, 0, 0}),
         c5,
         Extend::None,
         {{-5, 0, 0}, {5, 0, 0}}},
        {"reversed line", line({10, 0, 0}, {-10, 0, 0}), c5, Extend::None, {{5, 0, 0}, {-5, 0, 0}}},
        {"short line inside a circle", line({0, 0, 0}, {3, 0, 0}), c5, Extend::None, {}},
        {"short line extended",
         line({0, 0, 0}, {3, 0, 0}),
         c5,
         Extend::This,
         {{-5, 0, 0}, {5, 0, 0}}},
        {"line x arc", chord, quarter, Extend::None, {{4, 3, 0}}},
        {"line x arc extended", chord, quarter, Extend::Other, {{-4, 3, 0}, {4, 3, 0}}},
        {"tangent line", line({-10, 5, 0}, {10, 5, 0}), c5, Extend::None, {{0, 5, 0}}},
        {"circle x circle, in order along the first",
         c5,
         circle({8, 0, 0}, 5),
         Extend::None,
         {{4, 3, 0}, {4, -3, 0}}},
        {"arc x arc", quarter, arc({8, 0, 0}, 5, 90, 180), Extend::None, {{4, 3, 0}}},
        {"polyline x line",
         corner,
         line({5, -1, 0}, {12, 6, 0}),
         Extend::None,
         {{6, 0, 0}, {11, 5, 0}}},
        {"polyline arc x line",
         corner,
         line({10.5, -5, 0}, {10.5, 20, 0}),
         Extend::None,
         {{10.5, y, 0}}},
        {"polyline short of a line", corner, line({0, 20, 0}, {20, 20, 0}), Extend::None, {}},
        {"polyline's end segment extended",
         corner,
         line({0, 20, 0}, {20, 20, 0}),
         Extend::This,
         {{11, 20, 0}}},
        {"polyline x circle",
         pline({{-10, 0, 0}, {0, 0, 0}, {0, 10, 0}}),
         c5,
         Extend::None,
         {{-5, 0, 0}, {0, 5, 0}}},
        {"line x polyline, in order along the line",
         line({-10, 4, 0}, {10, 4, 0}),
         pline({{-6, 0, 0}, {-6, 10, 0}, {6, 10, 0}, {6, 0, 0}}),
         Extend::None,
         {{-6, 4, 0}, {6, 4, 0}}},
        {"line through a circle's plane",
         line({5, 0, -5}, {5, 0, 5}),
         c5,
         Extend::None,
         {{5, 0, 0}}},
        {"line through the plane inside the circle",
         line({3, 0, -5}, {3, 0, 5}),
         c5,
         Extend::None,
         {}},
        {"circles in crossing planes",
         c5,
         circle({0, 0, 0}, 5, {0, 1, 0}),
         Extend::None,
         {{5, 0, 0}, {-5, 0, 0}}},
        {"ellipse x line",
         line({2, -5, 0}, {2, 5, 0}),
         ellipse({0, 0, 0}, {4, 0, 0}, 0.5),
         Extend::None,
         {{2, -std::sqrt(3.0), 0}, {2, std::sqrt(3.0), 0}}},
        {"ellipse x circle",
         ellipse({0, 0, 0}, {4, 0, 0}, 0.5),
         circle({0, 0, 0}, 3),
         Extend::None,
         {{ex, ey, 0}, {-ex, ey, 0}, {-ex, -ey, 0}, {ex, -ey, 0}}},
        {"spline x line",
         bezier({{0, 0, 0}, {1, 2, 0}, {2, 0, 0}}),
         line({3, 0.75, 0}, {-1, 0.75, 0}),
         Extend::None,
         {{0.5, 0.75, 0}, {1.5, 0.75, 0}}},
        {"spline x circle",
         bezier({{-4, 0, 0}, {0, 8, 0}, {4, 0, 0}}),
         circle({0, 0, 0}, 3.5),
         Extend::None,
         {{-std::sqrt(10.0), 1.5, 0},
          {-std::sqrt(6.0), 2.5, 0},
          {std::sqrt(6.0), 2.5, 0},
          {std::sqrt(10.0), 1.5, 0}}},
        {"ray x line", ray({0, 0, 0}, {1, 0, 0}), line({-3, -1, 0}, {-3, 1, 0}), Extend::None, {}},
        {"ray extended",
         ray({0, 0, 0}, {1, 0, 0}),
         line({-3, -1, 0}, {-3, 1, 0}),
         Extend::This,
         {{-3, 0, 0}}},
        {"xline x polyline", xline({0, 2, 0}, {1, 0, 0}), corner, Extend::None, {{11, 2, 0}}},
        {"overlapping lines", h, line({5, 0, 0}, {15, 0, 0}), Extend::None, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(nearList(curveIntersections(db, *c.a, *c.b, c.extend), c.expected, 1e-8));
    }
}

// ---- extents ------------------------------------------------------------------------------

TEST_F(CurveTest, ExtentsExactForArcsAndBulgesTightForSplines) {
    struct Case {
        const char* name;
        std::shared_ptr<Entity> e;
        Vec3 min, max;
    };
    const Case cases[] = {
        {"arc over its top",
         arc({1, 1, 0}, 2, 45, 135),
         {1 - kRoot2, 1 + kRoot2, 0},
         {1 + kRoot2, 3, 0}},
        {"bulge", pline({{0, 0, 0}, {10, 0, 1}, {10, 4, 0}}), {0, 0, 0}, {12, 4, 0}},
        {"spline: the curve, not its control points",
         bezier({{0, 0, 0}, {1, 2, 0}, {2, 0, 0}}),
         {0, 0, 0},
         {2, 1, 0}},
        {"circle in the YZ plane", circle({0, 0, 3}, 2, {1, 0, 0}), {3, -2, -2}, {3, 2, 2}},
        {"ellipse",
         ellipse({0, 0, 0}, {3, 4, 0}, 0.5),
         {-std::sqrt(9 + 4.0), -std::sqrt(16 + 2.25), 0},
         {std::sqrt(9 + 4.0), std::sqrt(16 + 2.25), 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ext = entityExtents(db, *c.e);
        ASSERT_TRUE(ext);
        EXPECT_TRUE(near(ext->min, c.min));
        EXPECT_TRUE(near(ext->max, c.max));
    }
    EXPECT_FALSE(entityExtents(db, *ray({0, 0, 0}, {1, 0, 0})));
    Text t;
    t.text = "ABC";
    EXPECT_TRUE(entityExtents(db, t));
}

// ---- transformations ------------------------------------------------------------------------

// Points at the same distances along the curve, before and after, match through the map. A
// circle starts where its object system says, so its points need only lie on the moved one.
void expectMapped(const Database& db, const Entity& before, const Entity& after, const Matrix& m,
                  bool reversed = false, double tol = 1e-8) {
    double len = length(db, before);
    ASSERT_NEAR(length(db, after), len, tol);
    for (int i = 0; i <= 10; ++i) {
        double s = len * i / 10;
        auto a = pointAtDist(db, before, s);
        ASSERT_TRUE(a);
        Vec3 want = apply(m, *a);
        auto b = before.kind == Kind::Circle ? curveClosestPoint(db, after, want, false)
                                             : pointAtDist(db, after, reversed ? len - s : s);
        EXPECT_TRUE(near(b, want, tol)) << "at " << s;
    }
}

TEST_F(CurveTest, TransformMovesEveryCurveKind) {
    Polyline* pl2d = addPolyline2d(db, {{0, 0, 0.3}, {4, 1, 0}, {5, 5, -0.5}}, false, 2);
    std::vector<std::pair<const char*, std::shared_ptr<Entity>>> curves = {
        {"line", line({1, 2, 3}, {4, -1, 0})},
        {"arc", arc({1, 1, 0}, 2, 20, 200)},
        {"tilted arc", arc({1, 1, 1}, 2, 20, 200, {1, 2, 3})},
        {"circle", circle({1, 1, 0}, 2)},
        {"polyline", pline({{0, 0, 0.5}, {4, 0, 0}, {4, 3, -1}}, false, {0, 0, 1}, 1.5)},
        {"ellipse", ellipse({1, 0, 0}, {3, 1, 0}, 0.3, 0.2, 5.5)},
        {"spline", bezier({{0, 0, 0}, {1, 3, 1}, {3, -1, 0}, {4, 2, 2}}, {1, 2, 0.5, 1})},
    };
    const Matrix motions[] = {
        rigid({0, 0, 1}, kPi / 6, {5, -2, 1}),
        rigid({1, 1, 1}, 1.1, {-3, 4, 7}),
        rigid({0, 0, 1}, 0, {5.5e6, 5.7e6, 120}),
    };
    for (const Matrix& m : motions)
        for (const auto& [name, e] : curves) {
            SCOPED_TRACE(name);
            auto moved = std::shared_ptr<Entity>(static_cast<Entity*>(e->clone().release()));
            ASSERT_TRUE(transformEntity(db, *moved, m));
            expectMapped(db, *e, *moved, m, false, 1e-7);
        }
    // A 2D polyline's vertices move in the database.
    std::vector<Vec3> before;
    for (int i = 0; i <= 4; ++i) before.push_back(*curvePointAtParam(db, *pl2d, i * 0.5));
    Matrix m = rigid({0, 1, 0}, 0.4, {1, 2, 3});
    ASSERT_TRUE(transformEntity(db, *pl2d, m));
    for (int i = 0; i <= 4; ++i)
        EXPECT_TRUE(near(curvePointAtParam(db, *pl2d, i * 0.5), apply(m, before[i])));
}

TEST_F(CurveTest, MirrorKeepsArcsAndPolylinesFacingUp) {
    Matrix mirror = scaling(-1, 1, 1);
    auto a = arc({1, 1, 0}, 2, 0, 90);
    auto moved = std::make_shared<Arc>(static_cast<Arc&>(*a));
    ASSERT_TRUE(transformEntity(db, *moved, mirror));
    EXPECT_EQ(moved->normal(), kNormalZ);
    expectMapped(db, *a, *moved, mirror, true);

    auto p = pline({{0, 0, 0.5}, {4, 0, 0}, {4, 3, -1}, {0, 5, 0}});
    auto mp = std::make_shared<LwPolyline>(*p);
    ASSERT_TRUE(transformEntity(db, *mp, mirror));
    EXPECT_EQ(mp->normal, kNormalZ);
    EXPECT_EQ(mp->vertices[0].bulge, -0.5);
    expectMapped(db, *p, *mp, mirror);

    auto el = ellipse({1, 0, 0}, {3, 1, 0}, 0.3, 0.2, 2.5);
    auto me = std::make_shared<Ellipse>(static_cast<Ellipse&>(*el));
    ASSERT_TRUE(transformEntity(db, *me, mirror));
    EXPECT_EQ(me->normal, kNormalZ);
    expectMapped(db, *el, *me, mirror, true);
}

TEST_F(CurveTest, NonUniformScalingOnlyWhereTheShapeSurvives) {
    Matrix stretch = scaling(2, 1, 1);
    struct Case {
        const char* name;
        std::shared_ptr<Entity> e;
        bool accepted;
    };
    const Case cases[] = {
        {"line", line({0, 0, 0}, {1, 1, 0}), true},
        {"straight polyline", pline({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}), true},
        {"spline", bezier({{0, 0, 0}, {1, 2, 0}, {2, 0, 0}}), true},
        {"arc", arc({0, 0, 0}, 1, 0, 90), false},
        {"circle", circle({0, 0, 0}, 1), false},
        {"bulged polyline", pline({{0, 0, 0.5}, {1, 1, 0}}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto copy = std::shared_ptr<Entity>(static_cast<Entity*>(c.e->clone().release()));
        auto start = *curvePointAtParam(db, *c.e, *curveStartParam(db, *c.e));
        EXPECT_EQ(transformEntity(db, *copy, stretch), c.accepted);
        auto after = *curvePointAtParam(db, *copy, *curveStartParam(db, *copy));
        EXPECT_TRUE(near(after, c.accepted ? apply(stretch, start) : start));
    }
    // An ellipse stays an ellipse: every point of the stretched one lies on the new one.
    auto el = ellipse({1, 0, 0}, {3, 1, 0}, 0.4, 0.3, 4);
    auto stretched = std::make_shared<Ellipse>(static_cast<Ellipse&>(*el));
    ASSERT_TRUE(transformEntity(db, *stretched, stretch));
    EXPECT_LE(stretched->ratio, 1);
    for (int i = 0; i <= 10; ++i) {
        Vec3 p = apply(stretch, *curvePointAtParam(db, *el, 0.3 + 3.7 * i / 10));
        EXPECT_TRUE(near(curveClosestPoint(db, *stretched, p, false), p, 1e-9));
    }
    EXPECT_TRUE(near(curvePointAtParam(db, *stretched, *curveStartParam(db, *stretched)),
                     apply(stretch, *curvePointAtParam(db, *el, 0.3))));
    Matrix projective;
    projective.m[3][0] = 1;
    auto l = line({0, 0, 0}, {1, 0, 0});
    EXPECT_FALSE(transformEntity(db, *l, projective));
    EXPECT_FALSE(transformEntity(db, *l, scaling(1, 0, 1)));
}

TEST_F(CurveTest, TransformTextsAndBlockReferences) {
    Matrix m = rigid({0, 0, 1}, kPi / 2, {10, 0, 0});
    Text t;
    t.position = {1, 0, 0};
    t.rotation = 10;
    t.height = 2;
    ASSERT_TRUE(transformEntity(db, t, m));
    EXPECT_TRUE(near(t.position, {10, 1, 0}));
    EXPECT_NEAR(t.rotation, 100, 1e-9);
    Insert ins;
    ins.position = {2, 0, 0};
    ins.rotation = 0;
    ASSERT_TRUE(transformEntity(db, ins, m));
    EXPECT_TRUE(near(ins.position, {10, 2, 0}));
    EXPECT_NEAR(ins.rotation, 90, 1e-9);
    EXPECT_FALSE(transformEntity(db, t, scaling(1, 2, 1)));
}

// ---- frame independence -------------------------------------------------------------------

// Rotating and translating the curves and the query points rotates and translates the answers.
TEST_F(CurveTest, AnswersMoveWithTheCurves) {
    std::vector<std::pair<const char*, std::shared_ptr<Entity>>> curves = {
        {"line", line({0, 0, 0}, {10, 2, 0})},
        {"arc", arc({3, 1, 0}, 4, 10, 250)},
        {"circle", circle({4, 4, 0}, 3)},
        {"fillet corner", filletCorner()},
        {"bulged closed polyline", pline({{0, 0, 0.3}, {8, 0, -0.4}, {8, 6, 0}, {0, 6, 1}}, true)},
        {"ellipse", ellipse({5, 2, 0}, {4, 1, 0}, 0.5, 0.4, 5.9)},
        {"spline", fitSpline({{-2, -3, 0}, {2, 4, 0}, {6, 1, 0}, {12, 5, 0}})},
    };
    const Vec3 points[] = {{5, 5, 0}, {-3, 2, 0}, {11, -1, 0}, {4, 1, 2}};
    const Matrix motions[] = {
        rigid({0, 0, 1}, 0.65, {1000, -250, 3}),
        rigid({1, 2, 3}, 0.9, {-7, 11, 2}),
        rigid({0, 0, 1}, -2.2, {5.5e6, 5.7e6, 100}),
    };
    auto moveAll = [](const std::vector<Vec3>& v, const Matrix& m) {
        std::vector<Vec3> out;
        for (const Vec3& p : v) out.push_back(apply(m, p));
        return out;
    };
    for (const Matrix& m : motions) {
        std::vector<std::shared_ptr<Entity>> moved;
        for (const auto& [name, e] : curves) {
            moved.push_back(std::shared_ptr<Entity>(static_cast<Entity*>(e->clone().release())));
            ASSERT_TRUE(transformEntity(db, *moved.back(), m)) << name;
        }
        for (std::size_t i = 0; i < curves.size(); ++i) {
            SCOPED_TRACE(curves[i].first);
            const Entity& e = *curves[i].second;
            const Entity& me = *moved[i];
            for (const Vec3& p : points)
                for (bool extend : {false, true}) {
                    auto c = curveClosestPoint(db, e, p, extend);
                    ASSERT_TRUE(c);
                    EXPECT_TRUE(
                        near(curveClosestPoint(db, me, apply(m, p), extend), apply(m, *c), 1e-7));
                    Vec3 n{1, 0.5, 0};
                    auto cp = curveClosestPointInPlane(db, e, p, n, extend);
                    ASSERT_TRUE(cp);
                    EXPECT_TRUE(near(
                        curveClosestPointInPlane(db, me, apply(m, p), applyLinear(m, n), extend),
                        apply(m, *cp), 1e-7));
                }
            for (std::size_t j = 0; j < curves.size(); ++j)
                for (Extend x : {Extend::None, Extend::Both}) {
                    if (j == i) continue;
                    auto want = moveAll(curveIntersections(db, e, *curves[j].second, x), m);
                    auto got = curveIntersections(db, me, *moved[j], x);
                    if (e.kind == Kind::Circle) {  // its start does not move with it
                        auto order = [](const Vec3& a, const Vec3& b) {
                            return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
                        };
                        std::sort(want.begin(), want.end(), order);
                        std::sort(got.begin(), got.end(), order);
                    }
                    EXPECT_TRUE(nearList(got, want, 1e-6)) << "with " << curves[j].first;
                }
            for (double d : {0.5, -0.5}) {
                auto o = curveOffset(db, e, d), mo = curveOffset(db, me, d);
                ASSERT_EQ(o.size(), mo.size());
                for (std::size_t k = 0; k < o.size(); ++k)
                    expectMapped(db, *o[k], *mo[k], m, false, 1e-6);
            }
        }
    }
}

// ---- degenerate input ---------------------------------------------------------------------

TEST_F(CurveTest, DegenerateCurvesGiveEmptyResults) {
    auto badKnots = std::make_shared<Spline>();
    badKnots->degree = 3;
    badKnots->controlPoints = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}};
    badKnots->knots = {0, 0, 0, 1, 1, 1};
    auto zeroWeight =
        std::static_pointer_cast<Spline>(bezier({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {1, 0, 1}));
    std::vector<std::pair<const char*, std::shared_ptr<Entity>>> cases = {
        {"zero-length line", line({1, 1, 0}, {1, 1, 0})},
        {"line with a NaN end", line({0, 0, 0}, {kNaN, 1, 0})},
        {"zero-radius circle", circle({1, 1, 0}, 0)},
        {"negative radius arc", arc({1, 1, 0}, -2, 0, 90)},
        {"arc without sweep", arc({1, 1, 0}, 2, 30, 30)},
        {"flat ellipse", ellipse({0, 0, 0}, {2, 0, 0}, 0)},
        {"ellipse without an axis", ellipse({0, 0, 0}, {0, 0, 0}, 0.5)},
        {"polyline on one point", pline({{2, 2, 0}, {2, 2, 0}, {2, 2, 0.5}})},
        {"polyline of one vertex", pline({{2, 2, 0}}, true)},
        {"polyline with an infinite bulge", pline({{0, 0, INFINITY}, {1, 0, 0}})},
        {"spline with broken knots", badKnots},
        {"spline with a zero weight", zeroWeight},
        {"spline with one fit point", fitSpline({{1, 1, 0}, {1, 1, 0}})},
        {"ray without direction", ray({0, 0, 0}, {0, 0, 0})},
    };
    auto probe = line({-10, -10, 0}, {10, 10, 0});
    for (const auto& [name, e] : cases) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(isCurveEntity(*e));
        EXPECT_FALSE(curveStartParam(db, *e));
        EXPECT_FALSE(curveEndParam(db, *e));
        EXPECT_FALSE(curvePointAtParam(db, *e, 0));
        EXPECT_FALSE(curveParamAtPoint(db, *e, {0, 0, 0}));
        EXPECT_FALSE(curveDistAtParam(db, *e, 0));
        EXPECT_FALSE(curveParamAtDist(db, *e, 0));
        EXPECT_FALSE(curveFirstDerivative(db, *e, 0));
        EXPECT_FALSE(curveClosestPoint(db, *e, {0, 0, 0}, true));
        EXPECT_FALSE(curveClosestPointInPlane(db, *e, {0, 0, 0}, {0, 1, 0}, true));
        EXPECT_TRUE(curveOffset(db, *e, 1).empty());
        EXPECT_TRUE(curveIntersections(db, *e, *probe, Extend::Both).empty());
        EXPECT_TRUE(curveIntersections(db, *probe, *e, Extend::Both).empty());
        EXPECT_FALSE(entityExtents(db, *e));
    }
    // Not curves at all.
    Text t;
    EXPECT_FALSE(isCurveEntity(t));
    EXPECT_FALSE(curvePointAtParam(db, t, 0));
    Polyline mesh;
    mesh.flags = 16;
    EXPECT_FALSE(isCurveEntity(mesh));
    // Bad query values on a good curve.
    EXPECT_FALSE(curveClosestPoint(db, *probe, {kNaN, 0, 0}, false));
    EXPECT_FALSE(curveParamAtPoint(db, *probe, {INFINITY, 0, 0}));
    EXPECT_FALSE(curveParamAtDist(db, *probe, kNaN));
    EXPECT_TRUE(curveOffset(db, *probe, kNaN).empty());
}

// ---- the host -----------------------------------------------------------------------------

TEST(CurveHost, HeadlessHostAnswersFromItsDrawing) {
    Database db = Database::makeNew();
    ScriptSource input("test.scr", "");
    std::ostringstream out;
    HeadlessHost host(db, input, out, HostOptions{});
    Polyline* p = addPolyline2d(db, {{0, 0, 0}, {10, 0, 1}, {10, 4, 0}});
    EXPECT_TRUE(host.isCurve(*p));
    EXPECT_TRUE(near(host.pointAtParam(*p, 1.5), {12, 2, 0}));
    EXPECT_NEAR(*host.endParam(*p), 2, 1e-12);
    auto offsets = host.offsetCurves(*p, 1);
    ASSERT_EQ(offsets.size(), 1u);
    EXPECT_EQ(offsets[0]->kind, Kind::LwPolyline);
    auto across = line({5, -5, 0}, {5, 5, 0});
    EXPECT_TRUE(nearList(host.intersectWith(*p, *across, Extend::None), {{5, 0, 0}}));
    ASSERT_TRUE(host.transformBy(*p, rigid({0, 0, 1}, 0, {1, 1, 0})));
    EXPECT_TRUE(near(host.pointAtParam(*p, 0), {1, 1, 0}));
    auto ext = host.extents(*p);
    ASSERT_TRUE(ext);
    EXPECT_TRUE(near(ext->max, {13, 5, 0}));
    Text t;
    EXPECT_FALSE(host.isCurve(t));
}

}  // namespace
}  // namespace wendu::host
