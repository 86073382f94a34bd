// Closest points and checks of long lightweight polylines from their vertices.
#include "host/geometry/polyline_scan.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/database/parallel.h"

namespace wendu::host::curves {

namespace {

PlVertex plVertex(const LwVertex& v) {
    return {v.x, v.y, v.bulge, 0, 0};
}

}  // namespace

PolylinePieces::PolylinePieces(const LwPolyline& p) : PolylinePieces(p, ocsFrame(p.normal)) {}

PolylinePieces::PolylinePieces(const LwPolyline& p, const Frame& frame)
    : p_(p),
      frame_(frame),
      segments_(p.vertices.size() < 2 ? 0
                                      : (p.closed ? p.vertices.size() : p.vertices.size() - 1)) {}

Piece PolylinePieces::operator()(std::size_t i) const {
    const std::size_t n = p_.vertices.size();
    Piece q;
    polylinePiece(plVertex(p_.vertices[i]), plVertex(p_.vertices[(i + 1) % n]), i, frame_,
                  p_.elevation, q);
    return q;
}

PolylineScan scanPolyline(const LwPolyline& p, const Vec3* asked, bool checked) {
    PolylineScan scan;
    const std::vector<LwVertex>& v = p.vertices;
    if (v.size() < 2 || !finite(p.elevation) || !finite(p.normal)) {
        scan.curve = HasCurve::No;
        return scan;
    }
    const Frame f = ocsFrame(p.normal);
    const Vec3 point = asked ? *asked : Vec3{};
    const Vec3 local = toLocal(f, point);
    const double dz = local.z - p.elevation;
    const double slack = 1e-9 * (1 + maxAbs(point));
    const std::size_t n = v.size(), segments = p.closed ? n : n - 1;
    // What the curve's building would refuse, and what its length test needs: the total
    // length and the largest coordinate, the latter known between two bounds here (an arc's
    // box is not made; it lies within its circle's).
    struct Part {
        bool ok = true;
        double length = 0, magnitudeLow = 0, magnitudeHigh = 0;
        std::optional<Candidate> best;
        double distance = kInf;
    };
    std::vector<Part> parts(workersFor(segments, kPiecesPerThread));
    unsigned chunks = parallelChunks(
        segments, kPiecesPerThread, [&](std::size_t from, std::size_t to, unsigned k) {
            Part& part = parts[k];
            std::vector<double> ts;
            for (std::size_t i = from; i < to; ++i) {
                const LwVertex& a = v[i];
                const LwVertex& b = v[(i + 1) % n];
                // Every point of a segment lies within half its chord of the chord's middle, or
                // within its arc's height when the arc is more than a half circle.
                bool near = true;
                if (asked) {
                    const double dx = b.x - a.x, dy = b.y - a.y;
                    const double half = 0.5 * std::sqrt(dx * dx + dy * dy);
                    const double reach =
                        straightBulge(a.bulge) ? half : half * std::max(1.0, std::fabs(a.bulge));
                    const double mx = 0.5 * (a.x + b.x) - local.x, my = 0.5 * (a.y + b.y) - local.y;
                    const double toMiddle = std::sqrt(mx * mx + my * my + dz * dz);
                    near = !std::isfinite(toMiddle) || !std::isfinite(reach) ||
                           !(toMiddle - reach > part.distance + slack + 1e-9 * (toMiddle + reach));
                }
                if (checked && !near) continue;  // known to have a curve: nothing to check
                Piece q;
                if (!polylinePiece(plVertex(a), plVertex(b), i, f, p.elevation, q) ||
                    !usablePiece(q)) {
                    part.ok = false;
                    return;
                }
                if (!checked) {
                    const double l = pieceLength(q, q.t0, q.t1);
                    if (std::isnan(l)) {
                        part.ok = false;
                        return;
                    }
                    part.length += l;
                    const Vec3 p0 = pointAt(q, q.t0), p1 = pointAt(q, q.t1);
                    const double own = maxAbs(q.shape == Shape::Straight ? q.o : q.c);
                    const double ends = std::max({own, maxAbs(p0), maxAbs(p1)});
                    part.magnitudeLow = std::max(part.magnitudeLow, ends);
                    part.magnitudeHigh = std::max(
                        part.magnitudeHigh, q.shape == Shape::Straight ? ends : own + norm(q.a));
                }
                if (!asked || !near) continue;
                ts.clear();
                closestCandidates(q, point, ts);
                for (double t : ts) {
                    Vec3 pt = pointAt(q, t);
                    double d = distance(pt, point);
                    if (d < part.distance) {
                        part.distance = d;
                        part.best = Candidate{i, t, pt};
                    }
                }
            }
        });
    double total = 0, low = 0, high = 0, bestDistance = kInf;
    for (unsigned k = 0; k < chunks; ++k) {
        const Part& part = parts[k];
        if (!part.ok) {
            scan.curve = HasCurve::No;
            return scan;
        }
        total += part.length;
        low = std::max(low, part.magnitudeLow);
        high = std::max(high, part.magnitudeHigh);
        if (part.distance < bestDistance) {
            bestDistance = part.distance;
            scan.closest = part.best;
        }
    }
    // The building refuses a curve no longer than 1e-12 of its largest coordinate. The total
    // here is summed in another order than there: within rounding of the limit, only the
    // building can tell.
    if (checked || total > 1e-12 * std::max(1.0, high) * (1 + 1e-9)) {
        scan.curve = HasCurve::Yes;
    } else if (total < 1e-12 * std::max(1.0, low) * (1 - 1e-9)) {
        scan.curve = HasCurve::No;
    }
    if (scan.curve != HasCurve::Yes) scan.closest.reset();
    return scan;
}

double polylineDistance(const LwPolyline& p, std::size_t piece, double t) {
    const PolylinePieces pieces(p);
    // The lengths on all cores, their sum in order.
    std::vector<double> lengths(piece);
    parallelChunks(piece, kPiecesPerThread, [&](std::size_t from, std::size_t to, unsigned) {
        for (std::size_t i = from; i < to; ++i) {
            const Piece q = pieces(i);
            lengths[i] = pieceLength(q, q.t0, q.t1);
        }
    });
    double before = 0;
    for (double l : lengths) before += l;
    const Piece q = pieces(piece);
    return before + pieceLength(q, q.t0, t);
}

}  // namespace wendu::host::curves
