#include "markings/areal/outline.h"

#include <cmath>

namespace wendu {

namespace {

// The area between the chord and the arc of an edge with this bulge: positive for a positive
// bulge (the arc runs anticlockwise and bulges to the right of the chord, away from the inside
// of an anticlockwise outline).
double segmentArea(const LwVertex& a, const LwVertex& b) {
    if (a.bulge == 0) return 0;
    const double chord = std::hypot(b.x - a.x, b.y - a.y);
    const double angle = 4 * std::atan(std::fabs(a.bulge));  // the arc's included angle
    const double half = std::sin(angle / 2);
    if (!(half > 0) || chord == 0) return 0;
    const double radius = chord / (2 * half);
    const double area = radius * radius * (angle - std::sin(angle)) / 2;
    return a.bulge > 0 ? area : -area;
}

}  // namespace

double SignedArea(const PaintOutline& outline) {
    const auto& v = outline.vertices;
    double twice = 0, segments = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const LwVertex& a = v[i];
        const LwVertex& b = v[(i + 1) % v.size()];
        twice += a.x * b.y - b.x * a.y;
        segments += segmentArea(a, b);
    }
    return twice / 2 + segments;
}

double PaintedArea(const std::vector<PaintOutline>& outlines) {
    double area = 0;
    for (const PaintOutline& outline : outlines) area += SignedArea(outline);
    return area;
}

PaintOutline Reversed(const PaintOutline& outline) {
    PaintOutline out;
    const auto& v = outline.vertices;
    const std::size_t n = v.size();
    for (std::size_t k = 0; k < n; ++k) {
        // Vertex k of the reversed outline is vertex n-1-k; its edge runs to n-2-k, which is
        // the edge from n-2-k to n-1-k of the original, run backwards.
        LwVertex vertex = v[n - 1 - k];
        vertex.bulge = -v[(2 * n - 2 - k) % n].bulge;
        out.vertices.push_back(vertex);
    }
    return out;
}

PaintOutline Oriented(const PaintOutline& outline, bool outer) {
    return (SignedArea(outline) >= 0) == outer ? outline : Reversed(outline);
}

PaintOutline PolygonOutline(const std::vector<Point2>& points) {
    PaintOutline out;
    for (const Point2& p : points) {
        LwVertex v;
        v.x = p.x;
        v.y = p.y;
        out.vertices.push_back(v);
    }
    return out;
}

bool IsDrawable(const PaintOutline& outline) {
    if (outline.vertices.size() < 2) return false;
    for (const LwVertex& v : outline.vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.bulge)) return false;
    const double area = SignedArea(outline);
    return std::isfinite(area) && std::fabs(area) > 1e-12;
}

Point2 RoadFrame::place(double x, double y) const {
    // Right of the direction of travel is the direction turned a quarter turn clockwise.
    const double rx = along.y, ry = -along.x;
    return {origin.x + x * rx + y * along.x, origin.y + x * ry + y * along.y};
}

RoadFrame FrameAt(const Point2& origin, double angle) {
    return {origin, {std::cos(angle), std::sin(angle)}};
}

PaintOutline Placed(const PaintOutline& local, const RoadFrame& frame) {
    PaintOutline out = local;
    for (LwVertex& v : out.vertices) {
        const Point2 p = frame.place(v.x, v.y);
        v.x = p.x;
        v.y = p.y;
    }
    return out;
}

}  // namespace wendu
