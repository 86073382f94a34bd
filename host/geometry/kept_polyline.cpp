// Kept curves of long lightweight polylines: built in one pass over the segments, asked through
// a box tree over blocks of segments and the segments' chords.
#include "host/geometry/kept_polyline.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "host/database/parallel.h"

namespace wendu::host::curves {

namespace {

// How near to `point` the segment's piece can come at best, from its chord: every point of a
// segment lies within half its chord of the chord's middle, or within its arc's height when
// the arc is more than a half circle. Rounding is allowed for generously (the bound only
// leaves pieces out).
class ChordBounds {
  public:
    ChordBounds(const LwPolyline& p, const Frame& frame, const Vec3& point, const Vec3* along)
        : v_(p.vertices), frame_(frame), local_(toLocal(frame_, point)) {
        local_.z -= p.elevation;
        if (along) line_ = toLocal(frame_, *along), hasLine_ = true;
        slack_ = 1e-9 * (1 + maxAbs(point));
    }

    // A lower bound of the distance from the point (or the line through it) to segment i.
    double operator()(std::size_t i) const {
        const LwVertex& a = v_[i];
        const LwVertex& b = v_[i + 1 < v_.size() ? i + 1 : 0];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double half = 0.5 * std::sqrt(dx * dx + dy * dy);
        const double reach =
            straightBulge(a.bulge) ? half : half * std::max(1.0, std::fabs(a.bulge));
        const Vec3 r{0.5 * (a.x + b.x) - local_.x, 0.5 * (a.y + b.y) - local_.y, -local_.z};
        const double toMiddle = norm(r);
        const double off = hasLine_ ? norm(r - line_ * dot(r, line_)) : toMiddle;
        const double bound = off - reach - slack_ - 1e-9 * (toMiddle + reach);
        return std::isfinite(bound) ? bound : -kInf;
    }

