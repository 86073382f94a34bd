#include "geometry/toolkit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "core/host.h"

namespace wendu::geometry {

namespace {

Vec3 plus(const Vec3& a, const Vec3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 minus(const Vec3& a, const Vec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 times(double k, const Vec3& v) {
    return {k * v.x, k * v.y, k * v.z};
}

double length(const Vec3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
double distance(const Point& a, const Point& b) {
    return length(minus(b, a));
}
double distance2(const Point2& a, const Point2& b) {
    double dx = b.x - a.x, dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Direction angle of (dx, dy) in [0, 2π), the range of the host's angle operation.
double directionAngle(double dx, double dy) {
    double a = std::atan2(dy, dx);
    if (a < 0) a += 2 * piValue();
    // A tiny negative angle rounds to 2π itself; keep the half-open range.
    if (a >= 2 * piValue()) a = 0;
    return a;
}

// Shared by distanceToLine and distanceToLine2, from the three side lengths: d1 = |ab|,
// d2 = |ac|, d3 = |bc|.
double distanceFromSides(double d1, double d2, double d3) {
    if (d3 == 0) return d1;  // no line: the distance to its one point
    double t = (d1 * d1 + d3 * d3 - d2 * d2) / (2 * d3);
    if (std::abs(d1 - std::abs(t)) <= 0.00001) return 0;
    // Rounding can make t a hair longer than d1 for far-away points; that is on the line.
    return std::sqrt(std::max(0.0, d1 * d1 - t * t));
}

double clockwiseBulgeOfAngles(double a1, double a2) {
    if (a1 > a2) return std::tan((a2 - a1) / 4);
    return std::tan((2 * piValue() - a1 + a2) / 4);
}

std::optional<Point3> curveEnd(Host& host, const Entity& curve, bool atStart) {
    auto param = atStart ? host.startParam(curve) : host.endParam(curve);
    if (!param) return std::nullopt;
    return host.pointAtParam(curve, *param);
}

}  // namespace

double piValue() {
    return 4 * std::atan(1.0);
}

double degToRad(double degrees) {
    return degrees / 180 * piValue();
}

double signOf(double x) {
    if (x > 0) return 1;
    if (x < 0) return -1;
    return 0;
}

Point2 makePoint2(double x, double y) {
    return {x, y};
}

Point polarPoint(const Point& base, double distance, double angle) {
    return {base.x + distance * std::cos(angle), base.y + distance * std::sin(angle), base.z};
}

double bulgeOfAngle(double includedAngle) {
    return std::tan(includedAngle / 4);
}

double angleOf(const Point& p1, const Point& p2) {
    return directionAngle(p2.x - p1.x, p2.y - p1.y);
}

double angleOf2(const Point2& p1, const Point2& p2) {
    return directionAngle(p2.x - p1.x, p2.y - p1.y);
}

double arcRadiusFromBulge(const Point2& p1, const Point2& p2, double bulge) {
    double h = distance2(p1, p2) / 2;
    double s = std::abs(bulge) * h;  // the rise of the arc over the chord
    if (s == 0) return 0;
    double r = (s * s + h * h) / (2 * s);
    return std::isfinite(r) ? r : 0;
}

Point2 arcCentreFromBulge(const Point2& p1, const Point2& p2, double bulge) {
    double r = arcRadiusFromBulge(p1, p2, bulge);
    double theta = 4 * std::atan(std::abs(bulge));
    double alpha = (piValue() - theta) / 2;
    double phi = bulge > 0 ? angleOf2(p1, p2) + alpha : angleOf2(p1, p2) - alpha;
    return {p1.x + r * std::cos(phi), p1.y + r * std::sin(phi)};
}

Vector vectorFromTo(const Point& p1, const Point& p2) {
    return minus(p2, p1);
}

Vector unitVectorFromTo(const Point& p1, const Point& p2) {
    Vector v = minus(p2, p1);
    double len = length(v);
    if (len == 0) return {};
    return times(1 / len, v);
}

double distanceToLine2(const Point2& a, const Point2& b, const Point2& c) {
    return distanceFromSides(distance2(a, b), distance2(a, c), distance2(b, c));
}

double distanceToLine(const Point& a, const Point& b, const Point& c) {
    return distanceFromSides(distance(a, b), distance(a, c), distance(b, c));
}

bool curveJoins(const Entity& curve, const Point& p, const Point& q) {
    Host& host = currentHost();
    auto s = curveEnd(host, curve, true);
    auto e = curveEnd(host, curve, false);
    if (!s || !e) return false;
    constexpr double kTolerance = 0.0001;
    return (distance(p, *e) < kTolerance && distance(q, *s) < kTolerance) ||
           (distance(q, *e) < kTolerance && distance(p, *s) < kTolerance);
}

double extentsWidth(const Entity& entity) {
    auto box = currentHost().extents(entity);
    return box ? box->max.x - box->min.x : 0;
}

double extentsHeight(const Entity& entity) {
    auto box = currentHost().extents(entity);
    return box ? box->max.y - box->min.y : 0;
}

Vector unitNormal(const Point& p1, const Point& p2) {
    Vector u = unitVectorFromTo(p1, p2);
    return {-u.y, u.x, 0};
}

Point lineIntersection(const Point& a, const Point& b, const Point& c, const Point& d) {
    Vec3 u = minus(b, a), v = minus(d, c), w = minus(c, a);
    double den = u.x * v.y - u.y * v.x;
    if (std::abs(den) <= 1e-9) return {0, 0, 0};
    double t = (v.y * w.x - v.x * w.y) / den;
    return plus(a, times(t, u));
}

double roundToStep(double x, double step, bool up) {
    if (step == 0) return x;
    double r = up ? step * std::ceil(x / step) : step * std::floor(x / step);
    return std::isfinite(r) ? r : x;
}

double remainderOf(double a, double b) {
    double q = a / b;
    if (std::isnan(q)) return a;
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    auto n = static_cast<std::int32_t>(std::clamp(std::trunc(q), kMin, kMax));
    double r = a - b * n;
    return std::isfinite(r) ? r : a;
}

double clockwiseBulge(const Point& p1, const Point& p2, const Point& c) {
    return clockwiseBulgeOfAngles(angleOf(c, p1), angleOf(c, p2));
}

double clockwiseBulge2(const Point2& p1, const Point2& p2, const Point2& c) {
    return clockwiseBulgeOfAngles(angleOf2(c, p1), angleOf2(c, p2));
}

Point pointTowards(const Point& a, const Point& b, double distance) {
    if (distance == 0) return a;
    Vec3 v = minus(b, a);
    double len = length(v);
    if (len == 0) return a;
    return plus(a, times(distance / len, v));
}

Point perpendicularFoot(const Point& a, const Point& b, const Point& c) {
    double h = distanceToLine(a, b, c);
    if (h <= 1e-7) return a;
    double ab = distance(a, b);
    double s = std::sqrt(std::max(0.0, ab * ab - h * h));
    Point p = pointTowards(b, c, s);
    if (distance(a, p) > 1.000001 * h) p = pointTowards(c, b, distance(b, c) + s);
    return p;
}

std::vector<ObjectId> idUnion(const std::vector<ObjectId>& a, const std::vector<ObjectId>& b) {
    std::vector<ObjectId> result = a;
    for (ObjectId id : b)
        if (std::find(result.begin(), result.end(), id) == result.end()) result.push_back(id);
    return result;
}

PointList offsetSegment(const Point& a, const Point& b, const Point& side, double distance) {
    Point foot = perpendicularFoot(side, a, b);
    Vector v = minus(side, foot);
    return {pointTowards(a, plus(a, v), distance), pointTowards(b, plus(b, v), distance)};
}

PointList circleLineIntersection(const Point& centre, double radius, const Point& b,
                                 const Point& c) {
    double h = distanceToLine(centre, b, c);
    Point foot = perpendicularFoot(centre, b, c);
    if (std::abs(h - radius) < 0.0001) return {foot};
    if (h > radius) return {};  // the line misses the circle
    double mf = distance(centre, foot);
    double s = std::sqrt(std::max(0.0, radius * radius - mf * mf));  // half the chord
    double e = distance(b, foot);
    if (e == 0) {
        // No direction from b to the foot: take the line's own direction from b to c.
        Vector w = unitVectorFromTo(b, c);
        return {minus(foot, times(s, w)), plus(foot, times(s, w))};
    }
    return {pointTowards(b, foot, e - s), pointTowards(b, foot, e + s)};
}

PointList filletCorner(const Point& a, const Point& b, const Point& c, const Point& d,
                       double radius, const Point& side) {
    PointList l1 = offsetSegment(a, b, side, radius);
    PointList l2 = offsetSegment(c, d, side, radius);
    Point centre = lineIntersection(l1[0], l1[1], l2[0], l2[1]);
    return {centre, perpendicularFoot(centre, a, b), perpendicularFoot(centre, c, d)};
}

}  // namespace wendu::geometry
