// A road line of the drawing (axis or kerb: a line, arc or polyline) as stations and offsets:
// the distance along it from its start and the distance to its left, seen in its direction.
// The crossings, the bus-stop line and the parking bays are laid out in these coordinates, so
// that on a curved road they follow the curve at their place.
#pragma once

#include <optional>

#include "core/host.h"
#include "markings/areal/outline.h"

namespace wendu {

struct Station {
    double station = 0;  // along the line from its start
    double offset = 0;   // to the left of its direction
};

class RoadAxis {
  public:
    // None unless the entity is a curve with a length.
    static std::optional<RoadAxis> Of(ObjectId curve);

    double length() const { return length_; }
    // The station and offset of a point: its nearest point on the line.
    std::optional<Station> stationOf(const Point3& p) const;
    // The point at a station (clamped to the line) and its unit direction.
    std::optional<Point2> pointAt(double station) const;
    std::optional<Point2> directionAt(double station) const;
    // The point at a station and an offset.
    std::optional<Point2> placeAt(double station, double offset) const;

    // The patch of road around station `centre` between the offsets `fromOffset` and
    // `toOffset`, whose middle line (halfway between them) is `length` long: a rectangle along
    // the line's direction on a straight line, a piece of ring about the line's centre of
    // curvature on a curved one (its long edges arcs parallel to the line, its ends across
    // it). Anticlockwise. None where the line gives no direction or the offsets reach past the
    // centre of curvature.
    std::optional<PaintOutline> patch(double centre, double length, double fromOffset,
                                      double toOffset) const;

  private:
    explicit RoadAxis(ObjectId curve) : curve_(curve) {}
    ObjectId curve_ = 0;
    double length_ = 0;
};

}  // namespace wendu
