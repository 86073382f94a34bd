#include "islands/island_geometry.h"

#include <charconv>
#include <cmath>

#include "geometry/toolkit.h"
#include "islands/wyspa.h"

namespace wendu {

namespace {

// Below these, two points are one point and a point lies on a line (the toolkit's own
// offset treats a side point within 1e-7 of the line as on it).
constexpr double kSamePoint = 1e-9;
constexpr double kOnLine = 1e-7;
// The toolkit's test for parallel lines: the cross product of the two direction vectors.
constexpr double kParallel = 1e-9;
// A bulge beyond this is a turn of nearly a full circle: no island outline has one.
constexpr double kLargestBulge = 1e6;
// A straight stretch this much shorter than nothing is rounding, not a reversal.
constexpr double kBackwardsTolerance = 1e-9;

double distance(const Point& a, const Point& b) {
    return std::hypot(b.x - a.x, b.y - a.y, b.z - a.z);
}

// The decimal number at the start of the text, as the C library's atof reads it (leading
// blanks, an optional sign); 0 when there is none or it is not finite.
double leadingNumber(const std::string& text) {
    std::size_t i = text.find_first_not_of(" \t\r\n\f\v");
    if (i == std::string::npos) return 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    // A sign followed by another sign is no number.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) return 0;
    double value = 0;
    auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (error != std::errc() || end == text.data() + i || !std::isfinite(value)) return 0;
    return negative ? -value : value;
}

bool finite(const Point& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

std::string problemOf(const char* what, const char* why) {
    return std::string("\nThe island cannot be drawn: ") + what + " " + why;
}

}  // namespace

std::optional<double> SlantAngle(const std::string& slant) {
    std::size_t colon = slant.find(':');
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    double a = leadingNumber(slant.substr(0, colon));
    double b = leadingNumber(slant.substr(colon + 1));
    return std::atan(a / b);
}

bool UsableSlant(double theta) {
    // atan of a ratio too large to be told from π/2 leaves the tip on the base: not usable.
    return theta > 0 && theta < piValue() / 2;
}

bool IslandConstruction::start() {
    std::optional<double> theta = SlantAngle(island_.A);
    if (!theta) return false;
    theta_ = *theta;
    if (!UsableSlant(theta_)) {
        fail(kSlantProblem);
        return false;
    }
    const Point E = island_.E.at, D = island_.D.at;
    if (!(island_.R > 0) || !std::isfinite(island_.R)) {
        fail(kRadiusProblem);
        return false;
    }
    if (!finite(E) || !finite(D) || !(distance(E, D) > kDirectionClearance)) {
        fail(kDirectionProblem);
        return false;
    }
    if (!(island_.S > 0) || !std::isfinite(island_.S)) {
        fail(kWidthProblem);
        return false;
    }
    frame_.E = E;
    frame_.D = D;
    frame_.u = unitVectorFromTo(E, D);
    frame_.n = unitNormal(E, D);
    frame_.C = pointTowards(E, D, -island_.R);
    return true;
}

EdgeLine IslandConstruction::line(const Point& a, const Point& b, const char* what) {
    if (!(distance(a, b) > kSamePoint)) fail(problemOf(what, "has no direction."));
    return {a, b};
}

EdgeLine IslandConstruction::offset(const EdgeLine& l, const Point& side, double d,
                                    const char* what) {
    if (!(distance(l.a, l.b) > kSamePoint)) {
        fail(problemOf(what, "has no direction."));
        return l;
    }
    if (!(distanceToLine(side, l.a, l.b) > kOnLine)) {
        fail(problemOf(what, "has no side to move to."));
        return l;
    }
    PointList moved = offsetSegment(l.a, l.b, side, d);
    return {moved[0], moved[1]};
}

Point IslandConstruction::crossing(const EdgeLine& first, const EdgeLine& second,
                                   const char* what) {
    const Vector u = vectorFromTo(first.a, first.b), v = vectorFromTo(second.a, second.b);
    if (!(std::abs(u.x * v.y - u.y * v.x) > kParallel)) {
        fail(problemOf(what, "does not exist: its lines are parallel."));
        return first.a;
    }
    return lineIntersection(first.a, first.b, second.a, second.b);
}

Bend IslandConstruction::bend(const EdgeLine& first, const EdgeLine& second, double radius,
                              const Point& side, const char* what) {
    // filletCorner offsets both lines toward the side point and crosses them.
    const EdgeLine a = offset(first, side, radius, what);
    const EdgeLine b = offset(second, side, radius, what);
    crossing(a, b, what);
    if (failed()) return {first.a, first.a, first.a};
    PointList fillet = filletCorner(first.a, first.b, second.a, second.b, radius, side);
    return {fillet[0], fillet[1], fillet[2]};
}

Rounding IslandConstruction::rounding(const EdgeLine& lane, double radius, const char* missed) {
    const Point E = frame_.E, C = frame_.C;
    const EdgeLine moved = offset(lane, E, -radius, "the lane edge");
    const double circle = island_.R + radius;
    PointList k;
    if (!failed() && circle > 0) k = circleLineIntersection(C, circle, moved.a, moved.b);
    if (failed()) return {E, E, E};
    if (k.empty()) {
        fail(missed);
        return {E, E, E};
    }
    Point M = k[0];
    if (k.size() == 2 && !(distance(k[0], E) < distance(k[1], E))) M = k[1];
    return {M, perpendicularFoot(M, lane.a, lane.b), pointTowards(M, C, radius)};
}

void IslandConstruction::forward(const Point& from, const Point& to, const Vector& direction,
                                 const std::string& message) {
    const double length = std::hypot(direction.x, direction.y, direction.z);
    if (!(length > 0)) return;
    const double along = ((to.x - from.x) * direction.x + (to.y - from.y) * direction.y +
                          (to.z - from.z) * direction.z) /
                         length;
    // Rounding leaves a stretch of no length a hair either way.
    if (along < -kBackwardsTolerance) fail(message);
}

void IslandConstruction::fail(const std::string& message) {
    if (problem_.empty()) problem_ = message;
}

IslandDrawing IslandConstruction::finish(std::vector<Outline> outlines) {
    if (!failed()) {
        for (Outline& outline : outlines)
            for (OutlineVertex& v : outline.vertices) {
                if (!finite(v.at) || !std::isfinite(v.bulge) ||
                    !(std::abs(v.bulge) < kLargestBulge)) {
                    fail(
                        "\nThe island cannot be drawn: its outline is not defined for these "
                        "dimensions.");
                }
                if (v.bulge == 0) v.bulge = 0;  // no negative zero
            }
    }
    if (failed()) return {{}, problem_};
    return {std::move(outlines), {}};
}

double ClockwiseArc(const Point& p1, const Point& p2, const Point& centre) {
    if (!(distance(p1, p2) > kSamePoint)) return 0;
    return clockwiseBulge(p1, p2, centre);
}

}  // namespace wendu
