// Small helpers shared by the drawing services' source files.
#pragma once

#include <cctype>
#include <cmath>
#include <string>

#include "core/host.h"

namespace wendu::drawing_detail {

// Equal without regard to letter case (ASCII), as tags and table names are compared.
inline bool sameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

inline bool isFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline Matrix translation(const Vec3& v) {
    Matrix m;
    m.m[0][3] = v.x;
    m.m[1][3] = v.y;
    m.m[2][3] = v.z;
    return m;
}

// Rotation by `angle` (radians, counter-clockwise) about the axis (0, 0, 1) through `centre`.
inline Matrix rotationAboutZ(double angle, const Vec3& centre) {
    const double c = std::cos(angle), s = std::sin(angle);
    Matrix m;
    m.m[0][0] = c;
    m.m[0][1] = -s;
    m.m[1][0] = s;
    m.m[1][1] = c;
    m.m[0][3] = centre.x - c * centre.x + s * centre.y;
    m.m[1][3] = centre.y - s * centre.x - c * centre.y;
    return m;
}

// The host's names of the symbol tables.
inline constexpr char kLayerTable[] = "LAYER";
inline constexpr char kLinetypeTable[] = "LTYPE";
inline constexpr char kTextStyleTable[] = "STYLE";
inline constexpr char kBlockTable[] = "BLOCK_RECORD";

// Attribute flag 2: a constant attribute, which takes no value.
inline constexpr int kConstantAttribute = 2;

}  // namespace wendu::drawing_detail
