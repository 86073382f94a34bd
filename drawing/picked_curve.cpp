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

std::vector<Point3> PickedCurve::vertexPoints() const {
    std::vector<Point3> points;
    if (!curve_) return points;
    Host& host = currentHost();
    Opened<Entity> entity = host.open<Entity>(curve_);
    if (!entity || entity->kind == Kind::Circle) return points;

    const std::optional<double> start = host.startParam(*entity);
    const std::optional<double> end = host.endParam(*entity);
    auto addPointAt = [&](double param) {
        if (auto p = host.pointAtParam(*entity, param)) points.push_back(*p);
    };
    if (start) addPointAt(*start);
    // Lines, arcs and rays have no inner points. The ray stands for the curves whose
    // parameter range has no end: it is never walked; neither is any other curve for which
    // the host gives no end parameter (an xline).
    const bool endsOnly =
        entity->kind == Kind::Line || entity->kind == Kind::Arc || entity->kind == Kind::Ray;
    if (!endsOnly && end) {
        for (double t = 1; t < *end && t <= kMostInnerPoints; t += 1) addPointAt(t);
    }
    if (end) addPointAt(*end);
    return points;
}

UI_DoubleArray PickedCurve::parameters(const std::vector<Point3>& points) const {
    UI_DoubleArray params;
    if (!curve_) return params;
    Host& host = currentHost();
    Opened<Entity> entity = host.open<Entity>(curve_);
    if (!entity) return params;
    for (const Point3& p : points) {
        const auto nearest = host.closestPointTo(*entity, p, true);
        if (!nearest) continue;
        if (const auto param = host.paramAtPoint(*entity, *nearest)) params.add(*param);
    }
    return params;
}

UI_DoubleArray PickedCurve::ownVertexParameters() const {
    return parameters(vertexPoints());
}

}  // namespace wendu
