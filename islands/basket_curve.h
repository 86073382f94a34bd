// The basket curve: the corner between two road edges smoothed by three tangent arcs of radii
// 2R, R and 3R, the outer two turning 15° each, drawn as one open lightweight polyline.
#pragma once

#include <array>

#include "geometry/point.h"

namespace wendu {

// Why a basket curve cannot be built from the values given.
enum class BasketCurveFault {
    None,
    RadiusNotPositive,  // R ≤ 0 (or not a finite number)
    PickAtCorner,       // a point on an edge coincides with the corner
    ParallelEdges,      // the edges lie along one line, or run back along each other
    TurnTooSmall,       // the edges turn through 30° or less: no room for the middle arc
    NoFiniteCurve,      // the construction does not give a finite, consistent curve
};

// The curve's four vertices T1, J1, J3, T3 with the bulge of the segment each one starts (the
// last one's is 0), and its turning side k: -1 counter-clockwise from the first edge to the
// second, +1 clockwise. Meaningful only when `fault` is None.
struct BasketCurve {
    BasketCurveFault fault = BasketCurveFault::None;
    std::array<Point2, 4> vertices{};
    std::array<double, 4> bulges{};
    int side = 0;
};

// The basket curve with middle radius R for the corner `corner` between the edge through
// `firstEdge` (which gets the 2R arc) and the edge through `secondEdge` (the 3R arc). Points
// are in world coordinates; the construction is in the XY plane (z is dropped).
BasketCurve ComputeBasketCurve(double middleRadius, const Point& firstEdge, const Point& corner,
                               const Point& secondEdge);

// The message printed on the command line for a fault; empty for None.
const char* BasketCurveFaultText(BasketCurveFault fault);

// The command W_Koszowa: asks for R, a point on the first edge, the corner and a point on the
// second edge, and draws the curve in model space on the current layer. A cancelled answer
// ends it quietly; values that give no curve print one message and draw nothing.
void BasketCurveCommand();

}  // namespace wendu
