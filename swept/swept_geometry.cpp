#include "swept/swept_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace wendu::swept {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

double cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// The interval of t where o + t n lies in the convex polygon (counter-clockwise or clockwise);
// empty when the line misses it.
bool clipLine(Vec2 o, Vec2 n, const Vec2* poly, std::size_t count, double& t0, double& t1) {
    t0 = -kInf;
    t1 = kInf;
    double area = 0;
    for (std::size_t i = 0; i < count; ++i) area += cross(poly[i], poly[(i + 1) % count]);
    double orient = area >= 0 ? 1 : -1;
    for (std::size_t i = 0; i < count; ++i) {
        Vec2 a = poly[i], b = poly[(i + 1) % count];
        // Inside: orient * cross(b - a, p - a) >= 0.
        double c0 = orient * cross(b - a, o - a), c1 = orient * cross(b - a, n);
        if (std::fabs(c1) < 1e-15) {
            if (c0 < 0) return false;
            continue;
        }
        double t = -c0 / c1;
        if (c1 > 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

bool clipCircle(Vec2 o, Vec2 n, Vec2 c, double r, double& t0, double& t1) {
    Vec2 d = o - c;
    double b = dot(d, n), q = dot(d, d) - r * r;
    double disc = b * b - q;
    if (disc < 0) return false;
    double s = std::sqrt(disc);
    t0 = -b - s;
    t1 = -b + s;
    return true;
}

// The convex hull of a few points, counter-clockwise.
std::vector<Vec2> hullOf(std::vector<Vec2> p) {
    std::sort(p.begin(), p.end(),
              [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<Vec2> h(2 * p.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 1] - h[k - 2], p[i] - h[k - 2]) <= 0) --k;
        h[k++] = p[i];
    }
    for (std::size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(h[k - 1] - h[k - 2], p[i] - h[k - 2]) <= 0) --k;
        h[k++] = p[i];
    }
    h.resize(k > 1 ? k - 1 : k);
    return h;
}

// Widest and narrowest t where o + t n meets the convex region (counter-clockwise) grown by
// the margin: its Minkowski sum with a disc, bounded by the edges moved out by the margin and
// arcs round the corners. The line leaves the region through that boundary, and each corner's
// whole circle lies inside the region, so the extreme meetings with the moved edges and the
// circles are the ends of the interval.
void meetRegion(Vec2 o, Vec2 n, const std::vector<Vec2>& hull, double margin, double& lo,
                double& hi) {
    if (hull.size() < 3) return;
    double t0, t1;
    if (margin <= 0) {
        if (clipLine(o, n, hull.data(), hull.size(), t0, t1)) {
            lo = std::min(lo, t0);
            hi = std::max(hi, t1);
        }
        return;
    }
    for (std::size_t i = 0; i < hull.size(); ++i) {
        Vec2 a = hull[i], b = hull[(i + 1) % hull.size()];
        if (clipCircle(o, n, a, margin, t0, t1)) {
            lo = std::min(lo, t0);
            hi = std::max(hi, t1);
        }
        Vec2 e = b - a;
        double l = length(e), denominator = cross(n, e);
        if (l == 0 || std::fabs(denominator) < 1e-15 * l) continue;
        Vec2 moved = a + Vec2{e.y / l * margin, -e.x / l * margin};  // right of the edge: out
        double u = cross(moved - o, n) / denominator;
        if (u < 0 || u > 1) continue;
        double t = cross(moved - o, e) / denominator;
        lo = std::min(lo, t);
        hi = std::max(hi, t);
    }
}

bool segmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    double d1 = cross(b - a, c - a), d2 = cross(b - a, d - a);
    double d3 = cross(d - c, a - c), d4 = cross(d - c, b - c);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

}  // namespace

std::array<Vec2, 4> bodyOutline(const Vehicle& v, const Pose& p, std::size_t k) {
    const Unit& u = v.units[k];
    const UnitPose& up = p.units[k];
    Vec2 e = along(up.heading), l = (u.width / 2) * leftOf(up.heading);
    Vec2 front = up.front + u.frontOverhang * e;
    Vec2 rear = up.axle - u.rearOverhang * e;
    return {front + l, front - l, rear - l, rear + l};
}

