// Intersections of built curves, piece by piece.
#include "host/geometry/curve_model.h"

namespace wendu::host::curves {

using ParamPairs = std::vector<std::pair<double, double>>;

// Turns a distance tolerance into the piece's own parameter units, so range ends can be compared
// directly. A straight piece moves norm(d) per unit of parameter: with tol 0.001 and a direction
// of length 10 the slack is 0.0001. Conics divide by their smallest radius, and splines get no
// slack.
double paramTolOf(const Piece& q, double tol) {
    if (q.shape == Shape::Straight) return tol / std::max(norm(q.d), 1e-300);
    if (q.shape == Shape::Conic) return tol / conicRadiusMin(q);
    return 0;
}

// Gives the parameter pulled into the piece's range, or nothing when it lies outside by more than
// the slack. Angles go through angleInRange because one point also has angles whole turns apart.
std::optional<double> inRange(const Piece& q, double t, double tol) {
    if (q.shape == Shape::Conic) return angleInRange(t, q.t0, q.t1, paramTolOf(q, tol));
    double pt = paramTolOf(q, tol);
    if (t < q.t0 - pt || t > q.t1 + pt) return std::nullopt;
    return std::clamp(t, q.t0, q.t1);
}

// Keeps a meeting only when both pieces accept their parameter. The solvers below work on whole
// lines and full conics, so this is where the limits of the pieces take effect.
void addPair(const Piece& p, const Piece& q, double tp, double tq, double tol, ParamPairs& out) {
    auto a = inRange(p, tp, tol);
    auto b = inRange(q, tq, tol);
    if (a && b) out.emplace_back(*a, *b);
}

// Finds the closest points of the two infinite lines. For p from the origin along (2,0,0) and q
// from (1,-1,0) along (0,1,0), n is (0,0,2), t is 0.5 and s is 1, both giving (1,0,0).
void intersectStraights(const Piece& p, const Piece& q, double tol, ParamPairs& out) {
    Vec3 n = cross(p.d, q.d);
    double nn = norm2(n);
    // The limit scales with both lengths, so it tests the sine of the angle (up to 1e-12) whatever
    // the size of the directions. A zero direction also ends here, before the division by nn.
    if (nn <= 1e-24 * norm2(p.d) * norm2(q.d)) return;  // parallel: no crossing
    Vec3 r = q.o - p.o;
    double t = dot(cross(r, q.d), n) / nn, s = dot(cross(r, p.d), n) / nn;
    if (distance(pointAt(p, t), pointAt(q, s)) > tol) return;  // skew lines
    addPair(p, q, t, s, tol, out);
}

// Works in the conic's axes scaled by its radii, where the ellipse is the unit circle. The results
// are pairs of line parameter and angle, not checked against either range; callers must do that.
void straightMeetsConic(const Piece& s, const Piece& c, double tol,
                        std::vector<std::pair<double, double>>& out) {
    Vec3 w = conicNormal(c);
    double ra = norm(c.a), rb = norm(c.b);
    Vec3 ea = c.a / ra, eb = c.b / rb;
    Vec3 oc = s.o - c.c;
    double dn = dot(s.d, w);
    double rmin = std::min(ra, rb);
    std::vector<double> ts;
    // A line parallel to the conic's plane can meet it twice, or not at all when it runs off the
    // plane. Any other line pierces the plane in one point, which then has to lie on the conic.
    if (std::fabs(dn) <= 1e-12 * norm(s.d)) {
        if (std::fabs(dot(oc, w)) > tol) return;
        double x0 = dot(oc, ea) / ra, x1 = dot(s.d, ea) / ra;
        double y0 = dot(oc, eb) / rb, y1 = dot(s.d, eb) / rb;
        double a = x1 * x1 + y1 * y1;
        if (a == 0) return;
        // tm is where the line comes nearest to the centre in the scaled frame, and the meetings
        // lie evenly on both sides of it. On a unit circle, a line from (-2, 0.6) along (1, 0) has
        // tm = 2, m = 0.36 and h = 0.8, so t is 1.2 and 2.8.
        double tm = -(x0 * x1 + y0 * y1) / a;
        double xm = x0 + tm * x1, ym = y0 + tm * y1, m = xm * xm + ym * ym;
        // m is a squared distance, so a relative slack of tol / rmin doubles. Inside this band the
        // line counts as tangent and gives one point rather than two nearly equal ones or none.
        double mtol = 2 * tol / rmin;
        if (m > 1 + mtol) return;
        if (m >= 1 - mtol) {
            ts.push_back(tm);
        } else {
            double h = std::sqrt((1 - m) / a);
            ts.push_back(tm - h);
            ts.push_back(tm + h);
        }
    } else {
        double t = -dot(oc, w) / dn;
        Vec3 r = pointAt(s, t) - c.c;
        double x = dot(r, ea) / ra, y = dot(r, eb) / rb;
        // Multiplying by the smaller radius brings the deviation from the unit circle back to a
        // length that can be compared with tol.
        if (std::fabs(std::hypot(x, y) - 1) * rmin > tol) return;
        ts.push_back(t);
    }
    for (double t : ts) out.emplace_back(t, conicAngle(c, pointAt(s, t)));
}

void intersectStraightConic(const Piece& s, const Piece& c, double tol, ParamPairs& out) {
    std::vector<std::pair<double, double>> meets;
    straightMeetsConic(s, c, tol, meets);
    for (auto [t, theta] : meets) addPair(s, c, t, theta, tol, out);
}

// Improves a rough meeting by Gauss-Newton steps on both parameters, shrinking the gap P - Q.
// Parameters are clamped to their ranges at every step, so a meeting at an end can still be
// reached but never overrun.
std::optional<std::pair<double, double>> refineMeeting(const Piece& p, const Piece& q, double tp,
                                                       double tq, double tol) {
    auto clampTo = [](const Piece& x, double t) { return std::clamp(t, x.t0, x.t1); };
    tp = clampTo(p, tp), tq = clampTo(q, tq);
    for (int i = 0; i < 60; ++i) {
        Vec3 P, dP, Q, dQ;
        evalPiece(p, tp, P, dP);
        evalPiece(q, tq, Q, dQ);
        Vec3 f = P - Q;
        if (norm(f) <= tol * 1e-3) break;
        double a11 = dot(dP, dP), a12 = -dot(dP, dQ), a22 = dot(dQ, dQ);
        double b1 = -dot(dP, f), b2 = dot(dQ, f);
        double det = a11 * a22 - a12 * a12;
        // Nearly parallel tangents leave the step undefined. The negated comparison also stops on
        // NaN. The parameters reached so far are kept and judged by the final distance test.
        if (!(det > 1e-20 * a11 * a22)) break;
        double np = clampTo(p, tp + (b1 * a22 - a12 * b2) / det);
        double nq = clampTo(q, tq + (a11 * b2 - a12 * b1) / det);
        if (np == tp && nq == tq) break;
        tp = np, tq = nq;
    }
    // Every way out of the loop ends here, so stopping early is no success in itself: the two
    // points must really be within tol.
    if (distance(pointAt(p, tp), pointAt(q, tq)) > tol) return std::nullopt;
    return std::make_pair(tp, tq);
}

// Returns the fractions, from 0 to 1, along each segment at their closest points. Segments of no
// length are treated as points, and parallel ones start from s = 0.
std::pair<double, double> segmentsClosest(const Vec3& p1, const Vec3& q1, const Vec3& p2,
                                          const Vec3& q2) {
    Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    double a = dot(d1, d1), e = dot(d2, d2), f = dot(d2, r);
    double s = 0, t = 0;
    if (a <= 1e-300 && e <= 1e-300) return {0, 0};
    if (a <= 1e-300) return {0, std::clamp(f / e, 0.0, 1.0)};
    double c = dot(d1, r);
    if (e <= 1e-300) return {std::clamp(-c / a, 0.0, 1.0), 0};
    double b = dot(d1, d2), denom = a * e - b * b;
    s = denom > 0 ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0;
    t = (b * s + f) / e;
    // When t leaves its segment it is fixed at that end, and s must be computed again for the end
    // point, since the earlier s belonged to the unclamped t.
    if (t < 0) {
        t = 0, s = std::clamp(-c / a, 0.0, 1.0);
    } else if (t > 1) {
        t = 1, s = std::clamp((b - c) / a, 0.0, 1.0);
    }
    return {s, t};
}

// Narrows the parameter range to the part of the straight piece inside the box, one axis at a
// time. From the origin along (1,0,0), a box with x from 2 to 5 leaves the range 2 to 5, provided
// its y and z spans contain 0.
std::optional<Piece> clipToBox(Piece q, const Box& box) {
    double lo = q.t0, hi = q.t1;
    const double o[3] = {q.o.x, q.o.y, q.o.z}, d[3] = {q.d.x, q.d.y, q.d.z};
    const double mn[3] = {box.min.x, box.min.y, box.min.z};
    const double mx[3] = {box.max.x, box.max.y, box.max.z};
    for (int k = 0; k < 3; ++k) {
        // With no movement along this axis the division below is impossible; the line is either
        // between the two faces for its whole length or misses the box.
        if (d[k] == 0) {
            if (o[k] < mn[k] || o[k] > mx[k]) return std::nullopt;
            continue;
        }
        double a = (mn[k] - o[k]) / d[k], b = (mx[k] - o[k]) / d[k];
        if (a > b) std::swap(a, b);
        lo = std::max(lo, a), hi = std::min(hi, b);
    }
    if (!(hi >= lo)) return std::nullopt;
    q.t0 = lo, q.t1 = hi;
    return q;
}

// Samples both pieces into chords, takes chord pairs that come close as starting guesses and
// refines each one. Sampling needs finite ranges, so an unbounded piece is first clipped to the
// other's box.
void intersectNumeric(Piece p, Piece q, double tol, ParamPairs& out) {
    auto boxOf = [&](const Piece& x) {
        Box b;
        addPieceBox(x, b);
        // The margin gives a flat box some thickness and keeps a meeting on the box's edge from
        // being clipped away.
        double pad = 0.1 * distance(b.min, b.max) + 10 * tol;
        b.min = b.min - Vec3{pad, pad, pad};
        b.max = b.max + Vec3{pad, pad, pad};
        return b;
    };
    if (!p.bounded()) {
        auto clipped = clipToBox(p, boxOf(q));
        if (!clipped) return;
        p = *clipped;
    }
    if (!q.bounded()) {
        auto clipped = clipToBox(q, boxOf(p));
        if (!clipped) return;
        q = *clipped;
    }
    std::vector<double> sp = sampleParams(p, 64, 8), sq = sampleParams(q, 64, 8);
    std::vector<Vec3> pp, pq;
    for (double t : sp) pp.push_back(pointAt(p, t));
    for (double t : sq) pq.push_back(pointAt(q, t));
    ParamPairs found;
    for (std::size_t i = 0; i + 1 < sp.size(); ++i) {
        double li = distance(pp[i], pp[i + 1]);
        for (std::size_t j = 0; j + 1 < sq.size(); ++j) {
            double lj = distance(pq[j], pq[j + 1]);
            auto [u, v] = segmentsClosest(pp[i], pp[i + 1], pq[j], pq[j + 1]);
            Vec3 a = pp[i] + (pp[i + 1] - pp[i]) * u, b = pq[j] + (pq[j + 1] - pq[j]) * v;
            // The chords only approximate the curves, so a gap of up to half the longer chord
            // still counts as a candidate. refineMeeting makes the exact decision.
            if (distance(a, b) > 0.5 * std::max(li, lj) + tol) continue;
            auto hit = refineMeeting(p, q, sp[i] + (sp[i + 1] - sp[i]) * u,
                                     sq[j] + (sq[j + 1] - sq[j]) * v, tol);
            if (!hit) continue;
            Vec3 at = pointAt(p, hit->first);
            // Neighbouring chord pairs often refine to the same meeting, so one within 10 tol of
            // an earlier find is dropped.
            bool seen = std::any_of(found.begin(), found.end(), [&](const auto& f) {
                return distance(pointAt(p, f.first), at) <= 10 * tol;
            });
            if (!seen) found.push_back(*hit);
        }
    }
    out.insert(out.end(), found.begin(), found.end());
}

// Conics in parallel planes are solved as two circles, or numerically if either is an ellipse.
// Otherwise the line shared by both planes is met with p, and those points are tested on q.
void intersectConics(const Piece& p, const Piece& q, double tol, ParamPairs& out) {
    Vec3 w1 = conicNormal(p), w2 = conicNormal(q);
    Vec3 u = cross(w1, w2);
    if (norm(u) <= 1e-12) {
        if (std::fabs(dot(q.c - p.c, w1)) > tol) return;  // parallel planes
        if (!p.circular || !q.circular) {
            intersectNumeric(p, q, tol, out);
            return;
        }
        Vec3 dv = q.c - p.c;
        dv = dv - w1 * dot(dv, w1);
        double d = norm(dv), r1 = norm(p.a), r2 = norm(q.a);
        if (d <= tol) return;  // concentric: the same circle or none
        // The circles lie too far apart or one is wholly inside the other; tol lets touching
        // circles through.
        if (d > r1 + r2 + tol || d < std::fabs(r1 - r2) - tol) return;
        // x is the distance from p's centre to the common chord and h half that chord's length.
        // Radii 5 and 5 with centres 6 apart give x = 3 and h = 4. Circles that touch within tol
        // can make h2 negative, which becomes h = 0 and a single point.
        double x = (r1 * r1 - r2 * r2 + d * d) / (2 * d);
        double h2 = r1 * r1 - x * x, h = h2 > 0 ? std::sqrt(h2) : 0;
        Vec3 e = dv / d, f = cross(w1, e);
        std::vector<Vec3> pts{p.c + e * x - f * h};
        if (h > tol) pts.push_back(p.c + e * x + f * h);
        for (const Vec3& pt : pts) addPair(p, q, conicAngle(p, pt), conicAngle(q, pt), tol, out);
        return;
    }
    // Different planes: the meeting points lie on the line where the planes meet.
    double h1 = dot(p.c, w1), h2 = dot(q.c, w2);
    // This point satisfies both plane equations, and u is the direction the planes share. The line
    // is unbounded so that it cuts off no meeting; addPair applies the ranges later.
    Vec3 x = (cross(w2, u) * h1 + cross(u, w1) * h2) / norm2(u);
    Piece line = straightPiece(x, *unit(u), -kInf, kInf);
    std::vector<std::pair<double, double>> meets;
    straightMeetsConic(line, p, tol, meets);
    for (auto [t, theta] : meets) {
        Vec3 pt = pointAt(line, t), r = pt - q.c;
        // a and b are the point's coordinates as fractions of q's axes, so a point on q has
        // hypot(a, b) = 1. It already lies in q's plane because the line does.
        double a = dot(r, q.a) / norm2(q.a), b = dot(r, q.b) / norm2(q.b);
        if (std::fabs(std::hypot(a, b) - 1) * conicRadiusMin(q) > tol) continue;
        addPair(p, q, theta, conicAngle(q, pt), tol, out);
    }
}

// Picks the solver by shape, numeric as soon as a spline is involved. Pairs always hold p's
// parameter first.
void intersectPieces(const Piece& p, const Piece& q, double tol, ParamPairs& out) {
    if (p.degenerate() || q.degenerate()) return;
    if (p.shape == Shape::Spline || q.shape == Shape::Spline) {
        if (p.shape == Shape::Straight && q.shape == Shape::Straight) return;
        intersectNumeric(p, q, tol, out);
        return;
    }
    if (p.shape == Shape::Straight && q.shape == Shape::Straight) {
        intersectStraights(p, q, tol, out);
    } else if (p.shape == Shape::Straight) {
        intersectStraightConic(p, q, tol, out);
    } else if (q.shape == Shape::Straight) {
        // The line must be the first argument there, so the pairs come back in reverse order and
        // are turned round.
        ParamPairs swapped;
        intersectStraightConic(q, p, tol, swapped);
        for (auto [a, b] : swapped) out.emplace_back(b, a);
    } else {
        intersectConics(p, q, tol, out);
    }
}

// The callbacks hold a reference to the curve, so the curve must outlive the returned side.
// meeting is set only when the curve has an index; without it the caller scans all pieces.
IntersectionSide sideOf(const Curve& c) {
    IntersectionSide side;
    side.count = c.pieces.size();
    side.tol = c.tol;
    side.piece = [&c](std::size_t i) { return c.pieces[i]; };
    if (c.index)
        side.meeting = [&c](const Box& box, std::vector<std::uint32_t>& out) {
            out.clear();
            // The score is 0 for boxes that meet and infinite otherwise, so a search limit of 0
            // turns the index search into a plain box filter.
            searchIndex(
                *c.index, [&](const Box& other) { return boxesMeet(box, other) ? 0.0 : kInf; }, 0.0,
                [&](std::uint32_t j) { out.push_back(j); });
            std::sort(out.begin(), out.end());
        };
    return side;
}

std::vector<Vec3> intersections(const Curve& a, const Curve& b) {
    return intersections(sideOf(a), sideOf(b));
}

// Collects the hits of each piece of a with the pieces of b, sorts them along a and merges
// duplicates. Only a's parameter is kept, so the points returned are computed on a.
std::vector<Vec3> intersections(const IntersectionSide& a, const IntersectionSide& b) {
    double tol = std::max(a.tol, b.tol);
    struct Hit {
        std::size_t piece;
        double t;
        Vec3 point;
    };
    std::vector<Hit> hits;
    std::vector<std::uint32_t> near;
    for (std::size_t i = 0; i < a.count; ++i) {
        const Piece pa = a.piece(i);
        auto meet = [&](const Piece& q) {
            ParamPairs pairs;
            intersectPieces(pa, q, tol, pairs);
            for (auto [ta, tb] : pairs) hits.push_back({i, ta, pointAt(pa, ta)});
        };
        // Without an index there is nothing to ask, and an unbounded piece has no finite box to
        // ask with, so every piece of b is tried.
        if (!b.meeting || !pa.bounded()) {
            for (std::size_t j = 0; j < b.count; ++j) meet(b.piece(j));
            continue;
        }
        // Only the pieces of b whose boxes meet this piece's box can meet it; they are tried
        // in their order, as the full scan tries them.
        Box box;
        addPieceBox(pa, box);
        // The second term keeps a margin for rounding at large coordinates: at 1e6 it adds 1e-6.
        double grow = 8 * tol + 1e-12 * std::max(maxAbs(box.min), maxAbs(box.max));
        box.min = box.min - Vec3{grow, grow, grow};
        box.max = box.max + Vec3{grow, grow, grow};
        b.meeting(box, near);
        for (std::uint32_t j : near) meet(b.piece(j));
    }
    // Sorting must come before merging, so that the first hit along a is the one kept from each
    // cluster.
    std::sort(hits.begin(), hits.end(), [](const Hit& x, const Hit& y) {
        return x.piece != y.piece ? x.piece < y.piece : x.t < y.t;
    });
    // Points closer than 10 tol to one kept before are the same crossing. Kept points are
    // found through a grid of cells of that size, so many crossings stay cheap.
    const double cell = 10 * tol;
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> grid;
    auto cellOf = [&](double v) { return std::floor(v / cell); };
    auto keyOf = [](double x, double y, double z) {
        auto part = [](double v) {
            return static_cast<std::uint64_t>(static_cast<std::int64_t>(v));
        };
        // Different cells may share a key. That only adds candidates, because the distance test
        // below decides.
        return part(x) * 0x9E3779B97F4A7C15ull ^ part(y) * 0xC2B2AE3D27D4EB4Full ^
               part(z) * 0x165667B19E3779F9ull;
    };
    std::vector<Vec3> out;
    std::vector<std::size_t> outside;  // kept points too far out for the grid
    for (const Hit& h : hits) {
        if (!finite(h.point)) continue;
        double cx = cellOf(h.point.x), cy = cellOf(h.point.y), cz = cellOf(h.point.z);
        // Below 1e15 the cell numbers are exact in a double, so adding 1 reaches the next cell,
        // and they fit the cast to a 64-bit integer.
        bool gridded = std::fabs(cx) < 1e15 && std::fabs(cy) < 1e15 && std::fabs(cz) < 1e15;
        bool seen = false;
        if (gridded) {
            // Cells are as wide as the merging distance, so a kept point within reach is at most
            // one cell away on each axis and these 27 cells suffice.
            for (int dx = -1; dx <= 1 && !seen; ++dx)
                for (int dy = -1; dy <= 1 && !seen; ++dy)
                    for (int dz = -1; dz <= 1 && !seen; ++dz) {
                        auto found = grid.find(keyOf(cx + dx, cy + dy, cz + dz));
                        if (found == grid.end()) continue;
                        for (std::size_t k : found->second)
                            if (distance(out[k], h.point) <= 10 * tol) seen = true;
                    }
            for (std::size_t k : outside)
                if (distance(out[k], h.point) <= 10 * tol) seen = true;
        } else {
            seen = std::any_of(out.begin(), out.end(),
                               [&](const Vec3& p) { return distance(p, h.point) <= 10 * tol; });
        }
        if (seen) continue;
        // The index stored is out.size() before the point is added, so this must come before the
        // push_back.
        if (gridded)
            grid[keyOf(cx, cy, cz)].push_back(out.size());
        else
            outside.push_back(out.size());
        out.push_back(h.point);
    }
    return out;
}

}  // namespace wendu::host::curves
