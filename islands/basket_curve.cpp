#include "islands/basket_curve.h"

#include <cmath>
#include <memory>

#include "core/host.h"
#include "core/input.h"
#include "drawing/drawing_services.h"
#include "geometry/toolkit.h"
#include "resources/string_table.h"

namespace wendu {

namespace {

constexpr int kMiddleRadiusText = 64102;
constexpr int kFirstEdgeText = 64092;
constexpr int kCornerText = 64094;
constexpr int kSecondEdgeText = 64093;

constexpr double kOuterTurnDegrees = 15;
// Picks closer than this to the corner give an edge no direction (drawing units).
constexpr double kSamePointTolerance = 1e-6;
// Angles (radians) this close to parallel edges or to a middle arc of no turn count as such.
constexpr double kAngleTolerance = 1e-6;
// How far the middle arc's turn, read back from its bulge, may miss the corner's turn less the
// outer arcs' (radians); only a curve gone wrong through rounding misses by more.
constexpr double kTurnCheckTolerance = 1e-4;
// The parallel test of the toolkit's lineIntersection: below it the result is the origin.
constexpr double kIntersectionParallel = 1e-9;

Point plus(const Point& a, const Vector& v) {
    return {a.x + v.x, a.y + v.y, a.z + v.z};
}
Vector minus(const Point& a, const Point& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vector times(double k, const Vector& v) {
    return {k * v.x, k * v.y, k * v.z};
}
double dot(const Vector& a, const Vector& b) {
    return a.x * b.x + a.y * b.y;
}
double cross(const Vector& a, const Vector& b) {
    return a.x * b.y - a.y * b.x;
}
double length(const Vector& v) {
    return std::hypot(v.x, v.y);
}
Point flat(const Point& p) {
    return {p.x, p.y, 0};
}
bool finite(const Point& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

BasketCurve failed(BasketCurveFault fault) {
    BasketCurve curve;
    curve.fault = fault;
    return curve;
}

}  // namespace

BasketCurve ComputeBasketCurve(double middleRadius, const Point& firstEdge, const Point& corner,
                               const Point& secondEdge) {
    const double R = middleRadius;
    // The construction is plane: picks at different elevations would tilt the edge directions
    // out of the XY plane and shorten the offsets below. The polyline lies at elevation 0.
    const Point P1 = flat(firstEdge), V = flat(corner), P3 = flat(secondEdge);

    // The cases without a defined curve: each ends here with its own fault.
    if (!std::isfinite(R) || !(R > 0)) return failed(BasketCurveFault::RadiusNotPositive);
    if (!finite(P1) || !finite(V) || !finite(P3)) return failed(BasketCurveFault::NoFiniteCurve);
    if (length(minus(P1, V)) <= kSamePointTolerance || length(minus(P3, V)) <= kSamePointTolerance)
        return failed(BasketCurveFault::PickAtCorner);

    // 1. Radii and the turn of each outer arc.
    const double r1 = 2 * R, r3 = 3 * R;
    const double alpha = degToRad(kOuterTurnDegrees);

    // 2. Edge directions; the picks carried outward along their edges.
    const Vector w1 = unitNormal(V, P1);
    const Vector u1 = unitVectorFromTo(V, P1);
    const Vector u3 = unitVectorFromTo(V, P3);
    const Point Q1 = plus(P1, times(2 * r1, u1));
    const Point Q3 = plus(P3, times(2 * r3, u3));

    // The angle between the edges (0 to π) and the turn of the curve (π minus it).
    const double between = std::atan2(std::abs(cross(u1, u3)), dot(u1, u3));
    if (between <= kAngleTolerance || between >= piValue() - kAngleTolerance)
        return failed(BasketCurveFault::ParallelEdges);
    const double turn = piValue() - between;
    if (turn - 2 * alpha <= kAngleTolerance) return failed(BasketCurveFault::TurnTooSmall);

    // 3. Turning side k: +1 when the second edge lies on the side of the first one that w1
    // points to (the curve turns clockwise), -1 on the other side (counter-clockwise).
    //
    // Comparing g, the distance from V + r1·w1 to Q3, with h, the distance of Q3 from the
    // first edge, and taking k = +1 when g < h, does not find that side. With s the distance of
    // Q3 along the first edge from V, g < h holds exactly when Q3 is on the w1 side and
    // s² + r1² < 2·h·r1. On the other side g > h always, so k = -1 is always right there; on
    // the w1 side the comparison fails as soon as Q3 lies far along the edge: always for edges
    // meeting at 45° or less or at 135° or more, and for edges at 60° once P3 is more than
    // about 6.6·R from V. With the wrong k the centres fall outside the corner: the outer arcs
    // bend the wrong way and the middle arc turns through 330° less the corner's turn (285°
    // instead of 15° for a 45° turn). So the side of Q3 is taken directly; wherever the
    // comparison was right this is its k.
    const int k = dot(minus(Q3, V), w1) > 0 ? +1 : -1;

    // 4. The second edge's normal.
    const Vector w3 = unitNormal(V, Q3);

    // 5. Provisional outer centres, each at its arc's radius inside the corner, and the
    // directions from them to their edges.
    const Point O1 = plus(Q1, times(k * r1, w1));
    const Point O3 = plus(Q3, times(-k * r3, w3));
    const double phi1 = angleOf(O1, Q1);
    const double phi3 = angleOf(O3, Q3);

    // 6. Middle centre: where both outer arcs, slid along their edges, turn exactly alpha.
    const Point H1 = polarPoint(O1, r1 - R, phi1 - k * alpha);
    const Point H3 = polarPoint(O3, r3 - R, phi3 + k * alpha);
    const Vector along1 = minus(Q1, V), along3 = minus(Q3, V);
    // Tiny values can make the edges parallel to lineIntersection though they are not; it
    // would answer the origin.
    if (std::abs(cross(along1, along3)) <= kIntersectionParallel)
        return failed(BasketCurveFault::NoFiniteCurve);
    const Point Om = lineIntersection(H1, plus(H1, along1), H3, plus(H3, along3));

    // 7. Junctions of the outer arcs with the middle arc.
    const Point J1 = polarPoint(Om, R, phi1 - k * alpha);
    const Point J3 = polarPoint(Om, R, phi3 + k * alpha);

    // 8. Final outer centres.
    const Point O1f = plus(O1, minus(J1, polarPoint(O1, r1, phi1 - k * alpha)));
    const Point O3f = plus(O3, minus(J3, polarPoint(O3, r3, phi3 + k * alpha)));

    // 9. Tangent points on the edges.
    const Point T1 = polarPoint(O1f, r1, phi1);
    const Point T3 = polarPoint(O3f, r3, phi3);

    // 10. Bulges.
    const double outer = bulgeOfAngle(-k * alpha);
    const Point2 j1 = makePoint2(J1.x, J1.y), j3 = makePoint2(J3.x, J3.y);
    const Point2 om = makePoint2(Om.x, Om.y);
    const double middle = k > 0 ? clockwiseBulge2(j1, j3, om) : -clockwiseBulge2(j3, j1, om);

    BasketCurve curve;
    curve.side = k;
    curve.vertices = {makePoint2(T1.x, T1.y), j1, j3, makePoint2(T3.x, T3.y)};
    curve.bulges = {outer, middle, outer, 0};
    for (const Point2& p : curve.vertices)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return failed(BasketCurveFault::NoFiniteCurve);
    // Rounding at extreme sizes could still make the middle arc go the long way round.
    const double middleTurn = 4 * std::atan(std::abs(middle));
    if (!std::isfinite(middle) || std::abs(middleTurn - (turn - 2 * alpha)) > kTurnCheckTolerance)
        return failed(BasketCurveFault::NoFiniteCurve);
    return curve;
}

const char* BasketCurveFaultText(BasketCurveFault fault) {
    switch (fault) {
        case BasketCurveFault::None:
            return "";
        case BasketCurveFault::RadiusNotPositive:
            return "\nNo basket curve: the middle radius must be greater than 0.";
        case BasketCurveFault::PickAtCorner:
            return "\nNo basket curve: the points on the road edges must differ from their "
                   "intersection.";
        case BasketCurveFault::ParallelEdges:
            return "\nNo basket curve: the road edges are parallel.";
        case BasketCurveFault::TurnTooSmall:
            return "\nNo basket curve: the road edges must turn through more than 30 degrees.";
        case BasketCurveFault::NoFiniteCurve:
            return "\nNo basket curve: these values give no curve that can be drawn.";
    }
    return "";
}

void BasketCurveCommand() {
    const RealAnswer radius = GetDistance(kMiddleRadiusText);
    if (radius.status != kNormal) return;
    const PointAnswer first = GetPointWcs(kFirstEdgeText);
    if (first.status != kNormal) return;
    const PointAnswer corner = GetPointWcs(kCornerText, &first.point);
    if (corner.status != kNormal) return;
    const PointAnswer second = GetPointWcs(kSecondEdgeText, &corner.point);
    if (second.status != kNormal) return;

    const BasketCurve curve =
        ComputeBasketCurve(radius.value, first.point, corner.point, second.point);
    if (curve.fault != BasketCurveFault::None) {
        PromptText(BasketCurveFaultText(curve.fault));
        return;
    }

    // 11. One open lightweight polyline in model space, on the current layer with no
    // properties of its own and default widths.
    auto polyline = std::make_unique<LwPolyline>();
    for (std::size_t i = 0; i < curve.vertices.size(); ++i) {
        LwVertex vertex;
        vertex.x = curve.vertices[i].x;
        vertex.y = curve.vertices[i].y;
        vertex.bulge = curve.bulges[i];
        polyline->vertices.push_back(vertex);
    }
    polyline->closed = false;
    AppendToBlock(std::move(polyline));
}

}  // namespace wendu
