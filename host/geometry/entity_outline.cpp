#include "host/geometry/entity_outline.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "host/database/parallel.h"
#include "host/text/text_metrics.h"

namespace wendu::host {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kArcSteps = 64;
// Polylines of more segments than this per core get their outlines on several cores.
constexpr std::size_t kSegmentsPerThread = 32768;

Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 unit(const Vec3& v) {
    double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return l > 0 ? Vec3{v.x / l, v.y / l, v.z / l} : Vec3{0, 0, 1};
}

// Samples an arc of the XY plane of an object system.
Chain arcChain(const Vec3& center, double radius, double start, double end, const Vec3& normal) {
    Chain c;
    while (end < start) end += 2 * kPi;
    double sweep = end - start;
    int steps = std::max(2, static_cast<int>(kArcSteps * sweep / (2 * kPi)) + 1);
    for (int i = 0; i <= steps; ++i) {
        double a = start + sweep * i / steps;
        c.push_back(ocsToWcs(
            {center.x + radius * std::cos(a), center.y + radius * std::sin(a), center.z}, normal));
    }
    return c;
}

// The points a bulged segment of a polyline gives its outline (without its end point): one
// for a straight segment, the arc's steps for an arc.
int bulgeSteps(double x1, double y1, double x2, double y2, double bulge) {
    if (std::fabs(bulge) < 1e-12 || !std::isfinite(bulge)) return 1;
    if (std::hypot(x2 - x1, y2 - y1) < 1e-12) return 1;
    double theta = 4 * std::atan(bulge);
    return std::max(2, static_cast<int>(kArcSteps * std::fabs(theta) / (2 * kPi)) + 1);
}

// A bulged segment of a polyline in its object system, without its end point: its
// bulgeSteps points written from `out` on.
void writeBulge(Vec3* out, double x1, double y1, double x2, double y2, double bulge, double z,
                const Vec3& normal) {
    if (std::fabs(bulge) < 1e-12 || !std::isfinite(bulge)) {
        *out = ocsToWcs({x1, y1, z}, normal);
        return;
    }
    double dx = x2 - x1, dy = y2 - y1, chord = std::hypot(dx, dy);
    if (chord < 1e-12) {
        *out = ocsToWcs({x1, y1, z}, normal);
        return;
    }
    double theta = 4 * std::atan(bulge);  // signed included angle, counter-clockwise > 0
    double radius = chord / (2 * std::sin(std::fabs(theta) / 2));
    // The centre lies on the chord's perpendicular bisector, to the left for a positive
    // bulge below a half circle.
    double h = chord * (1 - bulge * bulge) / (4 * bulge);
    double cx = (x1 + x2) / 2 - dy / chord * h, cy = (y1 + y2) / 2 + dx / chord * h;
    double a1 = std::atan2(y1 - cy, x1 - cx);
    int steps = bulgeSteps(x1, y1, x2, y2, bulge);
    for (int i = 0; i < steps; ++i) {
        double a = a1 + theta * i / steps;
        out[i] = ocsToWcs({cx + radius * std::cos(a), cy + radius * std::sin(a), z}, normal);
    }
}

void appendBulge(Chain& c, double x1, double y1, double x2, double y2, double bulge, double z,
                 const Vec3& normal) {
    const std::size_t at = c.size();
    c.resize(at + static_cast<std::size_t>(bulgeSteps(x1, y1, x2, y2, bulge)));
    writeBulge(c.data() + at, x1, y1, x2, y2, bulge, z, normal);
}

// Lays out texts with the caller's metrics, or with its own made when first needed.
struct Metrics {
    TextMetrics* given = nullptr;
    std::unique_ptr<TextMetrics> own;
    TextMetrics& get() {
        if (given) return *given;
        if (!own) own = std::make_unique<TextMetrics>();
        return *own;
    }
};

// A text's box, or its insertion point when it shows nothing.
void textOutline(const TextLayout& layout, const Vec3& at, std::vector<Chain>& out) {
    if (layout.empty()) {
        out.push_back({at});
        return;
    }
    auto c = layout.corners();
    out.push_back({c[0], c[1], c[2], c[3], c[0]});
}

void outline(const Database& db, const Entity& e, std::vector<Chain>& out, int depth,
             Metrics& metrics);

void blockOutline(const Database& db, const Insert& insert, std::vector<Chain>& out, int depth,
                  Metrics& metrics) {
    const BlockRecord* block = db.block(insert.block);
    if (!block || depth > 8) {
        out.push_back({insert.position});
        return;
    }
    std::vector<Chain> inner;
    for (Handle h : block->entities)
        if (auto* e = db.getAs<Entity>(h)) outline(db, *e, inner, depth + 1, metrics);
    for (Handle h : insert.attribs)  // invisible attributes are not drawn
        if (auto* a = db.getAs<Attrib>(h); a && !(a->flags & 1))
            outline(db, *a, out, depth + 1, metrics);
    double r = insert.rotation * kPi / 180, c = std::cos(r), s = std::sin(r);
    for (Chain& chain : inner) {
        for (Vec3& p : chain) {
            double x = (p.x - block->base.x) * insert.scale.x;
            double y = (p.y - block->base.y) * insert.scale.y;
            Vec3 local{x * c - y * s + insert.position.x, x * s + y * c + insert.position.y,
                       (p.z - block->base.z) * insert.scale.z + insert.position.z};
            p = insert.normal == kNormalZ ? local : ocsToWcs(local, insert.normal);
        }
        out.push_back(std::move(chain));
    }
    if (inner.empty()) out.push_back({insert.position});
}

void outline(const Database& db, const Entity& e, std::vector<Chain>& out, int depth,
             Metrics& metrics) {
    switch (e.kind) {
        case Kind::Line: {
            auto& l = static_cast<const Line&>(e);
            out.push_back({l.start, l.end});
            break;
        }
        case Kind::Circle: {
            auto& c = static_cast<const Circle&>(e);
            out.push_back(arcChain(c.center, c.radius, 0, 2 * kPi, c.normal()));
            break;
        }
        case Kind::Arc: {
            auto& a = static_cast<const Arc&>(e);
            out.push_back(arcChain(a.center, a.radius, a.startAngle * kPi / 180,
                                   a.endAngle * kPi / 180, a.normal()));
            break;
        }
        case Kind::Ellipse: {
            auto& el = static_cast<const Ellipse&>(e);
            Vec3 major = el.majorAxis, n = unit(el.normal);
            Vec3 minor = cross(n, major);
            minor = {minor.x * el.ratio, minor.y * el.ratio, minor.z * el.ratio};
            double start = el.startParam, end = el.endParam;
            while (end < start) end += 2 * kPi;
            Chain c;
            for (int i = 0; i <= kArcSteps; ++i) {
                double t = start + (end - start) * i / kArcSteps;
                c.push_back({el.center.x + major.x * std::cos(t) + minor.x * std::sin(t),
                             el.center.y + major.y * std::cos(t) + minor.y * std::sin(t),
                             el.center.z + major.z * std::cos(t) + minor.z * std::sin(t)});
            }
            out.push_back(std::move(c));
            break;
        }
        case Kind::LwPolyline: {
            auto& p = static_cast<const LwPolyline&>(e);
            if (p.vertices.empty()) break;
            std::size_t n = p.vertices.size(), segments = p.closed ? n : n - 1;
            // Each segment's points counted, then written in their places, on all cores for
            // long polylines: the outline of a long polyline is not grown piecemeal.
            std::vector<std::size_t> first(segments + 1, 0);
            parallelChunks(
                segments, kSegmentsPerThread, [&](std::size_t from, std::size_t to, unsigned) {
                    for (std::size_t i = from; i < to; ++i) {
                        const LwVertex& a = p.vertices[i];
                        const LwVertex& b = p.vertices[(i + 1) % n];
                        first[i + 1] =
                            static_cast<std::size_t>(bulgeSteps(a.x, a.y, b.x, b.y, a.bulge));
                    }
                });
            for (std::size_t i = 0; i < segments; ++i) first[i + 1] += first[i];
            Chain c(first[segments] + 1);
            parallelChunks(segments, kSegmentsPerThread,
                           [&](std::size_t from, std::size_t to, unsigned) {
                               for (std::size_t i = from; i < to; ++i) {
                                   const LwVertex& a = p.vertices[i];
                                   const LwVertex& b = p.vertices[(i + 1) % n];
                                   writeBulge(c.data() + first[i], a.x, a.y, b.x, b.y, a.bulge,
                                              p.elevation, p.normal);
                               }
                           });
            const LwVertex& last = p.closed ? p.vertices[0] : p.vertices[n - 1];
            c.back() = ocsToWcs({last.x, last.y, p.elevation}, p.normal);
            out.push_back(std::move(c));
            break;
        }
        case Kind::Polyline: {
            auto& p = static_cast<const Polyline&>(e);
            std::vector<const Vertex*> vs;
            for (Handle h : p.vertices)
                if (auto* v = db.getAs<Vertex>(h)) vs.push_back(v);
            if (vs.empty()) break;
            bool is3d = (p.flags & (8 | 16 | 64)) != 0;
            Chain c;
            bool closed = (p.flags & 1) != 0;
            std::size_t n = vs.size(), segments = closed ? n : n - 1;
            for (std::size_t i = 0; i < segments; ++i) {
                const Vertex* a = vs[i];
                const Vertex* b = vs[(i + 1) % n];
                if (is3d)
                    c.push_back(a->position);
                else
                    appendBulge(c, a->position.x, a->position.y, b->position.x, b->position.y,
                                a->bulge, p.elevation, p.normal);
            }
            const Vertex* last = closed ? vs[0] : vs[n - 1];
            c.push_back(
                is3d ? last->position
                     : ocsToWcs({last->position.x, last->position.y, p.elevation}, p.normal));
            out.push_back(std::move(c));
            break;
        }
        case Kind::Spline: {
            auto& s = static_cast<const Spline&>(e);
            out.push_back(s.fitPoints.size() >= 2 ? s.fitPoints : s.controlPoints);
            break;
        }
        case Kind::Ray: {
            auto& r = static_cast<const Ray&>(e);
            Vec3 d = unit(r.direction);
            out.push_back(
                {r.start, {r.start.x + d.x * 1e6, r.start.y + d.y * 1e6, r.start.z + d.z * 1e6}});
            break;
        }
        case Kind::XLine: {
            auto& r = static_cast<const XLine&>(e);
            Vec3 d = unit(r.direction);
            out.push_back({{r.start.x - d.x * 1e6, r.start.y - d.y * 1e6, r.start.z - d.z * 1e6},
                           {r.start.x + d.x * 1e6, r.start.y + d.y * 1e6, r.start.z + d.z * 1e6}});
            break;
        }
        case Kind::Point:
            out.push_back({static_cast<const PointEntity&>(e).position});
            break;
        case Kind::Text:
        case Kind::Attrib: {
            auto& t = static_cast<const Text&>(e);
            // the box alone: the glyphs are not wanted here
            textOutline(metrics.get().layoutText(db, t, t.text, true),
                        ocsToWcs(t.position, t.normal), out);
            break;
        }
        case Kind::AttDef: {
            // Drawn as its tag where it stands; in a block's contents only a constant one
            // shows, with its text.
            auto& a = static_cast<const AttDef&>(e);
            if (depth > 0 && (!(a.flags & 2) || (a.flags & 1))) break;
            textOutline(metrics.get().layoutText(db, a, depth > 0 ? a.text : a.tag, true),
                        ocsToWcs(a.position, a.normal), out);
            break;
        }
        case Kind::MText: {
            auto& m = static_cast<const MText&>(e);
            textOutline(metrics.get().layoutMText(db, m), m.location, out);
            break;
        }
        case Kind::Hatch: {
            auto& h = static_cast<const Hatch&>(e);
            for (const HatchPath& path : h.paths) {
                Chain c;
                if (path.isPolyline()) {
                    std::size_t n = path.vertices.size();
                    for (std::size_t i = 0; i < n; ++i) {
                        const LwVertex& a = path.vertices[i];
                        const LwVertex& b = path.vertices[(i + 1) % n];
                        appendBulge(c, a.x, a.y, b.x, b.y, a.bulge, h.elevation, h.normal);
                    }
                    if (!c.empty()) c.push_back(c.front());
                } else {
                    for (const HatchEdge& edge : path.edges) {
                        if (edge.type == 1) {
                            c.push_back(ocsToWcs({edge.ax, edge.ay, h.elevation}, h.normal));
                            c.push_back(ocsToWcs({edge.bx, edge.by, h.elevation}, h.normal));
                        } else if (edge.type == 2) {
                            double s = edge.s * kPi / 180, en = edge.e * kPi / 180;
                            if (!edge.ccw) std::swap(s, en);
                            Chain arc =
                                arcChain({edge.ax, edge.ay, h.elevation}, edge.r, s, en, h.normal);
                            c.insert(c.end(), arc.begin(), arc.end());
                        }
                    }
                }
                if (!c.empty()) out.push_back(std::move(c));
            }
            break;
        }
        case Kind::Leader:
            out.push_back(static_cast<const Leader&>(e).vertices);
            break;
        case Kind::Insert:
            blockOutline(db, static_cast<const Insert&>(e), out, depth, metrics);
            break;
        default:
            break;
    }
}

double distanceToSegment(const Vec3& p, const Vec3& a, const Vec3& b) {
    double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool inside(const Vec3& p, const Box& b) {
    return p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y;
}

bool segmentsCross(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
    auto orient = [](const Vec3& p, const Vec3& q, const Vec3& r) {
        double v = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
        return (v > 0) - (v < 0);
    };
    int o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
    return o1 != o2 && o3 != o4;
}

// Calls visit(a, b) for each pair of neighbouring points of a lightweight polyline's outline
// that its segments [from, to) begin: each segment's points as writeBulge writes them into the
// outline, the last one paired with the point that follows it there (the first of segment `to`,
// or the polyline's end after its last segment). Chunks of segments visited this way give
// every pair of the outline once, without the outline being made.
template <class Visit>
void visitOutlinePairs(const LwPolyline& p, std::size_t from, std::size_t to, Visit&& visit) {
    const std::size_t n = p.vertices.size(), segments = p.closed ? n : n - 1;
    std::vector<Vec3> points;
    auto write = [&](std::size_t i) {
        const LwVertex& a = p.vertices[i];
        const LwVertex& b = p.vertices[(i + 1) % n];
        const auto steps = static_cast<std::size_t>(bulgeSteps(a.x, a.y, b.x, b.y, a.bulge));
        if (points.size() < steps) points.resize(steps);
        writeBulge(points.data(), a.x, a.y, b.x, b.y, a.bulge, p.elevation, p.normal);
        return steps;
    };
    Vec3 last;
    for (std::size_t i = from; i < to; ++i) {
        const std::size_t steps = write(i);
        if (i > from) visit(last, points[0]);
        for (std::size_t k = 1; k < steps; ++k) visit(points[k - 1], points[k]);
        last = points[steps - 1];
    }
    if (from >= to) return;
    if (to < segments) {
        write(to);
        visit(last, points[0]);
        return;
    }
    const LwVertex& end = p.closed ? p.vertices[0] : p.vertices[n - 1];
    visit(last, ocsToWcs({end.x, end.y, p.elevation}, p.normal));
}

// Calls visit(p) for each point of a lightweight polyline's outline that its segments
// [from, to) write, and for the polyline's end after its last segment.
template <class Visit>
void visitOutlinePoints(const LwPolyline& p, std::size_t from, std::size_t to, Visit&& visit) {
    const std::size_t n = p.vertices.size(), segments = p.closed ? n : n - 1;
    std::vector<Vec3> points;
    for (std::size_t i = from; i < to; ++i) {
        const LwVertex& a = p.vertices[i];
        const LwVertex& b = p.vertices[(i + 1) % n];
        const auto steps = static_cast<std::size_t>(bulgeSteps(a.x, a.y, b.x, b.y, a.bulge));
        if (points.size() < steps) points.resize(steps);
        writeBulge(points.data(), a.x, a.y, b.x, b.y, a.bulge, p.elevation, p.normal);
        for (std::size_t k = 0; k < steps; ++k) visit(points[k]);
    }
    if (to == segments) {
        const LwVertex& end = p.closed ? p.vertices[0] : p.vertices[n - 1];
        visit(ocsToWcs({end.x, end.y, p.elevation}, p.normal));
    }
}

bool finiteXY(const Vec3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// finiteOutlineBox(entityOutline(polyline)) for a lightweight polyline, from its vertices,
// on all cores for long polylines (the nearest and farthest are the same whatever the order).
Box finitePolylineBox(const LwPolyline& poly, bool& nonFinite) {
    nonFinite = false;
    const std::size_t n = poly.vertices.size();
    if (n == 0) return {};
    const std::size_t segments = poly.closed ? n : n - 1;
    struct Part {
        Box box;
        bool nonFinite = false;
    };
    std::vector<Part> parts(workersFor(segments, kSegmentsPerThread));
    const unsigned chunks = parallelChunks(
        segments, kSegmentsPerThread, [&](std::size_t from, std::size_t to, unsigned k) {
            Part part;
            visitOutlinePoints(poly, from, to, [&](const Vec3& p) {
                if (finiteXY(p))
                    part.box.add({p.x, p.y, 0});
                else
                    part.nonFinite = true;
            });
            parts[k] = part;
        });
    Box box;
    for (unsigned k = 0; k < chunks; ++k) {
        nonFinite = nonFinite || parts[k].nonFinite;
        if (parts[k].box.empty) continue;
        box.add(parts[k].box.min);
        box.add(parts[k].box.max);
    }
    return box;
}

// distanceToOutline(entityOutline(polyline), p) for a lightweight polyline, from its vertices:
// the same pairs of points measured (the nearest is the same whatever the order), on all cores
// for long polylines.
double distanceToPolylineOutline(const LwPolyline& poly, const Vec3& p) {
    const std::size_t n = poly.vertices.size();
    if (n == 0) return std::numeric_limits<double>::infinity();
    if (n == 1 && !poly.closed) {  // a chain of one point
        const Vec3 only =
            ocsToWcs({poly.vertices[0].x, poly.vertices[0].y, poly.elevation}, poly.normal);
        return std::hypot(p.x - only.x, p.y - only.y);
    }
    const std::size_t segments = poly.closed ? n : n - 1;
    std::vector<double> best(workersFor(segments, kSegmentsPerThread),
                             std::numeric_limits<double>::infinity());
    const unsigned chunks = parallelChunks(
        segments, kSegmentsPerThread, [&](std::size_t from, std::size_t to, unsigned k) {
            double nearest = std::numeric_limits<double>::infinity();
            visitOutlinePairs(poly, from, to, [&](const Vec3& a, const Vec3& b) {
                nearest = std::min(nearest, distanceToSegment(p, a, b));
            });
            best[k] = nearest;
        });
    return *std::min_element(best.begin(), best.begin() + chunks);
}

}  // namespace

std::vector<Chain> entityOutline(const Database& db, const Entity& entity,
                                 TextMetrics* textMetrics) {
    std::vector<Chain> out;
    Metrics metrics{textMetrics, nullptr};
    outline(db, entity, out, 0, metrics);
    return out;
}

double distanceToOutline(const std::vector<Chain>& outline, const Vec3& p) {
    double best = std::numeric_limits<double>::infinity();
    for (const Chain& c : outline) {
        if (c.size() == 1) best = std::min(best, std::hypot(p.x - c[0].x, p.y - c[0].y));
        for (std::size_t i = 1; i < c.size(); ++i)
            best = std::min(best, distanceToSegment(p, c[i - 1], c[i]));
    }
    return best;
}

double distanceToEntityOutline(const Database& db, const Entity& entity, const Vec3& p,
                               TextMetrics* metrics) {
    if (entity.kind == Kind::LwPolyline)
        return distanceToPolylineOutline(static_cast<const LwPolyline&>(entity), p);
    return distanceToOutline(entityOutline(db, entity, metrics), p);
}

void Box::add(const Vec3& p) {
    if (empty) {
        min = max = p;
        empty = false;
        return;
    }
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

Box outlineBox(const std::vector<Chain>& outline) {
    Box b;
    for (const Chain& c : outline)
        for (const Vec3& p : c) b.add(p);
    return b;
}

Box finiteOutlineBox(const std::vector<Chain>& outline, bool& nonFinite) {
    Box b;
    nonFinite = false;
    for (const Chain& c : outline)
        for (const Vec3& p : c) {
            if (finiteXY(p))
                b.add({p.x, p.y, 0});
            else
                nonFinite = true;
        }
    return b;
}

Box entityFiniteBox(const Database& db, const Entity& entity, TextMetrics* metrics,
                    bool& nonFinite) {
    if (entity.kind == Kind::LwPolyline)
        return finitePolylineBox(static_cast<const LwPolyline&>(entity), nonFinite);
    return finiteOutlineBox(entityOutline(db, entity, metrics), nonFinite);
}

bool outlinedWithoutText(Kind kind) {
    switch (kind) {
        case Kind::Line:
        case Kind::Circle:
        case Kind::Arc:
        case Kind::Ellipse:
        case Kind::LwPolyline:
        case Kind::Polyline:
        case Kind::Spline:
        case Kind::Ray:
        case Kind::XLine:
        case Kind::Point:
        case Kind::Hatch:
        case Kind::Leader:
            return true;
        default:
            return false;
    }
}

bool outlineInside(const std::vector<Chain>& outline, const Box& window) {
    bool any = false;
    for (const Chain& c : outline)
        for (const Vec3& p : c) {
            if (!inside(p, window)) return false;
            any = true;
        }
    return any;
}

bool outlineCrosses(const std::vector<Chain>& outline, const Box& window) {
    Vec3 corners[] = {
        window.min, {window.max.x, window.min.y, 0}, window.max, {window.min.x, window.max.y, 0}};
    for (const Chain& c : outline) {
        for (const Vec3& p : c)
            if (inside(p, window)) return true;
        for (std::size_t i = 1; i < c.size(); ++i)
            for (int k = 0; k < 4; ++k)
                if (segmentsCross(c[i - 1], c[i], corners[k], corners[(k + 1) % 4])) return true;
    }
    return false;
}

}  // namespace wendu::host