std::vector<WheelTrack> wheelTracks(const Vehicle& v, const Drive& d) {
    std::vector<WheelTrack> out;
    for (std::size_t k = 0; k < v.units.size(); ++k)
        for (bool front : {true, false}) {
            if (front && k > 0) continue;
            for (bool left : {true, false}) {
                WheelTrack t{k, front, left, {}};
                t.points.reserve(d.poses.size());
                double half = v.units[k].track / 2 * (left ? 1 : -1);
                for (const Pose& p : d.poses) {
                    const UnitPose& u = p.units[k];
                    t.points.push_back((front ? u.front : u.axle) + half * leftOf(u.heading));
                }
                out.push_back(std::move(t));
            }
        }
    return out;
}

std::vector<Vec2> sweptEnvelope(const Vehicle& v, const GuidePath& path, const Drive& d,
                                double margin, double spacing, std::string& problem) {
    std::vector<Vec2> ring;
    if (d.poses.empty() || !(spacing > 0)) return ring;
    double widest = 0;
    for (const Unit& u : v.units) widest = std::max(widest, u.width);
    const double reach = v.overallLength() + widest + 2 * margin + 1;
    // The ends: the vehicle stands straight at the start and (after the run-out) at the end, so
    // the swept region ends square there; stations start and end just inside those faces.
    auto extent = [&](const Pose& p, bool ahead) {
        Vec2 o = path.pointAt(p.s), t = along(path.headingAt(p.s));
        double best = ahead ? -kInf : kInf;
        for (std::size_t k = 0; k < v.units.size(); ++k)
            for (Vec2 c : bodyOutline(v, p, k)) {
                double u = p.s + dot(c - o, t);
                best = ahead ? std::max(best, u) : std::min(best, u);
            }
        return best;
    };
    const double first = extent(d.poses.front(), false) - margin + 1e-7;
    const double last =
        d.stoppedAtLock ? d.poses.back().s + reach : extent(d.poses.back(), true) + margin - 1e-7;
    const std::size_t count = static_cast<std::size_t>(std::ceil((last - first) / spacing));
    const double step = count > 0 ? (last - first) / static_cast<double>(count) : spacing;
    std::vector<Vec2> left, right;
    std::vector<double> at;
    // The region a body sweeps between two poses is close to the hull of its two outlines (the
    // gap is of the second order in the step); the union of outlines alone would leave notches
    // between the poses as deep as the step times the corners' drift.
    const std::size_t units = v.units.size();
    struct Body {
        std::vector<Vec2> hull;
        Vec2 centre;  // of a circle holding the hull
        double radius = 0;
    };
    std::vector<Body> bodies(d.poses.size() * units);
    for (std::size_t i = 0; i < d.poses.size(); ++i)
        for (std::size_t k = 0; k < units; ++k) {
            auto now = bodyOutline(v, d.poses[i], k);
            std::vector<Vec2> points(now.begin(), now.end());
            if (i + 1 < d.poses.size()) {
                auto next = bodyOutline(v, d.poses[i + 1], k);
                points.insert(points.end(), next.begin(), next.end());
            }
            Body& body = bodies[i * units + k];
            body.hull = hullOf(points);
            for (Vec2 q : body.hull) body.centre = body.centre + (1.0 / body.hull.size()) * q;
            for (Vec2 q : body.hull) body.radius = std::max(body.radius, length(q - body.centre));
        }
    std::size_t lowPose = 0;
    for (std::size_t station = 0; station <= count; ++station) {
        double u = first + step * static_cast<double>(station);
        Vec2 o = path.pointAt(u);
        Vec2 n = leftOf(path.headingAt(u));
        double lo = kInf, hi = -kInf;
        while (lowPose < d.poses.size() && d.poses[lowPose].s < u - reach) ++lowPose;
        for (std::size_t i = lowPose; i < d.poses.size() && d.poses[i].s <= u + reach; ++i)
            for (std::size_t k = 0; k < v.units.size(); ++k) {
                // Most bodies within reach lie off this normal, or within what it already
                // meets: a circle round each rules those out without clipping.
                const Body& body = bodies[i * units + k];
                const Vec2 c = body.centre - o;
                const double r = body.radius + margin;
                if (std::fabs(cross(n, c)) > r) continue;
                const double along = dot(c, n);
                if (lo <= along - r && along + r <= hi) continue;
                meetRegion(o, n, body.hull, margin, lo, hi);
            }
        if (lo > hi) continue;
        left.push_back(o + hi * n);
        right.push_back(o + lo * n);
        at.push_back(u);
    }
    if (left.size() < 2) {
        problem = "the vehicle sweeps nothing along the path";
        return ring;
    }
    // Along the path the traced sides must go forwards: where the normals cross inside the
    // band (the path turning tighter than the band is wide), they turn back.
    for (std::size_t i = 1; i < left.size(); ++i) {
        Vec2 t = along(path.headingAt(0.5 * (at[i - 1] + at[i])));
        for (const auto* side : {&left, &right})
            if (dot((*side)[i] - (*side)[i - 1], t) < -1e-9) {
                problem = "the path turns tighter than the swept band is wide at " +
                          std::to_string(static_cast<long long>(std::lround(at[i]))) +
                          " m; the envelope cannot be traced along it";
                return ring;
            }
    }
    ring = right;
    for (std::size_t i = left.size(); i-- > 0;) ring.push_back(left[i]);
    if (ringCrossesItself(ring)) {
        problem = "the envelope crosses itself";
        ring.clear();
    }
    return ring;
}

