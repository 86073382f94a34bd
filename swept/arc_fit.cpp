#include "swept/arc_fit.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace wendu::swept {

namespace {

constexpr double kPi = 3.14159265358979323846;

double cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// The bulge of the arc from a through m to b; none when the three are (nearly) in line. The
// angle at m subtends the arc that does not hold m, so the arc through m turns by
// 2 (pi - angle at m); it turns left (a positive bulge) when m lies right of the chord.
std::optional<double> bulgeThrough(Vec2 a, Vec2 m, Vec2 b) {
    Vec2 ma = a - m, mb = b - m;
    double c = cross(mb, ma), d = dot(ma, mb);
    if (std::fabs(c) < 1e-15 * (length(ma) * length(mb))) return std::nullopt;
    double included = 2 * (kPi - std::atan2(std::fabs(c), d));
    double sign = cross(b - a, m - a) < 0 ? 1 : -1;
    return sign * std::tan(included / 4);
}

bool fits(const std::vector<Vec2>& p, std::size_t i, std::size_t j, double tol, double& bulge) {
    std::size_t m = (i + j) / 2;
    auto b = bulgeThrough(p[i], p[m], p[j]);
    double candidate = b ? *b : 0;
    if (std::fabs(candidate) > std::tan(kPi / 8)) return false;  // over a quarter turn
    for (std::size_t k = i + 1; k < j; ++k)
        if (distanceToBulgeSegment(p[i], p[j], candidate, p[k]) > tol) return false;
    bulge = candidate;
    return true;
}

}  // namespace

double distanceToBulgeSegment(Vec2 a, Vec2 b, double bulge, Vec2 p) {
    Vec2 ab = b - a;
    double c = length(ab);
    if (c == 0) return length(p - a);
    if (std::fabs(bulge) < 1e-12) {
        double t = std::clamp(dot(p - a, ab) / (c * c), 0.0, 1.0);
        return length(p - (a + t * ab));
    }
    double included = 4 * std::atan(bulge);
    double r = c / (2 * std::sin(std::fabs(included) / 2));
    // The centre lies on the chord's bisector, to the left for a left-turning (positive) arc
    // of less than a half turn.
    Vec2 mid = 0.5 * (a + b);
    Vec2 left{-ab.y / c, ab.x / c};
    double h = r * std::cos(std::fabs(included) / 2);
    Vec2 centre = mid + (bulge > 0 ? h : -h) * left;  // h < 0 past a half turn
    // Whether p's direction from the centre lies within the arc's sweep.
    double a0 = std::atan2(a.y - centre.y, a.x - centre.x);
    double ap = std::atan2(p.y - centre.y, p.x - centre.x);
    double t = bulge > 0 ? ap - a0 : a0 - ap;
    t = std::fmod(t, 2 * kPi);
    if (t < 0) t += 2 * kPi;
    if (t <= std::fabs(included)) return std::fabs(length(p - centre) - r);
    return std::min(length(p - a), length(p - b));
}

std::vector<BulgeVertex> fitArcs(const std::vector<Vec2>& in, double tol, bool closed) {
    std::vector<Vec2> p = in;
    if (closed && !p.empty()) p.push_back(p.front());
    std::vector<BulgeVertex> out;
    if (p.size() < 2) {
        for (Vec2 q : p) out.push_back({q, 0});
        return out;
    }
    std::size_t i = 0;
    while (i + 1 < p.size()) {
        // The longest stretch from i that one arc fits: grow by doubling, then bisect.
        double bulge = 0, found = 0;
        std::size_t good = i + 1, step = 1;
        while (good + step < p.size() && fits(p, i, good + step, tol, bulge)) {
            good += step;
            found = bulge;
            step *= 2;
        }
        for (; step >= 1; step /= 2)
            if (good + step < p.size() && fits(p, i, good + step, tol, bulge)) {
                good += step;
                found = bulge;
            }
        if (good == i + 1) found = 0;
        out.push_back({p[i], found});
        i = good;
    }
    if (!closed) out.push_back({p.back(), 0});
    return out;
}

}  // namespace wendu::swept
