#include "host/database/ocs.h"

#include <cmath>

namespace wendu::host {

namespace {

Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vec3 unit(const Vec3& v) {
    double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return l > 0 ? Vec3{v.x / l, v.y / l, v.z / l} : Vec3{0, 0, 1};
}

}  // namespace

Vec3 ocsToWcs(const Vec3& p, const Vec3& normal) {
    if (normal == kNormalZ) return p;
    Vec3 n = unit(normal);
    Vec3 ax = (std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64) ? unit(cross({0, 1, 0}, n))
                                                                       : unit(cross({0, 0, 1}, n));
    Vec3 ay = unit(cross(n, ax));
    return {p.x * ax.x + p.y * ay.x + p.z * n.x, p.x * ax.y + p.y * ay.y + p.z * n.y,
            p.x * ax.z + p.y * ay.z + p.z * n.z};
}

}  // namespace wendu::host
