#include "drawing/picked_curve.h"

#include <cmath>
#include <optional>

#include "core/input.h"

namespace wendu {

namespace {

constexpr char kPickFailedText[] = "\nError selecting the entity!";

// The longest walk over whole parameters: a curve with a parameter range wider than this (a
// spline with huge knot values) gives no more inner points rather than running without end.
constexpr double kMostInnerPoints = 1'000'000;

}  // namespace

bool PickedCurve::pick(const std::string& prompt) {
    curve_ = 0;
    Host& host = currentHost();
    const PickAnswer answer = host.pickEntity(prompt);
    if (answer.status != kNormal) {
        PromptText(kPickFailedText);
        return false;
    }
    Opened<Entity> entity = host.open<Entity>(answer.entity);
    if (!entity) return false;
    if (host.isCurve(*entity)) curve_ = answer.entity;
    return true;
}

double PickedCurve::distance(const Point3& point, bool extend) const {
    if (!curve_) return -1;
    Host& host = currentHost();
    Opened<Entity> entity = host.open<Entity>(curve_);
    if (!entity) return -1;
    const auto nearest = host.closestPointTo(*entity, point, extend);
    if (!nearest) return -1;
    const double d = std::sqrt((nearest->x - point.x) * (nearest->x - point.x) +
                               (nearest->y - point.y) * (nearest->y - point.y) +
                               (nearest->z - point.z) * (nearest->z - point.z));
    return std::isfinite(d) ? d : -1;
}

std::vector<double> PickedCurve::distances(const std::vector<Point3>& points, bool extend) const {
    std::vector<double> out(points.size(), -1);
    if (!curve_) return out;
    Host& host = currentHost();
    Opened<Entity> entity = host.open<Entity>(curve_);
    if (!entity) return out;
    const std::vector<std::optional<Point3>> nearest =
        host.closestPointsTo(*entity, points, extend);
    for (std::size_t i = 0; i < points.size() && i < nearest.size(); ++i) {
        if (!nearest[i]) continue;
        const Point3& n = *nearest[i];
        const Point3& point = points[i];
        const double d =
            std::sqrt((n.x - point.x) * (n.x - point.x) + (n.y - point.y) * (n.y - point.y) +
                      (n.z - point.z) * (n.z - point.z));
        out[i] = std::isfinite(d) ? d : -1;
    }
    return out;
}

std::vector<Point3> PickedCurve::vertexPoints() const {
    std::vector<Point3> points;
    if (!curve_) return points;
    Host& host = currentHost();
    Opened<Entity> entity = host.open<Entity>(curve_);
    if (!entity || entity->kind == Kind::Circle) return points;

    const std::optional<double> start = host.startParam(*entity);
    const std::optional<double> end = host.endParam(*entity);
    // The parameters first, their points asked all at once (a host may answer on all cores).
    std::vector<double> params;
    if (start) params.push_back(*start);
    // Lines, arcs and rays have no inner points. The ray stands for the curves whose
    // parameter range has no end: it is never walked; neither is any other curve for which
    // the host gives no end parameter (an xline).
    const bool endsOnly =
        entity->kind == Kind::Line || entity->kind == Kind::Arc || entity->kind == Kind::Ray;
    if (!endsOnly && end) {
        for (double t = 1; t < *end && t <= kMostInnerPoints; t += 1) params.push_back(t);
    }
    if (end) params.push_back(*end);
    for (const std::optional<Point3>& p : host.pointsAtParams(*entity, params))
        if (p) points.push_back(*p);
    return points;
}

UI_DoubleArray PickedCurve::parameters(const std::vector<Point3>& points) const {
    UI_DoubleArray params;
    if (!curve_) return params;
    Host& host = currentHost();
    Opened<Entity> entity = host.open<Entity>(curve_);
    if (!entity) return params;
    // Each step asked for all points at once (a host may answer on all cores).
    std::vector<Point3> nearest;
    nearest.reserve(points.size());
    for (const std::optional<Point3>& p : host.closestPointsTo(*entity, points, true))
        if (p) nearest.push_back(*p);
    for (const std::optional<double>& param : host.paramsAtPoints(*entity, nearest))
        if (param) params.add(*param);
    return params;
}

UI_DoubleArray PickedCurve::ownVertexParameters() const {
    return parameters(vertexPoints());
}

}  // namespace wendu