  private:
    const std::vector<LwVertex>& v_;
    Frame frame_;
    Vec3 local_;
    Vec3 line_;
    bool hasLine_ = false;
    double slack_ = 0;
};

// The segments of block b.
std::pair<std::size_t, std::size_t> blockSegments(const KeptPolyline& kept, std::uint32_t b) {
    const std::size_t from = static_cast<std::size_t>(b) * kSegmentsPerBlock;
    return {from, std::min(kept.segments, from + kSegmentsPerBlock)};
}

bool isExtendedEnd(const KeptPieces& pieces, std::size_t i) {
    if (!pieces.extend()) return false;
    for (const KeptPolyline::End& end : pieces.kept().extendedEnds)
        if (end.segment == i) return true;
    return false;
}

// Visits the segments of block b that can be within the limit, the nearest by their bounds
// first, so that the first piece made usually gives the answer and the limit that leaves the
// others out. The ends of an extended curve are looked at by the caller.
template <class Visit>
void visitBlock(const KeptPieces& pieces, std::uint32_t b, const ChordBounds& bound,
                const double& limit, Visit&& visit) {
    const auto [first, last] = blockSegments(pieces.kept(), b);
    std::array<std::pair<double, std::size_t>, kSegmentsPerBlock> near;
    std::size_t count = 0;
    for (std::size_t i = first; i < last; ++i) {
        const double lb = bound(i);
        if (!(lb > limit) && !isExtendedEnd(pieces, i)) near[count++] = {lb, i};
    }
    std::sort(near.begin(), near.begin() + count);
    for (std::size_t k = 0; k < count && !(near[k].first > limit); ++k) visit(near[k].second);
}

}  // namespace

std::optional<KeptPolyline> keepPolyline(const LwPolyline& p) {
    // What buildCurve does for a lightweight polyline (polylineCurve, then finish), without
    // holding the pieces.
    const std::size_t n = p.vertices.size();
    if (n < 2 || !finite(p.elevation) || !finite(p.normal)) return std::nullopt;
    KeptPolyline kept;
    kept.frame = ocsFrame(p.normal);
    const PolylinePieces pieces(p, kept.frame);
    kept.closed = p.closed;
    kept.segments = pieces.size();
    // Each segment's length goes where the running length after it will be, then the running
    // lengths are summed in order in place: the same sums as one after another.
    kept.before.resize(kept.segments + 1);
    const std::size_t blocks = (kept.segments + kSegmentsPerBlock - 1) / kSegmentsPerBlock;
    std::vector<Box> blockBoxes(blocks);
    std::vector<double> blockMagnitudes(blocks, 0);
    std::vector<PieceChunk> parts(workersFor(blocks, kPiecesPerThread / kSegmentsPerBlock));
    const unsigned chunks = parallelChunks(
        blocks, kPiecesPerThread / kSegmentsPerBlock,
        [&](std::size_t from, std::size_t to, unsigned k) {
            PieceChunk& part = parts[k];
            for (std::size_t b = from; b < to && part.ok; ++b) {
                const auto [first, last] = blockSegments(kept, static_cast<std::uint32_t>(b));
                for (std::size_t i = first; i < last; ++i) {
                    Piece q;
                    const std::size_t j = (i + 1) % n;
                    const PlVertex va{p.vertices[i].x, p.vertices[i].y, p.vertices[i].bulge, 0, 0};
                    const PlVertex vb{p.vertices[j].x, p.vertices[j].y, p.vertices[j].bulge, 0, 0};
                    if (!polylinePiece(va, vb, i, kept.frame, p.elevation, q) || !usablePiece(q)) {
                        part.ok = false;
                        break;
                    }
                    Box box;
                    addPieceBox(q, box);  // a polyline's pieces are all bounded
                    part.box.add(box.min);
                    part.box.add(box.max);
                    blockBoxes[b].add(box.min);
                    blockBoxes[b].add(box.max);
                    blockMagnitudes[b] =
                        std::max({blockMagnitudes[b], maxAbs(box.min), maxAbs(box.max)});
                    part.magnitude =
                        std::max(part.magnitude, maxAbs(q.shape == Shape::Straight ? q.o : q.c));
                    const double l = pieceLength(q, q.t0, q.t1);
                    if (std::isnan(l)) {
                        part.ok = false;
                        break;
                    }
                    kept.before[i + 1] = l;
                }
            }
        });
    double magnitude = 0;
    const std::optional<double> tol = chunkedTolerance(parts, chunks, magnitude);
    if (!tol) return std::nullopt;
    kept.tol = *tol;
    double total = 0;
    kept.before[0] = 0;
    for (std::size_t i = 0; i < kept.segments; ++i) {
        total += kept.before[i + 1];
        kept.before[i + 1] = total;
    }
    if (!(total > 1e-12 * std::max(1.0, magnitude))) return std::nullopt;

    // A block's box holds its pieces' boxes as the built curve's tree pads them.
    PieceIndex& ix = kept.blocks;
    ix.boxes.resize(blocks);
    ix.order.reserve(blocks);
    const double pad = 4 * kept.tol;
    for (std::size_t b = 0; b < blocks; ++b) {
        Box bb = blockBoxes[b];
        const double grow = pad + 1e-12 * blockMagnitudes[b];
        bb.min = bb.min - Vec3{grow, grow, grow};
        bb.max = bb.max + Vec3{grow, grow, grow};
        if (bb.empty || !finite(bb.min) || !finite(bb.max)) {
            ix.unbounded.push_back(static_cast<std::uint32_t>(b));
            continue;
        }
        ix.boxes[b] = bb;
        ix.order.push_back(static_cast<std::uint32_t>(b));
    }
    buildIndexNodes(ix);
    const Piece start = pieces(0), end = pieces(kept.segments - 1);
    kept.startParam = start.param(start.t0);
    kept.endParam = end.param(end.t1);

    if (!p.closed) {
        std::size_t first = 0, last = kept.segments - 1;
        while (first < last && pieces(first).degenerate()) ++first;
        while (last > first && pieces(last).degenerate()) --last;
        if (first == last) {
            Piece q = pieces(first);
            extendPolylineEnds(q, q, true);
            kept.extendedEnds.push_back({first, q});
        } else {
            Piece f = pieces(first), l = pieces(last);
            extendPolylineEnds(f, l, false);
            kept.extendedEnds.push_back({first, f});
            kept.extendedEnds.push_back({last, l});
        }
    }
    return kept;
}

std::optional<Locus> locate(const KeptPolyline& kept, const KeptPieces& pieces, double p) {
    return locatePolylineWithin(pieces.size(), pieces, p, kept.startParam, kept.endParam);
}

double distAt(const KeptPolyline& kept, const KeptPieces& pieces, const Locus& l) {
    const Piece q = pieces(l.piece);
    return kept.before[l.piece] + pieceLength(q, q.t0, l.t);
}

std::optional<double> paramAtDist(const KeptPolyline& kept, const KeptPieces& pieces, double dist) {
    if (!finite(dist)) return std::nullopt;
    const double total = kept.before.back();
    const double tol = 1e-9 * std::max(1.0, finite(total) ? total : std::fabs(dist));
    if (dist < -tol || dist > total + tol) return std::nullopt;
    dist = std::clamp(dist, 0.0, total);
    // The first piece whose end lies at or beyond the distance (the last piece at the end).
    const std::size_t i = static_cast<std::size_t>(
        std::lower_bound(kept.before.begin() + 1, kept.before.end() - 1, dist) -
        kept.before.begin() - 1);
    const Piece q = pieces(i);
    // The piece's length made again as it was when kept (a straight's or an arc's: a product).
    const double l = pieceLength(q, q.t0, q.t1), before = kept.before[i];
    const double s = std::clamp(dist - before, 0.0, l);
    const double t = finite(l) ? pieceParamAtLength(q, s, l) : q.t0 + s / norm(q.d);
    return q.param(t);
}

std::optional<Candidate> closestPoint(const KeptPieces& pieces, const LwPolyline& p,
                                      const Vec3& point) {
    // The choice of the built curve's search: the nearest point, of the first piece among
    // equally near ones, the first candidate of its piece. A piece looked at twice changes
    // nothing.
    std::optional<Candidate> best;
    double bestDist = kInf;
    std::vector<double> ts;
    auto visit = [&](std::size_t i) {
        const Piece q = pieces(i);
        ts.clear();
        closestCandidates(q, point, ts);
        for (double t : ts) {
            const Vec3 pt = pointAt(q, t);
            const double d = distance(pt, point);
            if (d < bestDist || (best && d == bestDist && i < best->piece)) {
                bestDist = d;
                best = Candidate{i, t, pt};
            }
        }
    };
    const KeptPolyline& kept = pieces.kept();
    // The extended ends reach beyond their blocks' boxes: they are always looked at.
    if (pieces.extend())
        for (const KeptPolyline::End& end : kept.extendedEnds) visit(end.segment);
    const ChordBounds bound(p, kept.frame, point, nullptr);
    searchIndex(
        kept.blocks, [&](const Box& b) { return boxDistance(b, point); }, bestDist,
        [&](std::uint32_t b) { visitBlock(pieces, b, bound, bestDist, visit); });
    return best;
}

std::optional<Vec3> closestPointInPlane(const KeptPieces& pieces, const LwPolyline& p,
                                        const Vec3& point, const Vec3& normal) {
    const auto n = unit(normal);
    if (!n || !finite(point)) return std::nullopt;
    const KeptPolyline& kept = pieces.kept();
    const ChordBounds bound(p, kept.frame, point, &*n);
    auto lineBound = [&](const Box& b) { return boxLineBound(b, point, *n); };
    // Both searches of the built curve's: the least distance from the line first, then of the
    // candidates within the tolerance of it the one nearest to the point, the first in curve
    // order among equals.
    auto search = [&](const double& limit, auto&& visit) {
        if (pieces.extend())
            for (const KeptPolyline::End& end : kept.extendedEnds) visit(end.segment);
        searchIndex(kept.blocks, lineBound, limit,
                    [&](std::uint32_t b) { visitBlock(pieces, b, bound, limit, visit); });
    };
    std::vector<double> ts;
    double nearest = kInf;
    search(nearest, [&](std::size_t i) {
        const Piece q = pieces(i);
        ts.clear();
        inPlaneCandidates(q, point, *n, ts);
        for (double t : ts) {
            const Vec3 r = pointAt(q, t) - point;
            nearest = std::min(nearest, norm(r - *n * dot(r, *n)));
        }
    });
    const double within = nearest + kept.tol;
    std::optional<Vec3> best;
    double bestToP = kInf;
    std::pair<std::size_t, std::size_t> bestAt{0, 0};
    search(within, [&](std::size_t i) {
        const Piece q = pieces(i);
        ts.clear();
        inPlaneCandidates(q, point, *n, ts);
        for (std::size_t k = 0; k < ts.size(); ++k) {
            const Vec3 pt = pointAt(q, ts[k]), r = pt - point;
            if (!(norm(r - *n * dot(r, *n)) <= within)) continue;
            const double toP = norm(r);
            const std::pair<std::size_t, std::size_t> at{i, k};
            if (!best || toP < bestToP || (toP == bestToP && at < bestAt)) {
                best = pt;
                bestToP = toP;
                bestAt = at;
            }
        }
    });
    return best;
}

void piecesMeeting(const KeptPieces& pieces, const Box& box, std::vector<std::uint32_t>& out) {
    out.clear();
    const KeptPolyline& kept = pieces.kept();
    auto meets = [&](const Piece& q) {
        const std::optional<Box> b = paddedPieceBox(q, kept.tol);
        return !b || boxesMeet(box, *b);
    };
    if (pieces.extend())
        for (const KeptPolyline::End& end : kept.extendedEnds)
            if (meets(end.piece)) out.push_back(static_cast<std::uint32_t>(end.segment));
    searchIndex(
        kept.blocks, [&](const Box& other) { return boxesMeet(box, other) ? 0.0 : kInf; }, 0.0,
        [&](std::uint32_t b) {
            const auto [first, last] = blockSegments(kept, b);
            for (std::size_t i = first; i < last; ++i)
                if (!isExtendedEnd(pieces, i) && meets(pieces(i)))
                    out.push_back(static_cast<std::uint32_t>(i));
        });
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace wendu::host::curves
