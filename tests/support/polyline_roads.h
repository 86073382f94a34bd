// Long lightweight polylines for the tests of the curve questions answered without a built
// curve: straights and arcs of every size, closed or open, tilted out of the XY plane, with
// repeated vertices and far from the origin; and points around them to ask about.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "core/drawing_objects.h"

namespace wendu::host::test_roads {

struct Road {
    std::string name;
    LwPolyline polyline;
};

inline LwPolyline polylineOf(int n, double step, double wave, double bulge, bool closed,
                             Vec3 normal = {0, 0, 1}, double elevation = 0) {
    LwPolyline p;
    for (int i = 0; i < n; ++i) {
        LwVertex v;
        if (closed) {
            const double a = 2 * M_PI * i / n;
            v.x = 50 * std::cos(a) + wave * std::sin(7.0 * i), v.y = 50 * std::sin(a);
        } else {
            v.x = step * i, v.y = wave * std::sin(0.37 * i);
        }
        v.bulge = i % 3 == 0 ? 0 : (i % 3 == 1 ? bulge : -0.5 * bulge);
        p.vertices.push_back(v);
    }
    p.closed = closed;
    p.normal = normal;
    p.elevation = elevation;
    return p;
}

inline std::vector<Road> roads() {
    std::vector<Road> out;
    out.push_back({"straights and small arcs", polylineOf(300, 3, 4, 0.3, false)});
    out.push_back({"arcs beyond half circles", polylineOf(200, 2, 1, 1.8, false)});
    out.push_back({"closed", polylineOf(240, 0, 0.5, 0.1, true)});
    out.push_back({"tilted, raised", polylineOf(150, 3, 4, 0.4, false, {0.3, -0.2, 0.9}, 2.5)});
    out.push_back({"upside down", polylineOf(150, 3, 4, 0.4, false, {0, 0, -1}, -1)});
    Road repeated{"repeated vertices", polylineOf(120, 3, 4, 0.3, false)};
    for (std::size_t i = 10; i < 110; i += 7)
        repeated.polyline.vertices[i] = repeated.polyline.vertices[i - 1];
    out.push_back(repeated);
    Road far{"far from the origin", polylineOf(100, 3, 4, 0.3, false)};
    for (LwVertex& v : far.polyline.vertices) v.x += 6.5e6, v.y += 5.8e6;
    out.push_back(far);
    return out;
}

inline std::vector<Vec3> pointsAround(const LwPolyline& p) {
    std::vector<Vec3> out;
    const LwVertex& first = p.vertices.front();
    for (int k = 0; k < 60; ++k) {
        const LwVertex& v = p.vertices[(k * 37) % p.vertices.size()];
        out.push_back({v.x + 0.7 * std::sin(k), v.y + 5 * std::cos(0.3 * k), 0.4 * (k % 5) - 1});
    }
    out.push_back({first.x, first.y, 0});  // a vertex itself
    out.push_back({first.x - 1e3, first.y + 1e3, 0});
    return out;
}

}  // namespace wendu::host::test_roads
