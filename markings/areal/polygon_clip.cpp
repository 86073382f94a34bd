#include "markings/areal/polygon_clip.h"

#include <cmath>

namespace wendu {

std::vector<Point2> ClipByHalfPlane(const std::vector<Point2>& polygon, Point2 through,
                                    Point2 normal) {
    std::vector<Point2> out;
    const std::size_t n = polygon.size();
    auto side = [&](const Point2& p) {
        return (p.x - through.x) * normal.x + (p.y - through.y) * normal.y;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const Point2& a = polygon[i];
        const Point2& b = polygon[(i + 1) % n];
        const double sa = side(a), sb = side(b);
        if (sa >= 0) out.push_back(a);
        if ((sa >= 0) != (sb >= 0)) {
            const double t = sa / (sa - sb);
            out.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
        }
    }
    return out;
}

double PolygonArea(const std::vector<Point2>& polygon) {
    double twice = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Point2& a = polygon[i];
        const Point2& b = polygon[(i + 1) % polygon.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2;
}

}  // namespace wendu
