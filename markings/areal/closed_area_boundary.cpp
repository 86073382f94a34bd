#include "markings/areal/closed_area_boundary.h"

#include <cmath>

namespace wendu {

namespace {

constexpr int kChordsPerArc = 16;

bool near(const Point2& a, const Point2& b, double tolerance) {
    return std::hypot(a.x - b.x, a.y - b.y) <= tolerance;
}

}  // namespace

std::optional<std::vector<Point2>> PolylineBoundary(ObjectId id) {
    auto polyline = currentHost().open<LwPolyline>(id, OpenMode::Read);
    if (!polyline || polyline->vertices.size() < 3) return std::nullopt;
    auto v = polyline->vertices;
    if (!polyline->closed) {
        if (!near({v.front().x, v.front().y}, {v.back().x, v.back().y}, 1e-6)) return std::nullopt;
        v.pop_back();
    }
    std::vector<Point2> points;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const LwVertex& a = v[i];
        const LwVertex& b = v[(i + 1) % v.size()];
        points.push_back({a.x, a.y});
        if (a.bulge == 0 || !std::isfinite(a.bulge)) continue;
        const double angle = 4 * std::atan(a.bulge);
        const double chord = std::hypot(b.x - a.x, b.y - a.y);
        if (!(chord > 0)) continue;
        const double along = chord / 2 / std::tan(angle / 2);
        const Point2 c{(a.x + b.x) / 2 - (b.y - a.y) / chord * along,
                       (a.y + b.y) / 2 + (b.x - a.x) / chord * along};
        const double radius = std::hypot(a.x - c.x, a.y - c.y);
        const double start = std::atan2(a.y - c.y, a.x - c.x);
        for (int k = 1; k < kChordsPerArc; ++k) {
            const double t = start + angle * k / kChordsPerArc;
            points.push_back({c.x + radius * std::cos(t), c.y + radius * std::sin(t)});
        }
    }
    return points;
}

std::optional<std::vector<Point2>> ChainSegments(std::vector<std::pair<Point2, Point2>> segments,
                                                 double tolerance) {
    if (segments.size() < 3) return std::nullopt;
    std::vector<Point2> loop{segments.front().first, segments.front().second};
    segments.erase(segments.begin());
    while (!segments.empty()) {
        bool found = false;
        for (std::size_t i = 0; i < segments.size() && !found; ++i) {
            const auto [a, b] = segments[i];
            if (near(a, loop.back(), tolerance))
                loop.push_back(b), found = true;
            else if (near(b, loop.back(), tolerance))
                loop.push_back(a), found = true;
            if (found) segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (!found) return std::nullopt;
    }
    if (!near(loop.front(), loop.back(), tolerance)) return std::nullopt;
    loop.pop_back();
    return loop;
}

}  // namespace wendu
