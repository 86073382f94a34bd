// Offset curves of lines, arcs, circles, ellipses and polylines.
#include "host/database/parallel.h"
#include "host/geometry/curve_model.h"
#include "host/geometry/offset_joins.h"

namespace wendu::host::curves {

template <class T>
std::unique_ptr<T> freshCopy(const T& e) {
    auto c = std::make_unique<T>(e);
    c->handle = 0;
    c->owner = 0;
    c->reactors.clear();
    c->setXDictionary(0);
    return c;
}

void copyProperties(const Entity& from, Entity& to) {
    to.layer = from.layer;
    to.linetype = from.linetype;
    to.color = from.color;
    to.trueColor = from.trueColor;
    to.linetypeScale = from.linetypeScale;
    to.lineweight = from.lineweight;
    to.invisible = from.invisible;
    to.paperSpace = from.paperSpace;
}

double segTrimmedSweep(const OffsetSeg& g) {
    double as =
        g.startAngle +
        std::remainder(std::atan2(g.s.y - g.centre.y, g.s.x - g.centre.x) - g.startAngle, kTwoPi);
    double endRef = g.startAngle + g.sweep;
    double ae = endRef +
                std::remainder(std::atan2(g.e.y - g.centre.y, g.e.x - g.centre.x) - endRef, kTwoPi);
    return ae - as;
}

namespace {

Vec3 segEndTangent(const OffsetSeg& g) {
    if (!g.arc) return g.dir;
    Vec3 r = g.e0 - g.centre;
    Vec3 t = leftOf(r) / std::max(std::hypot(r.x, r.y), 1e-300);
    return g.sweep > 0 ? t : -t;
}

// Where two neighbours' lines or circles meet: at most two points, kept in place (a joint is
// made for every segment of an offset, on all cores: no heap for each).
struct Meetings {
    Vec3 points[2];
    int count = 0;
    void push_back(const Vec3& p) { points[count++] = p; }
    bool empty() const { return count == 0; }
    const Vec3* begin() const { return points; }
    const Vec3* end() const { return points + count; }
    const Vec3& front() const { return points[0]; }
};

Meetings meetingPoints(const OffsetSeg& p, const OffsetSeg& q, double tol) {
    Meetings out;
    auto lineCircle = [&](const Vec3& o, const Vec3& d, const Vec3& k, double r) {
        Vec3 f = o - k;
        double b = f.x * d.x + f.y * d.y, c = f.x * f.x + f.y * f.y - r * r;
        double disc = b * b - c;
        if (disc < -2 * r * tol) return;
        double h = disc > 0 ? std::sqrt(disc) : 0;
        out.push_back(o + d * (-b - h));
        if (h > 0) out.push_back(o + d * (-b + h));
    };
    if (!p.arc && !q.arc) {
        double den = cross2(p.dir, q.dir);
        if (std::fabs(den) <= 1e-12) return out;
        double t = cross2(q.s0 - p.s0, q.dir) / den;
        out.push_back(p.s0 + p.dir * t);
    } else if (!p.arc) {
        lineCircle(p.s0, p.dir, q.centre, q.radius);
    } else if (!q.arc) {
        lineCircle(q.s0, q.dir, p.centre, p.radius);
    } else {
        Vec3 dv = q.centre - p.centre;
        double d = std::hypot(dv.x, dv.y), r1 = p.radius, r2 = q.radius;
        if (d <= tol || d > r1 + r2 + tol || d < std::fabs(r1 - r2) - tol) return out;
        double x = (r1 * r1 - r2 * r2 + d * d) / (2 * d);
        double h2 = r1 * r1 - x * x, h = h2 > 0 ? std::sqrt(h2) : 0;
        Vec3 e = dv / d, f = leftOf(e);
        out.push_back(p.centre + e * x - f * h);
        if (h > 0) out.push_back(p.centre + e * x + f * h);
    }
    return out;
}

bool samePoint2(const Vec3& a, const Vec3& b, double tol) {
    return std::hypot(a.x - b.x, a.y - b.y) <= tol;
}

}  // namespace

void joinSegments(OffsetSeg& p, OffsetSeg& q, double tol) {
    if (samePoint2(p.e0, q.s0, tol)) {
        Vec3 m = (p.e0 + q.s0) * 0.5;
        p.e = m, q.s = m;
        return;
    }
    Vec3 mid = (p.e0 + q.s0) * 0.5;
    const Meetings meets = meetingPoints(p, q, tol);
    if (!meets.empty()) {
        Vec3 best = meets.front();
        for (const Vec3& m : meets)
            if (distance(m, mid) < distance(best, mid)) best = m;
        p.e = best, q.s = best;
        return;
    }
    if (samePoint2(p.vertexEnd, q.vertexStart, tol)) {
        // Neighbours that cannot meet: a round join about their common vertex.
        Vec3 c = p.vertexEnd, u = p.e0 - c, w = q.s0 - c;
        double phi = std::atan2(cross2(u, w), u.x * w.x + u.y * w.y);
        Vec3 half = rotate2(u, phi / 2), t = segEndTangent(p);
        if (phi != 0 && half.x * t.x + half.y * t.y < 0) phi -= std::copysign(kTwoPi, phi);
        p.join = OffsetSeg::Join::Round;
        p.roundSweep = phi;
    } else {
        p.join = OffsetSeg::Join::Straight;
    }
}

bool segReversed(const OffsetSeg& g, double tol) {
    if (!g.arc) return (g.e.x - g.s.x) * g.dir.x + (g.e.y - g.s.y) * g.dir.y <= tol;
    double sw = segTrimmedSweep(g);
    return sw * g.sweep <= 0 || std::fabs(sw) * g.radius <= tol;
}

bool offsetSegment(std::span<const PlVertex> v, std::size_t i, double d, double tol, OffsetSeg& g,
                   bool& hasLength) {
    const std::size_t n = v.size(), j = (i + 1) % n;
    Vec3 a{v[i].x, v[i].y, 0}, b{v[j].x, v[j].y, 0};
    double l = std::hypot(b.x - a.x, b.y - a.y);
    hasLength = l > tol;
    if (!hasLength) return false;  // coincident vertices
    g = OffsetSeg{};
    g.vertexStart = a, g.vertexEnd = b, g.source = i;
    if (straightBulge(v[i].bulge)) {
        g.dir = (b - a) / l;
        Vec3 shift = leftOf(g.dir) * d;
        g.s0 = a + shift, g.e0 = b + shift;
        return true;
    }
    BulgeArc arc = bulgeArc(a, b, v[i].bulge);
    double r = arc.radius - (arc.sweep > 0 ? d : -d);
    if (r <= 1e-9 * arc.radius) return false;  // the radius vanishes: dropped
    g.arc = true;
    g.centre = arc.centre, g.radius = r, g.sweep = arc.sweep;
    g.startAngle = arc.startAngle;
    g.s0 = arc.centre + (a - arc.centre) * (r / arc.radius);
    g.e0 = arc.centre + (b - arc.centre) * (r / arc.radius);
    return true;
}

std::optional<OffsetSegs> offsetSegments(std::span<const PlVertex> v, bool closed, double d,
                                         double tol) {
    if (v.size() < 2) return std::nullopt;
    std::size_t n = v.size(), segments = closed ? n : n - 1;
    // On all cores for long polylines, in two passes over the same chunks: the segments each
    // chunk keeps counted, then written straight to their places. Gathering chunks made apart
    // into one list would copy every segment again on one thread.
    const unsigned chunks = workersFor(segments, kPiecesPerThread);
    std::vector<std::size_t> first(chunks + 1, 0);
    std::vector<char> anyLength(chunks, 0);
    parallelChunks(segments, kPiecesPerThread, [&](std::size_t from, std::size_t to, unsigned k) {
        // Counted aside: the chunks' counts share a cache line.
        OffsetSeg g;
        bool hasLength = false, any = false;
        std::size_t kept = 0;
        for (std::size_t i = from; i < to; ++i) {
            if (offsetSegment(v, i, d, tol, g, hasLength)) ++kept;
            any = any || hasLength;
        }
        first[k + 1] = kept;
        anyLength[k] = any;
    });
    if (std::find(anyLength.begin(), anyLength.end(), 1) == anyLength.end()) return std::nullopt;
    for (unsigned k = 0; k < chunks; ++k) first[k + 1] += first[k];
    OffsetSegs raw;
    raw.resize(first[chunks]);
    parallelChunks(segments, kPiecesPerThread, [&](std::size_t from, std::size_t to, unsigned k) {
        // Made aside first: a segment found to give none must not be left half written in
        // the next one's place, which may be the next chunk's.
        std::size_t at = first[k];
        OffsetSeg g;
        bool hasLength = false;
        for (std::size_t i = from; i < to; ++i)
            if (offsetSegment(v, i, d, tol, g, hasLength)) raw[at++] = g;
    });
    return raw;
}

std::optional<OffsetVertices> offsetPolyline(std::span<const PlVertex> v, bool closed, double d) {
    if (v.size() < 2 || !finite(d)) return std::nullopt;
    Box box;
    for (const PlVertex& p : v) {
        if (!finite(p.x) || !finite(p.y) || !finite(p.bulge)) return std::nullopt;
        box.add({p.x, p.y, 0});
    }
    double tol = 1e-9 * std::max(1.0, distance(box.min, box.max) + std::fabs(d)) +
                 1e-14 * std::max(maxAbs(box.min), maxAbs(box.max));
    auto raw = offsetSegments(v, closed, d, tol);
    if (!raw) return std::nullopt;
    OffsetSegs& segs = *raw;
    trimReversedSegments(segs, closed, tol);
    if (segs.empty()) return std::nullopt;

    // A vertex at the same place as the one before it ends a piece of no length: the later
    // one is kept.
    auto pushTo = [tol](auto& out, const Vec3& p, double bulge, double sw, double ew) {
        if (!out.empty() && samePoint2({out.back().x, out.back().y, 0}, p, tol)) {
            out.back() = {p.x, p.y, bulge, sw, ew};
            return;
        }
        out.push_back({p.x, p.y, bulge, sw, ew});
    };
    // The segments' vertices chunk by chunk, on all cores for long offsets; the chunks are
    // joined in order, the rule above applied where they meet.
    std::vector<std::vector<PlVertex>> parts(workersFor(segs.size(), kPiecesPerThread));
    const unsigned chunks = parallelChunks(
        segs.size(), kPiecesPerThread, [&](std::size_t from, std::size_t to, unsigned k) {
            std::vector<PlVertex>& part = parts[k];
            part.reserve(to - from + 1);
            for (std::size_t j = from; j < to; ++j) {
                const OffsetSeg& g = segs[j];
                const PlVertex& src = v[g.source];
                double bulge = g.arc ? std::tan(segTrimmedSweep(g) / 4) : 0;
                pushTo(part, g.s, bulge, src.startWidth, src.endWidth);
                if (g.join == OffsetSeg::Join::Round)
                    pushTo(part, g.e, std::tan(g.roundSweep / 4), src.endWidth, src.endWidth);
                else if (g.join == OffsetSeg::Join::Straight)
                    pushTo(part, g.e, 0, src.endWidth, src.endWidth);
            }
        });
    // Where each chunk's vertices go: a chunk's first vertex takes the place of the one before
    // it when both are at the same place (the rule above), so a non-empty chunk always ends
    // where the next one is compared. Then every chunk is copied to its place at once, into
    // storage left unwritten until then (room kept for the open end's vertex).
    std::vector<std::size_t> at(chunks, 0);
    std::size_t total = parts[0].size();
    const PlVertex* before = parts[0].empty() ? nullptr : &parts[0].back();
    for (unsigned k = 1; k < chunks; ++k) {
        const std::vector<PlVertex>& part = parts[k];
        if (part.empty()) continue;
        const bool same =
            before && samePoint2({before->x, before->y, 0}, {part[0].x, part[0].y, 0}, tol);
        at[k] = same ? total - 1 : total;
        total = at[k] + part.size();
        before = &part.back();
    }
    OffsetVertices out;
    out.reserve(total + 1);
    out.resize(total);
    parallelChunks(chunks, 1, [&](std::size_t from, std::size_t to, unsigned) {
        for (std::size_t k = from; k < to; ++k)
            std::copy(parts[k].begin(), parts[k].end(), out.begin() + at[k]);
    });
    auto push = [&](const Vec3& p, double bulge, double sw, double ew) {
        pushTo(out, p, bulge, sw, ew);
    };
    if (!closed) {
        const PlVertex& lastSrc = v.back();
        push(segs.back().e, 0, lastSrc.startWidth, lastSrc.endWidth);
    } else if (out.size() > 1 && samePoint2({out.back().x, out.back().y, 0},
                                            {out.front().x, out.front().y, 0}, tol)) {
        out.pop_back();
    }
    if (out.size() < 2) return std::nullopt;
    for (const PlVertex& p : out)
        if (!finite(p.x) || !finite(p.y) || !finite(p.bulge)) return std::nullopt;
    return out;
}

std::vector<std::unique_ptr<Entity>> offsetEllipse(const Ellipse& el, const Curve& c, double d) {
    const Piece& q = c.pieces.front();
    Vec3 n = conicNormal(q);
    // An inward offset reaching the smallest radius of curvature folds over itself.
    auto curvatureRadius = [&](double t) {
        Vec3 d1 = derivAt(q, t), d2 = -(q.a * std::cos(t) + q.b * std::sin(t));
        double k = norm(cross(d1, d2));
        return k > 0 ? std::pow(norm(d1), 3) / k : kInf;
    };
    double rmin = std::min(curvatureRadius(q.t0), curvatureRadius(q.t1));
    for (double k = std::ceil(q.t0 / (kPi / 2)); k * kPi / 2 <= q.t1; k += 1)
        rmin = std::min(rmin, curvatureRadius(k * kPi / 2));
    if (d < 0 && -d >= rmin * (1 - 1e-9)) return {};
    // Samples even in the parameter and even in the normal's direction (dense where the
    // ellipse bends sharply); the normal at t points along (b cos t, a sin t) in the axes.
    int count = std::max(8, static_cast<int>(std::ceil(96 * (q.t1 - q.t0) / kTwoPi)));
    double ra = norm(q.a), rb = norm(q.b);
    auto normalAngle = [&](double t) { return std::atan2(ra * std::sin(t), rb * std::cos(t)); };
    std::vector<double> ts;
    for (int i = 0; i <= count; ++i) ts.push_back(q.t0 + (q.t1 - q.t0) * i / count);
    double psi0 = normalAngle(q.t0);  // over the range the normal turns as far as t runs
    for (int i = 1; i < count; ++i) {
        double psi = psi0 + (q.t1 - q.t0) * i / count;
        double t = wrapFrom(std::atan2(rb * std::sin(psi), ra * std::cos(psi)), q.t0);
        if (t > q.t0 && t < q.t1) ts.push_back(t);
    }
    std::sort(ts.begin(), ts.end());
    std::vector<Vec3> pts;
    for (double t : ts) {
        Vec3 p, dp;
        evalPiece(q, t, p, dp);
        auto out = unit(cross(dp, n));
        if (!out) return {};
        pts.push_back(p + *out * d);
    }
    auto fitted =
        interpolateCubic(pts, unit(derivAt(q, q.t0)), unit(derivAt(q, q.t1)), c.tol * 1e-3);
    if (!fitted) return {};
    auto s = std::make_unique<Spline>();
    copyProperties(el, *s);
    s->flags = 8;  // planar
    s->degree = fitted->degree;
    s->knots = fitted->knots;
    s->controlPoints = fitted->points;
    s->normal = n;
    s->hasNormal = true;
    std::vector<std::unique_ptr<Entity>> result;
    result.push_back(std::move(s));
    return result;
}

std::vector<std::unique_ptr<Entity>> offsetEntity(const Database& db, const Entity& e, double d) {
    std::vector<std::unique_ptr<Entity>> out;
    if (!finite(d)) return out;
    // A polyline's offset is made from its vertices, which it checks itself: its curve, a
    // piece per segment, is not built for it (a long polyline's curve costs more than its
    // offset).
    std::optional<Curve> curve;
    if (e.kind == Kind::LwPolyline) {
        auto& p = static_cast<const LwPolyline&>(e);
        if (!finite(p.elevation) || !finite(p.normal)) return out;
    } else if (e.kind == Kind::Polyline) {
        auto& p = static_cast<const Polyline&>(e);
        if (!finite(p.elevation) || !finite(p.normal)) return out;
    } else {
        curve = buildCurve(db, e);
        if (!curve) return out;
    }
    switch (e.kind) {
        case Kind::Line: {
            auto& l = static_cast<const Line&>(e);
            auto left = unit(cross(unit(l.normal()).value_or(kNormalZ), l.end - l.start));
            if (!left) return out;
            auto copy = freshCopy(l);
            copy->start = l.start + *left * d;
            copy->end = l.end + *left * d;
            out.push_back(std::move(copy));
            return out;
        }
        case Kind::Ray:
        case Kind::XLine: {
            const Piece& q = curve->pieces.front();
            auto left = unit(cross(kNormalZ, q.d));
            if (!left) return out;
            if (e.kind == Kind::Ray) {
                auto copy = freshCopy(static_cast<const Ray&>(e));
                copy->start = copy->start + *left * d;
                out.push_back(std::move(copy));
            } else {
                auto copy = freshCopy(static_cast<const XLine&>(e));
                copy->start = copy->start + *left * d;
                out.push_back(std::move(copy));
            }
            return out;
        }
        case Kind::Arc:
        case Kind::Circle: {
            double r = e.kind == Kind::Arc ? static_cast<const Arc&>(e).radius
                                           : static_cast<const Circle&>(e).radius;
            double nr = r + d;
            if (!(nr > 1e-9 * r) || !finite(nr)) return out;
            if (e.kind == Kind::Arc) {
                auto copy = freshCopy(static_cast<const Arc&>(e));
                copy->radius = nr;
                out.push_back(std::move(copy));
            } else {
                auto copy = freshCopy(static_cast<const Circle&>(e));
                copy->radius = nr;
                out.push_back(std::move(copy));
            }
            return out;
        }
        case Kind::Ellipse:
            return offsetEllipse(static_cast<const Ellipse&>(e), *curve, d);
        case Kind::LwPolyline: {
            auto& p = static_cast<const LwPolyline&>(e);
            // The vertices taken in and given back on all cores for long polylines.
            UnclearedVector<PlVertex> v;
            v.resize(p.vertices.size());
            parallelChunks(v.size(), kPiecesPerThread,
                           [&](std::size_t from, std::size_t to, unsigned) {
                               for (std::size_t i = from; i < to; ++i) {
                                   const LwVertex& lv = p.vertices[i];
                                   v[i] = {lv.x, lv.y, lv.bulge, lv.startWidth, lv.endWidth};
                               }
                           });
            auto offset = offsetPolyline(v, p.closed, d);
            if (!offset) return out;
            auto copy = freshCopy(p);
            copy->vertices.clear();  // its room kept: nothing copied when it grows
            copy->vertices.resize(offset->size());
            parallelChunks(
                offset->size(), kPiecesPerThread, [&](std::size_t from, std::size_t to, unsigned) {
                    for (std::size_t i = from; i < to; ++i) {
                        const PlVertex& pv = (*offset)[i];
                        copy->vertices[i] = {pv.x, pv.y, pv.startWidth, pv.endWidth, pv.bulge};
                    }
                });
            out.push_back(std::move(copy));
            return out;
        }
        case Kind::Polyline: {
            auto& p = static_cast<const Polyline&>(e);
            if (is3dPolyline(p) || isMesh(p)) return out;
            std::vector<PlVertex> v;
            for (const Vertex* vx : polylineVertices(db, p))
                v.push_back(
                    {vx->position.x, vx->position.y, vx->bulge, vx->startWidth, vx->endWidth});
            auto offset = offsetPolyline(v, (p.flags & 1) != 0, d);
            if (!offset) return out;
            auto lw = std::make_unique<LwPolyline>();
            copyProperties(p, *lw);
            lw->closed = (p.flags & 1) != 0;
            lw->plinegen = (p.flags & 128) != 0;
            lw->elevation = p.elevation;
            lw->thickness = p.thickness;
            lw->normal = p.normal;
            for (const PlVertex& pv : *offset)
                lw->vertices.push_back({pv.x, pv.y, pv.startWidth, pv.endWidth, pv.bulge});
            out.push_back(std::move(lw));
            return out;
        }
        default:
            return out;
    }
}

}  // namespace wendu::host::curves
