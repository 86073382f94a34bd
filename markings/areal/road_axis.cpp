#include "markings/areal/road_axis.h"

#include <algorithm>
#include <cmath>

namespace wendu {

namespace {

// Three points this close to a straight line give a straight patch.
constexpr double kStraightTolerance = 1e-9;

}  // namespace

std::optional<RoadAxis> RoadAxis::Of(ObjectId curve) {
    Host& host = currentHost();
    auto entity = host.open<Entity>(curve, OpenMode::Read);
    if (!entity || !host.isCurve(*entity)) return std::nullopt;
    const auto end = host.endParam(*entity);
    if (!end) return std::nullopt;
    const auto length = host.distAtParam(*entity, *end);
    if (!length || !std::isfinite(*length) || !(*length > 0)) return std::nullopt;
    RoadAxis axis(curve);
    axis.length_ = *length;
    return axis;
}

std::optional<Station> RoadAxis::stationOf(const Point3& p) const {
    Host& host = currentHost();
    auto entity = host.open<Entity>(curve_, OpenMode::Read);
    if (!entity) return std::nullopt;
    const auto closest = host.closestPointTo(*entity, p, false);
    if (!closest) return std::nullopt;
    const auto param = host.paramAtPoint(*entity, *closest);
    if (!param) return std::nullopt;
    const auto station = host.distAtParam(*entity, *param);
    const auto derivative = host.firstDerivative(*entity, *param);
    if (!station || !derivative) return std::nullopt;
    const double norm = std::hypot(derivative->x, derivative->y);
    if (!(norm > 0) || !std::isfinite(norm) || !std::isfinite(*station)) return std::nullopt;
    const double offset =
        ((p.y - closest->y) * derivative->x - (p.x - closest->x) * derivative->y) / norm;
    return Station{*station, offset};
}

std::optional<Point2> RoadAxis::pointAt(double station) const {
    Host& host = currentHost();
    auto entity = host.open<Entity>(curve_, OpenMode::Read);
    if (!entity || !std::isfinite(station)) return std::nullopt;
    const auto param = host.paramAtDist(*entity, std::clamp(station, 0.0, length_));
    if (!param) return std::nullopt;
    const auto point = host.pointAtParam(*entity, *param);
    if (!point) return std::nullopt;
    return Point2{point->x, point->y};
}

std::optional<Point2> RoadAxis::directionAt(double station) const {
    Host& host = currentHost();
    auto entity = host.open<Entity>(curve_, OpenMode::Read);
    if (!entity || !std::isfinite(station)) return std::nullopt;
    const auto param = host.paramAtDist(*entity, std::clamp(station, 0.0, length_));
    if (!param) return std::nullopt;
    const auto derivative = host.firstDerivative(*entity, *param);
    if (!derivative) return std::nullopt;
    const double norm = std::hypot(derivative->x, derivative->y);
    if (!(norm > 0) || !std::isfinite(norm)) return std::nullopt;
    return Point2{derivative->x / norm, derivative->y / norm};
}

std::optional<Point2> RoadAxis::placeAt(double station, double offset) const {
    const auto point = pointAt(station);
    const auto direction = directionAt(station);
    if (!point || !direction) return std::nullopt;
    return Point2{point->x - direction->y * offset, point->y + direction->x * offset};
}

std::optional<PaintOutline> RoadAxis::patch(double centre, double length, double fromOffset,
                                            double toOffset) const {
    if (!(length > 0) || !(toOffset > fromOffset)) return std::nullopt;
    const auto middle = pointAt(centre);
    const auto direction = directionAt(centre);
    const auto before = pointAt(centre - length / 2);
    const auto after = pointAt(centre + length / 2);
    if (!middle || !direction || !before || !after) return std::nullopt;
    const Point2 t = *direction, n{-t.y, t.x};
    const double midOffset = (fromOffset + toOffset) / 2;

    // The circle through the line's points at both ends and the middle of the patch.
    const double ax = before->x - middle->x, ay = before->y - middle->y;
    const double bx = after->x - middle->x, by = after->y - middle->y;
    const double cross = ax * by - ay * bx;
    const double scale = std::max({std::hypot(ax, ay), std::hypot(bx, by), 1e-12});
    if (std::fabs(cross) <= kStraightTolerance * scale * scale) {
        const double h = length / 2;
        auto at = [&](double along, double offset) {
            return Point2{middle->x + t.x * along + n.x * offset,
                          middle->y + t.y * along + n.y * offset};
        };
        return Oriented(PolygonOutline({at(-h, fromOffset), at(h, fromOffset), at(h, toOffset),
                                        at(-h, toOffset)}),
                        true);
    }
    const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by;
    const Point2 c{middle->x + (by * a2 - ay * b2) / (2 * cross),
                   middle->y + (ax * b2 - bx * a2) / (2 * cross)};
    const double radius = std::hypot(middle->x - c.x, middle->y - c.y);
    // +1 when the centre lies to the left (the line turns anticlockwise): offsets to the left
    // come nearer the centre.
    const double side = ((c.x - middle->x) * n.x + (c.y - middle->y) * n.y) > 0 ? 1.0 : -1.0;
    auto radiusAt = [&](double offset) { return radius - side * offset; };
    const double r0 = radiusAt(fromOffset), r1 = radiusAt(toOffset), rm = radiusAt(midOffset);
    if (!(r0 > 0) || !(r1 > 0) || !(rm > 0) || !std::isfinite(radius)) return std::nullopt;
    const double phi = std::atan2(middle->y - c.y, middle->x - c.x);
    const double half = length / 2 / rm;  // the half angle of the patch
    auto at = [&](double angle, double r) {
        LwVertex v;
        v.x = c.x + r * std::cos(angle);
        v.y = c.y + r * std::sin(angle);
        return v;
    };
    PaintOutline out;
    // Along the line at the first offset, across, back at the second offset, across.
    out.vertices = {at(phi - side * half, r0), at(phi + side * half, r0), at(phi + side * half, r1),
                    at(phi - side * half, r1)};
    out.vertices[0].bulge = std::tan(side * half / 2);
    out.vertices[2].bulge = -std::tan(side * half / 2);
    return Oriented(out, true);
}

}  // namespace wendu
