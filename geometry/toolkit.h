// Plane geometry on points, vectors, lines, arcs and polyline bulges. The functions keep no
// state, report no errors and work in the XY plane; z is carried through where a function
// says so. Angles are radians counter-clockwise from +X; a bulge is tan(θ/4) of the signed
// included angle θ (positive: counter-clockwise).
//
// Degenerate input: every function returns a finite value. Where the result for a degenerate
// input is this toolkit's own choice (marked "degenerate:" below) it is only a safe answer,
// not a meaningful one; callers check for those inputs first and do not rely on it.
#pragma once

#include <vector>

#include "core/drawing_objects.h"
#include "geometry/point.h"

namespace wendu::geometry {

double piValue();  // π as 4·atan(1)
double degToRad(double degrees);
double signOf(double x);  // +1 or -1; degenerate: 0 for x = 0 (and NaN)
Point2 makePoint2(double x, double y);

// (b.x + d·cos a, b.y + d·sin a, b.z).
Point polarPoint(const Point& base, double distance, double angle);
double bulgeOfAngle(double includedAngle);  // tan(a / 4)

// Direction angle from p1 to p2 in [0, 2π), z ignored; 0 for coincident points.
double angleOf(const Point& p1, const Point& p2);
double angleOf2(const Point2& p1, const Point2& p2);

// Radius and centre of the arc from p1 to p2 with bulge b. Degenerate (zero bulge or
// coincident points): radius 0, and the centre is p1.
double arcRadiusFromBulge(const Point2& p1, const Point2& p2, double bulge);
Point2 arcCentreFromBulge(const Point2& p1, const Point2& p2, double bulge);

Vector vectorFromTo(const Point& p1, const Point& p2);
// Degenerate (coincident points): the zero vector.
Vector unitVectorFromTo(const Point& p1, const Point& p2);

// Distance of a from the infinite line through b and c; 0 when a is on the line by the
// projection test (within 0.00001). distanceToLine measures in 3D. Degenerate (b = c): the
// distance from a to b.
double distanceToLine2(const Point2& a, const Point2& b, const Point2& c);
double distanceToLine(const Point& a, const Point& b, const Point& c);

// True if the curve runs from q to p or from p to q (ends within 0.0001). Uses the current
// host's curve queries; false when the entity is no curve.
bool curveJoins(const Entity& curve, const Point& p, const Point& q);
// X and Y size of the entity's extents (current host); 0 when it has none.
double extentsWidth(const Entity& entity);
double extentsHeight(const Entity& entity);

// The unit vector from p1 to p2 turned a quarter turn counter-clockwise: (-u.y, u.x, 0).
// Degenerate (coincident points): the zero vector.
Vector unitNormal(const Point& p1, const Point& p2);

// Where the infinite lines a-b and c-d cross, z taken from the first line; the origin when
// they are parallel (cross product of the directions at most 1e-9).
Point lineIntersection(const Point& a, const Point& b, const Point& c, const Point& d);

// step·ceil(x/step) if up, else step·floor(x/step). Degenerate (step 0): x.
double roundToStep(double x, double step, bool up);
// a - b·trunc(a/b), the quotient truncated to a 32-bit integer (clamped to its range).
// Degenerate (b = 0): a.
double remainderOf(double a, double b);

// Bulge of the clockwise arc from p1 to p2 about c: always negative; p1 and p2 at the same
// angle give a full turn (tan(π/2), a very large finite value).
double clockwiseBulge(const Point& p1, const Point& p2, const Point& c);
double clockwiseBulge2(const Point2& p1, const Point2& p2, const Point2& c);

// The point at distance d from a towards b (away from b for negative d); a itself for d = 0.
// Degenerate (a = b, d != 0): a.
Point pointTowards(const Point& a, const Point& b, double distance);

// Foot of the perpendicular from a to the infinite line through b and c; a itself when a is
// on the line (within 1e-7). Degenerate (b = c): b.
Point perpendicularFoot(const Point& a, const Point& b, const Point& c);

// A followed by every id of B not yet in the result; repeats inside A stay.
std::vector<ObjectId> idUnion(const std::vector<ObjectId>& a, const std::vector<ObjectId>& b);

// [a', b']: the segment a-b moved by d toward the side point s. Degenerate (s on the line):
// [a, b] unchanged.
PointList offsetSegment(const Point& a, const Point& b, const Point& side, double distance);

// Where the line through b and c meets the circle about m with radius r: one point (the foot
// of m) when the line is tangent within 0.0001, else two, the one nearer b first when b lies
// before the foot. Degenerate: an empty list for a line that misses the circle; for b at the
// foot, the two points ordered along the direction from b to c.
PointList circleLineIntersection(const Point& centre, double radius, const Point& b,
                                 const Point& c);

// [centre, tangent point on a-b, tangent point on c-d] of the circle of radius r that touches
// both infinite lines on the side of s.
PointList filletCorner(const Point& a, const Point& b, const Point& c, const Point& d,
                       double radius, const Point& side);

}  // namespace wendu::geometry

namespace wendu {

// The toolkit is used from namespace wendu by its plain names.
using geometry::angleOf;
using geometry::angleOf2;
using geometry::arcCentreFromBulge;
using geometry::arcRadiusFromBulge;
using geometry::bulgeOfAngle;
using geometry::circleLineIntersection;
using geometry::clockwiseBulge;
using geometry::clockwiseBulge2;
using geometry::curveJoins;
using geometry::degToRad;
using geometry::distanceToLine;
using geometry::distanceToLine2;
using geometry::extentsHeight;
using geometry::extentsWidth;
using geometry::filletCorner;
using geometry::idUnion;
using geometry::lineIntersection;
using geometry::makePoint2;
using geometry::offsetSegment;
using geometry::perpendicularFoot;
using geometry::piValue;
using geometry::pointTowards;
using geometry::polarPoint;
using geometry::remainderOf;
using geometry::roundToStep;
using geometry::signOf;
using geometry::unitNormal;
using geometry::unitVectorFromTo;
using geometry::vectorFromTo;

}  // namespace wendu
