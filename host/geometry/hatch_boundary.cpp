#include "host/geometry/hatch_boundary.h"

#include <cmath>

namespace wendu::host {

std::optional<HatchPath> hatchPathOf(const Database& db, const Entity& boundary) {
    HatchPath path;
    switch (boundary.kind) {
        case Kind::LwPolyline: {
            auto& p = static_cast<const LwPolyline&>(boundary);
            // A polyline whose last vertex returns to its first counts as closed.
            bool closes = p.vertices.size() >= 3 && p.vertices.front().x == p.vertices.back().x &&
                          p.vertices.front().y == p.vertices.back().y;
            if (!(p.closed || closes) || p.vertices.size() < 2) return std::nullopt;
            path.flags = 2;
            path.closed = true;
            path.vertices = p.vertices;
            if (closes && !p.closed) path.vertices.pop_back();
            for (auto& v : path.vertices) {
                v.startWidth = v.endWidth = 0;
                path.hasBulge = path.hasBulge || v.bulge != 0;
            }
            return path;
        }
        case Kind::Polyline: {
            auto& p = static_cast<const Polyline&>(boundary);
            if (!(p.flags & 1) || (p.flags & (8 | 16 | 64))) return std::nullopt;
            path.flags = 2;
            path.closed = true;
            for (Handle h : p.vertices)
                if (auto* v = db.getAs<Vertex>(h)) {
                    path.vertices.push_back({v->position.x, v->position.y, 0, 0, v->bulge});
                    path.hasBulge = path.hasBulge || v->bulge != 0;
                }
            if (path.vertices.size() < 2) return std::nullopt;
            return path;
        }
        case Kind::Circle: {
            auto& c = static_cast<const Circle&>(boundary);
            if (!(c.radius > 0)) return std::nullopt;
            HatchEdge e;
            e.type = 2;
            e.ax = c.center.x, e.ay = c.center.y, e.r = c.radius, e.s = 0, e.e = 360, e.ccw = true;
            path.edges.push_back(e);
            return path;
        }
        case Kind::Ellipse: {
            auto& el = static_cast<const Ellipse&>(boundary);
            if (std::fabs(el.endParam - el.startParam - 2 * M_PI) > 1e-9) return std::nullopt;
            HatchEdge e;
            e.type = 3;
            e.ax = el.center.x, e.ay = el.center.y, e.bx = el.majorAxis.x, e.by = el.majorAxis.y;
            e.r = el.ratio, e.s = 0, e.e = 360, e.ccw = true;
            path.edges.push_back(e);
            return path;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace wendu::host
