// Closest points on built curves, in space and measured in a plane; curves extended past
// their ends.
#include "host/database/parallel.h"
#include "host/geometry/curve_model.h"

namespace wendu::host::curves {

template <class Slope>
void localMinima(const Piece& q, Slope&& slope, std::vector<double>& out) {
    if (finite(q.t0)) out.push_back(q.t0);
    if (finite(q.t1)) out.push_back(q.t1);
    if (q.shape == Shape::Straight) return;
    std::vector<double> s = sampleParams(q, 128, 16);
    double prev = slope(s[0]);
    for (std::size_t i = 1; i < s.size(); ++i) {
        double cur = slope(s[i]);
        if (cur == 0) out.push_back(s[i]);
        if (prev < 0 && cur > 0) out.push_back(bisect(slope, s[i - 1], s[i], prev));
        prev = cur;
    }
}

double closestOnStraight(const Piece& q, const Vec3& p) {
    double dd = norm2(q.d);
    if (dd == 0) return q.t0;
    return std::clamp(dot(p - q.o, q.d) / dd, q.t0, q.t1);
}

void closestCandidates(const Piece& q, const Vec3& p, std::vector<double>& out) {
    if (q.shape == Shape::Straight) {
        out.push_back(closestOnStraight(q, p));
        return;
    }
    if (q.shape == Shape::Conic && q.circular) {
        out.push_back(q.t0);
        out.push_back(q.t1);
        Vec3 r = p - q.c;
        double x = dot(r, q.a), y = dot(r, q.b);
        if (std::hypot(x, y) > 1e-15 * norm2(q.a))
            if (auto t = angleInRange(std::atan2(y, x), q.t0, q.t1, 0)) out.push_back(*t);
        return;
    }
    localMinima(
        q,
        [&](double t) {
            Vec3 pt, d;
            evalPiece(q, t, pt, d);
            return dot(pt - p, d);
        },
        out);
}

std::optional<Candidate> closestPoint(const Curve& c, const Vec3& p) {
    std::optional<Candidate> best;
    double bestDist = kInf;
    if (c.index) {
        // The same choice as the scan below: the nearest point, of the first piece among
        // equally near ones, the first candidate of its piece.
        std::vector<double> ts;
        searchIndex(
            *c.index, [&](const Box& b) { return boxDistance(b, p); }, bestDist,
            [&](std::uint32_t i) {
                ts.clear();
                closestCandidates(c.pieces[i], p, ts);
                for (double t : ts) {
                    Vec3 pt = pointAt(c.pieces[i], t);
                    double d = distance(pt, p);
                    if (d < bestDist || (best && d == bestDist && i < best->piece)) {
                        bestDist = d;
                        best = Candidate{i, t, pt};
                    }
                }
            });
        return best;
    }
    // Piece by piece, on all cores for long curves: each chunk keeps its first nearest
    // candidate, and the chunks taken in order give the first nearest of the whole scan.
    struct Found {
        std::optional<Candidate> best;
        double distance = kInf;
    };
    std::vector<Found> found(workersFor(c.pieces.size(), kPiecesPerThread));
    unsigned chunks = parallelChunks(c.pieces.size(), kPiecesPerThread,
                                     [&](std::size_t from, std::size_t to, unsigned k) {
                                         std::vector<double> ts;
                                         Found& f = found[k];
                                         for (std::size_t i = from; i < to; ++i) {
                                             ts.clear();
                                             closestCandidates(c.pieces[i], p, ts);
                                             for (double t : ts) {
                                                 Vec3 pt = pointAt(c.pieces[i], t);
                                                 double d = distance(pt, p);
                                                 if (d < f.distance) {
                                                     f.distance = d;
                                                     f.best = Candidate{i, t, pt};
                                                 }
                                             }
                                         }
                                     });
    for (unsigned k = 0; k < chunks; ++k)
        if (found[k].distance < bestDist) {
            bestDist = found[k].distance;
            best = found[k].best;
        }
    return best;
}

void inPlaneCandidates(const Piece& q, const Vec3& p, const Vec3& n, std::vector<double>& out) {
    auto perp = [&](const Vec3& v) { return v - n * dot(v, n); };
    if (q.shape == Shape::Straight) {
        Vec3 d = perp(q.d), e = perp(q.o - p);
        double dd = norm2(d);
        if (dd <= 1e-24 * norm2(q.d)) {
            out.push_back(closestOnStraight(q, p));  // along the line: every point is as near
            return;
        }
        out.push_back(std::clamp(-dot(e, d) / dd, q.t0, q.t1));
        return;
    }
    if (q.shape == Shape::Conic) {
        Vec3 a = perp(q.a), b = perp(q.b), k = perp(q.c - p);
        if (norm(cross(a, b)) <= 1e-9 * norm(q.a) * norm(q.b)) {
            // The line lies in the conic's plane (up to an offset): where the conic crosses
            // it, and where it comes nearest.
            out.push_back(q.t0);
            out.push_back(q.t1);
            Vec3 e = unit(norm2(a) >= norm2(b) ? a : b).value_or(Vec3{1, 0, 0});
            double ka = dot(k, e), aa = dot(a, e), bb = dot(b, e);
            double r = std::hypot(aa, bb), phi = std::atan2(bb, aa);
            auto add = [&](double theta) {
                if (auto t = angleInRange(theta, q.t0, q.t1, 1e-12)) out.push_back(*t);
            };
            add(phi);
            add(phi + kPi);
            if (r > 0 && std::fabs(ka) <= r) {
                double alpha = std::acos(std::clamp(-ka / r, -1.0, 1.0));
                add(phi + alpha);
                add(phi - alpha);
            }
            return;
        }
    }
    localMinima(
        q,
        [&](double t) {
            Vec3 pt, d;
            evalPiece(q, t, pt, d);
            return dot(perp(pt - p), perp(d));
        },
        out);
}

std::optional<Vec3> closestPointInPlane(const Curve& c, const Vec3& p, const Vec3& normal) {
    auto n = unit(normal);
    if (!n || !finite(p)) return std::nullopt;
    if (c.index) {
        // The same choice as the scan below, from the pieces whose boxes come near the line:
        // the least distance from the line first, then the candidates within the tolerance of
        // it, and of those the one nearest to p, the first in curve order among equals.
        std::vector<double> ts;
        double nearest = kInf;
        auto lineBound = [&](const Box& b) { return boxLineBound(b, p, *n); };
        searchIndex(*c.index, lineBound, nearest, [&](std::uint32_t i) {
            ts.clear();
            inPlaneCandidates(c.pieces[i], p, *n, ts);
            for (double t : ts) {
                Vec3 r = pointAt(c.pieces[i], t) - p;
                nearest = std::min(nearest, norm(r - *n * dot(r, *n)));
            }
        });
        const double within = nearest + c.tol;
        std::optional<Vec3> best;
        double bestToP = kInf;
        std::pair<std::uint32_t, std::size_t> bestAt{0, 0};
        searchIndex(*c.index, lineBound, within, [&](std::uint32_t i) {
            ts.clear();
            inPlaneCandidates(c.pieces[i], p, *n, ts);
            for (std::size_t k = 0; k < ts.size(); ++k) {
                Vec3 pt = pointAt(c.pieces[i], ts[k]), r = pt - p;
                if (!(norm(r - *n * dot(r, *n)) <= within)) continue;
                double toP = norm(r);
                std::pair<std::uint32_t, std::size_t> at{i, k};
                if (!best || toP < bestToP || (toP == bestToP && at < bestAt)) {
                    best = pt;
                    bestToP = toP;
                    bestAt = at;
                }
            }
        });
        return best;
    }
    struct Scored {
        Vec3 point;
        double offLine, toP;
    };
    std::vector<Scored> all;
    for (const Piece& q : c.pieces) {
        std::vector<double> ts;
        inPlaneCandidates(q, p, *n, ts);
        for (double t : ts) {
            Vec3 pt = pointAt(q, t), r = pt - p;
            all.push_back({pt, norm(r - *n * dot(r, *n)), norm(r)});
        }
    }
    if (all.empty()) return std::nullopt;
    double nearest = kInf;
    for (const Scored& s : all) nearest = std::min(nearest, s.offLine);
    const Scored* best = nullptr;
    for (const Scored& s : all)
        if (s.offLine <= nearest + c.tol && (!best || s.toP < best->toP)) best = &s;
    if (!best) return std::nullopt;
    return best->point;
}

void extendPolylineEnds(Piece& f, Piece& l, bool single) {
    if (single && f.shape == Shape::Conic) {
        double gap = kTwoPi - (f.t1 - f.t0);
        f.t0 -= gap / 2;
        f.t1 += gap / 2;
        return;
    }
    if (!f.degenerate()) {
        if (f.shape == Shape::Straight)
            f.t0 = -kInf;
        else
            f.t0 = f.t1 - kTwoPi;
    }
    if (!l.degenerate()) {
        if (l.shape == Shape::Straight)
            l.t1 = kInf;
        else
            l.t1 = l.t0 + kTwoPi;
    }
}

Curve extended(Curve c) {
    if (c.closed) return c;
    switch (c.kind) {
        case Kind::Line:
        case Kind::Ray:
        case Kind::XLine:
            c.pieces.front().t0 = -kInf;
            c.pieces.front().t1 = kInf;
            return c;
        case Kind::Arc:
        case Kind::Ellipse: {
            Piece& q = c.pieces.front();
            double gap = kTwoPi - (q.t1 - q.t0);
            q.t0 -= gap / 2;
            q.t1 += gap / 2;
            return c;
        }
        case Kind::LwPolyline:
        case Kind::Polyline: {
            std::size_t first = 0, last = c.pieces.size() - 1;
            while (first < last && c.pieces[first].degenerate()) ++first;
            while (last > first && c.pieces[last].degenerate()) --last;
            extendPolylineEnds(c.pieces[first], c.pieces[last], first == last);
            return c;
        }
        default:
            return c;
    }
}

}  // namespace wendu::host::curves
