// The curve a user picked for a command, with the distance, vertex and parameter queries the
// scarp and island commands make on it.
#pragma once

#include <string>
#include <vector>

#include "core/host.h"
#include "drawing/double_array.h"

namespace wendu {

class PickedCurve {
  public:
    // Asks for one entity with the prompt. True when an entity was picked and opens for
    // reading: it is held as the curve when it is one, otherwise the curve is none. False
    // when the picked entity cannot be opened, and false after printing "\nError selecting
    // the entity!" when the answer was not a normal pick; the curve is none then as well.
    bool pick(const std::string& prompt);

    // The picked curve, or none.
    ObjectId curve() const { return curve_; }
    bool hasCurve() const { return curve_ != 0; }

    // Distance from the point to the nearest point of the curve (extended beyond its ends when
    // `extend` is set); -1 when there is no curve or the host cannot find the nearest point.
    double distance(const Point3& point, bool extend) const;
    // distance() of each point, asked of the host all at once.
    std::vector<double> distances(const std::vector<Point3>& points, bool extend) const;

    // The curve's characteristic points, in order: none for a circle; the start and the end
    // point for a line, an arc or a ray (a ray has no end point, so its start point alone);
    // for any other curve the start point, the points at the whole parameters 1, 2, ... below
    // the end parameter (a polyline's inner vertices) and the end point. Points the host
    // cannot give are left out. Empty when there is no curve.
    std::vector<Point3> vertexPoints() const;

    // For each point, the curve parameter of the curve point nearest to it with the curve
    // extended; a point for which either step fails is left out.
    UI_DoubleArray parameters(const std::vector<Point3>& points) const;
    // parameters(vertexPoints()).
    UI_DoubleArray ownVertexParameters() const;

  private:
    ObjectId curve_ = 0;
};

}  // namespace wendu