bool ringCrossesItself(const std::vector<Vec2>& ring) {
    std::size_t n = ring.size();
    if (n < 4) return false;
    // A grid of segment boxes keeps this near linear for long rings.
    double minX = kInf, minY = kInf, maxX = -kInf, maxY = -kInf;
    for (Vec2 p : ring) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    double cell = std::max({(maxX - minX) / 256, (maxY - minY) / 256, 1e-6});
    std::vector<std::pair<long long, std::size_t>> cells;
    for (std::size_t i = 0; i < n; ++i) {
        Vec2 a = ring[i], b = ring[(i + 1) % n];
        long long x0 = static_cast<long long>((std::min(a.x, b.x) - minX) / cell);
        long long x1 = static_cast<long long>((std::max(a.x, b.x) - minX) / cell);
        long long y0 = static_cast<long long>((std::min(a.y, b.y) - minY) / cell);
        long long y1 = static_cast<long long>((std::max(a.y, b.y) - minY) / cell);
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > 4096) return false;  // degenerate; not expected
        for (long long x = x0; x <= x1; ++x)
            for (long long y = y0; y <= y1; ++y) cells.push_back({x * 1000003LL + y, i});
    }
    std::sort(cells.begin(), cells.end());
    for (std::size_t i = 0; i < cells.size();) {
        std::size_t j = i;
        while (j < cells.size() && cells[j].first == cells[i].first) ++j;
        for (std::size_t a = i; a < j; ++a)
            for (std::size_t b = a + 1; b < j; ++b) {
                std::size_t s = cells[a].second, t = cells[b].second;
                if (s == t || (s + 1) % n == t || (t + 1) % n == s) continue;
                if (segmentsCross(ring[s], ring[(s + 1) % n], ring[t], ring[(t + 1) % n]))
                    return true;
            }
        i = j;
    }
    return false;
}

SweptReport reportOf(const Vehicle& v, const GuidePath& path, const Drive& d, bool reverse) {
    SweptReport r;
    r.minAxleRadius.assign(v.units.size(), std::nullopt);
    // The vehicle stands straight behind the start and runs out straight past the end: both
    // belong to the path it is measured from.
    std::vector<PathPiece> pieces;
    if (!path.empty() && !d.poses.empty()) {
        const PathPiece& first = path.pieces().front();
        PathPiece before;
        before.length = v.overallLength() + std::max(0.0, -d.poses.front().s) + 1;
        before.heading0 = first.heading0;
        before.start = first.start - before.length * along(first.heading0);
        pieces.push_back(before);
    }
    pieces.insert(pieces.end(), path.pieces().begin(), path.pieces().end());
    if (!path.empty() && !d.poses.empty()) {
        const PathPiece& lastPiece = pieces.back();
        PathPiece on;
        on.start = lastPiece.pointAt(lastPiece.length);
        on.heading0 = lastPiece.headingAt(lastPiece.length);
        on.length = std::max(0.0, d.poses.back().s - path.length()) + 1;
        pieces.push_back(on);
    }
    GuidePath extended(pieces);
    bool inLock = false;
    for (const Pose& p : d.poses) {
        Vec2 tracked = reverse ? p.units.front().front : p.units.back().axle;
        double off = extended.distanceTo(tracked);
        if (off > r.maxOfftracking) {
            r.maxOfftracking = off;
            r.maxOfftrackingAt = p.s;
        }
        if (p.lockExceeded && !inLock) r.lockExceeded.push_back(p.s);
        inLock = p.lockExceeded;
        for (std::size_t k = 0; k < v.units.size(); ++k) {
            const UnitPose& u = p.units[k];
            if (std::fabs(u.turnRate) < 1e-9) continue;
            double radius = std::fabs(u.axleSpeed / u.turnRate);
            if (!r.minAxleRadius[k] || radius < *r.minAxleRadius[k]) r.minAxleRadius[k] = radius;
        }
    }
    return r;
}

}  // namespace wendu::swept
