// Curves built from entities: pieces, their lengths and boxes, polylines with bulges, conics
// and splines.
#include "host/geometry/curve_model.h"

namespace wendu::host::curves {

void evalPiece(const Piece& q, double t, Vec3& point, Vec3& deriv) {
    switch (q.shape) {
        case Shape::Straight:
            point = q.o + q.d * t;
            deriv = q.d;
            return;
        case Shape::Conic: {
            double c = std::cos(t), s = std::sin(t);
            point = q.c + q.a * c + q.b * s;
            deriv = q.b * c - q.a * s;
            return;
        }
        case Shape::Spline:
            q.nurbs->eval(t, point, deriv);
            return;
    }
}

Vec3 pointAt(const Piece& q, double t) {
    Vec3 p, d;
    evalPiece(q, t, p, d);
    return p;
}

Vec3 derivAt(const Piece& q, double t) {
    Vec3 p, d;
    evalPiece(q, t, p, d);
    return d;
}

double conicRadiusMin(const Piece& q) {
    return std::min(norm(q.a), norm(q.b));
}

Vec3 conicNormal(const Piece& q) {
    return unit(cross(q.a, q.b)).value_or(kNormalZ);
}

double conicAngle(const Piece& q, const Vec3& p) {
    Vec3 r = p - q.c;
    return std::atan2(dot(r, q.b) / norm2(q.b), dot(r, q.a) / norm2(q.a));
}

std::vector<double> sampleParams(const Piece& q, int perTurn, int perSpan) {
    std::vector<double> out;
    if (q.shape == Shape::Straight) return {q.t0, q.t1};
    if (q.shape == Shape::Conic) {
        int n = std::max(4, static_cast<int>(std::ceil(perTurn * (q.t1 - q.t0) / kTwoPi)));
        for (int i = 0; i <= n; ++i) out.push_back(q.t0 + (q.t1 - q.t0) * i / n);
        return out;
    }
    const Nurbs& s = *q.nurbs;
    std::vector<double> breaks{q.t0};
    for (double k : s.knots)
        if (k > q.t0 && k < q.t1 && k > breaks.back()) breaks.push_back(k);
    breaks.push_back(q.t1);
    for (std::size_t i = 0; i + 1 < breaks.size(); ++i)
        for (int j = 0; j < perSpan; ++j)
            out.push_back(breaks[i] + (breaks[i + 1] - breaks[i]) * j / perSpan);
    out.push_back(q.t1);
    return out;
}

double gaussLength(const Piece& q, double a, double b) {
    static const double x[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267,
                                0.9602898564975363};
    static const double w[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745,
                                0.1012285362903763};
    double m = 0.5 * (a + b), h = 0.5 * (b - a), sum = 0;
    for (int i = 0; i < 4; ++i)
        sum += w[i] * (norm(derivAt(q, m - h * x[i])) + norm(derivAt(q, m + h * x[i])));
    return sum * h;
}

double adaptiveLength(const Piece& q, double a, double b, double whole, int depth) {
    double m = 0.5 * (a + b);
    double l = gaussLength(q, a, m), r = gaussLength(q, m, b);
    if (depth >= 8 || std::fabs(l + r - whole) <= 1e-12 * std::max(l + r, 1e-300)) return l + r;
    return adaptiveLength(q, a, m, l, depth + 1) + adaptiveLength(q, m, b, r, depth + 1);
}

double pieceLength(const Piece& q, double a, double b) {
    if (b <= a) return 0;
    switch (q.shape) {
        case Shape::Straight:
            return (b - a) * norm(q.d);
        case Shape::Conic:
            if (q.circular) return (b - a) * norm(q.a);
            break;
        case Shape::Spline:
            break;
    }
    std::vector<double> s = sampleParams(q, 16, 1);
    double sum = 0;
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        double lo = std::max(a, s[i]), hi = std::min(b, s[i + 1]);
        if (hi > lo) sum += adaptiveLength(q, lo, hi, gaussLength(q, lo, hi), 0);
    }
    return sum;
}

double paramAtLengthWithin(const Piece& q, double a, double b, double s, double length) {
    if (length <= 0) return a;
    double lo = a, hi = b;
    double t = a + (b - a) * s / length;
    for (int i = 0; i < 60; ++i) {
        double f = pieceLength(q, a, t) - s;
        if (std::fabs(f) <= 1e-12 * std::max(1.0, length) || hi - lo <= 1e-15 * std::fabs(t)) break;
        if (f < 0)
            lo = t;
        else
            hi = t;
        double v = norm(derivAt(q, t));
        double next = v > 0 ? t - f / v : 0.5 * (lo + hi);
        if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
        if (next == t) break;
        t = next;
    }
    return t;
}

double pieceParamAtLength(const Piece& q, double s, double length) {
    if (length <= 0) return q.t0;
    if (q.shape == Shape::Straight) return q.t0 + s / norm(q.d);
    if (q.shape == Shape::Conic && q.circular) return q.t0 + s / norm(q.a);
    // Stretch by stretch (knot spans, parts of a turn), then within the stretch.
    std::vector<double> breaks = sampleParams(q, 16, 1);
    double before = 0;
    for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
        double l = pieceLength(q, breaks[i], breaks[i + 1]);
        if (s <= before + l || i + 2 == breaks.size())
            return paramAtLengthWithin(q, breaks[i], breaks[i + 1], std::clamp(s - before, 0.0, l),
                                       l);
        before += l;
    }
    return q.t1;
}

void addPieceBox(const Piece& q, Box& box) {
    Vec3 p0 = pointAt(q, q.t0), p1 = pointAt(q, q.t1);
    box.add(p0);
    box.add(p1);
    if (q.shape == Shape::Conic) {
        const double ak[3] = {q.a.x, q.a.y, q.a.z}, bk[3] = {q.b.x, q.b.y, q.b.z};
        for (int k = 0; k < 3; ++k) {
            if (ak[k] == 0 && bk[k] == 0) continue;
            double phi = std::atan2(bk[k], ak[k]);
            for (double theta : {phi, phi + kPi})
                if (auto t = angleInRange(theta, q.t0, q.t1, 0)) box.add(pointAt(q, *t));
        }
    } else if (q.shape == Shape::Spline) {
        std::vector<double> s = sampleParams(q, 0, 16);
        for (int k = 0; k < 3; ++k) {
            auto comp = [&](double t) {
                Vec3 d = derivAt(q, t);
                return k == 0 ? d.x : k == 1 ? d.y : d.z;
            };
            double prev = comp(s[0]);
            for (std::size_t i = 1; i < s.size(); ++i) {
                double cur = comp(s[i]);
                if (cur == 0) box.add(pointAt(q, s[i]));
                if ((prev < 0 && cur > 0) || (prev > 0 && cur < 0))
                    box.add(pointAt(q, bisect(comp, s[i - 1], s[i], prev)));
                prev = cur;
            }
        }
    }
}

std::optional<double> chunkedTolerance(const std::vector<PieceChunk>& parts, unsigned chunks,
                                       double& magnitude) {
    Box box;
    magnitude = 0;
    for (unsigned k = 0; k < chunks; ++k) {
        if (!parts[k].ok) return std::nullopt;
        if (!parts[k].box.empty) {
            box.add(parts[k].box.min);
            box.add(parts[k].box.max);
        }
        magnitude = std::max(magnitude, parts[k].magnitude);
    }
    const double size = box.empty ? 0 : distance(box.min, box.max);
    magnitude =
        std::max({magnitude, box.empty ? 0 : maxAbs(box.min), box.empty ? 0 : maxAbs(box.max)});
    return 1e-9 * std::max(1.0, size) + 1e-14 * magnitude;
}

std::optional<Curve> finish(Curve c) {
    if (c.pieces.empty()) return std::nullopt;
    // Each piece checked, boxed and measured on its own (on all cores for long curves); the
    // lengths are then summed in order, so the result is the same on any number of cores.
    const std::size_t n = c.pieces.size();
    c.lengths.resize(n);
    std::vector<PieceChunk> parts(workersFor(n, kPiecesPerThread));
    unsigned chunks =
        parallelChunks(n, kPiecesPerThread, [&](std::size_t from, std::size_t to, unsigned k) {
            PieceChunk& part = parts[k];
            for (std::size_t i = from; i < to && part.ok; ++i) {
                const Piece& q = c.pieces[i];
                if (!usablePiece(q)) {
                    part.ok = false;
                    break;
                }
                if (q.shape == Shape::Spline) {
                    for (const Vec3& p : q.nurbs->points)
                        part.box.add(p + q.nurbs->origin);  // the control hull holds the curve
                } else if (q.bounded()) {
                    addPieceBox(q, part.box);
                } else {
                    part.box.add(q.o);
                }
                part.magnitude =
                    std::max(part.magnitude, maxAbs(q.shape == Shape::Straight ? q.o : q.c));
                double l = q.bounded() ? pieceLength(q, q.t0, q.t1) : kInf;
                if (std::isnan(l)) {
                    part.ok = false;
                    break;
                }
                c.lengths[i] = l;
            }
        });
    double magnitude = 0, total = 0;
    const std::optional<double> tol = chunkedTolerance(parts, chunks, magnitude);
    if (!tol) return std::nullopt;
    c.tol = *tol;
    c.before.resize(n + 1);
    c.before[0] = 0;
    for (std::size_t i = 0; i < n; ++i) {
        total += c.lengths[i];
        c.before[i + 1] = total;
    }
    if (!(total > 1e-12 * std::max(1.0, magnitude))) return std::nullopt;
    return c;
}

BulgeArc bulgeArc(const Vec3& a, const Vec3& b, double bulge) {
    Vec3 chord = b - a;
    double l = std::hypot(chord.x, chord.y);
    double h = l * (1 - bulge * bulge) / (4 * bulge);  // centre to the left of the chord
    Vec3 mid = (a + b) * 0.5;
    BulgeArc arc;
    arc.centre = {mid.x - chord.y / l * h, mid.y + chord.x / l * h, 0};
    arc.radius = l * (1 + bulge * bulge) / (4 * std::fabs(bulge));
    arc.sweep = 4 * std::atan(bulge);
    arc.startAngle = std::atan2(a.y - arc.centre.y, a.x - arc.centre.x);
    return arc;
}

bool straightBulge(double bulge) {
    return std::fabs(bulge) < 1e-12;
}

bool polylinePiece(const PlVertex& va, const PlVertex& vb, std::size_t i, const Frame& f,
                   double elevation, Piece& q) {
    if (!finite(va.x) || !finite(va.y) || !finite(va.bulge) || !finite(vb.x) || !finite(vb.y))
        return false;
    Vec3 a{va.x, va.y, 0}, b{vb.x, vb.y, 0};
    q.pa = static_cast<double>(i);
    // A chord of no length (a hypotenuse is zero only when both sides are).
    const bool noChord = b.x == a.x && b.y == a.y;
    if (straightBulge(va.bulge) || noChord) {
        q.o = toWorld(f, {a.x, a.y, elevation});
        q.d = toWorld(f, {b.x, b.y, elevation}) - q.o;
        q.t0 = 0, q.t1 = 1;
    } else {
        BulgeArc arc = bulgeArc(a, b, va.bulge);
        double ca = std::cos(arc.startAngle), sa = std::sin(arc.startAngle);
        Vec3 u = f.x * ca + f.y * sa, w = f.y * ca - f.x * sa;
        q.shape = Shape::Conic;
        q.circular = true;
        q.c = toWorld(f, {arc.centre.x, arc.centre.y, elevation});
        q.a = u * arc.radius;
        q.b = w * (arc.sweep > 0 ? arc.radius : -arc.radius);
        q.t0 = 0, q.t1 = std::fabs(arc.sweep);
        q.pb = 1 / q.t1;
    }
    return true;
}

bool usablePiece(const Piece& q) {
    bool ok = finite(q.pa) && finite(q.pb) && q.pb > 0 && !std::isnan(q.t0) && !std::isnan(q.t1) &&
              q.t1 >= q.t0;
    if (q.shape == Shape::Straight) ok = ok && finite(q.o) && finite(q.d);
    if (q.shape == Shape::Conic)
        ok =
            ok && q.bounded() && finite(q.c) && finite(q.a) && finite(q.b) && conicRadiusMin(q) > 0;
    if (q.shape == Shape::Spline) ok = ok && q.bounded() && q.nurbs;
    return ok;
}

std::optional<Curve> polylineCurve(const std::vector<PlVertex>& v, bool closed, double elevation,
                                   const Vec3& normal) {
    if (v.size() < 2 || !finite(elevation) || !finite(normal)) return std::nullopt;
    Frame f = ocsFrame(normal);
    Curve c;
    c.kind = Kind::LwPolyline;
    c.closed = closed;
    std::size_t n = v.size(), segments = closed ? n : n - 1;
    c.pieces.resize(segments);
    // Each segment's piece on its own, on all cores for long polylines.
    std::vector<char> finiteParts(workersFor(segments, kPiecesPerThread), 1);
    unsigned chunks = parallelChunks(
        segments, kPiecesPerThread, [&](std::size_t from, std::size_t to, unsigned k) {
            for (std::size_t i = from; i < to; ++i)
                if (!polylinePiece(v[i], v[(i + 1) % n], i, f, elevation, c.pieces[i])) {
                    finiteParts[k] = 0;
                    return;
                }
        });
    for (unsigned k = 0; k < chunks; ++k)
        if (!finiteParts[k]) return std::nullopt;
    return finish(std::move(c));
}

std::optional<Curve> polyline3dCurve(const std::vector<Vec3>& v, bool closed) {
    if (v.size() < 2) return std::nullopt;
    Curve c;
    c.kind = Kind::Polyline;
    c.closed = closed;
    std::size_t n = v.size(), segments = closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        Piece q;
        q.pa = static_cast<double>(i);
        q.o = v[i];
        q.d = v[(i + 1) % n] - v[i];
        c.pieces.push_back(q);
    }
    return finish(std::move(c));
}

std::vector<const Vertex*> polylineVertices(const Database& db, const Polyline& p) {
    std::vector<const Vertex*> out;
    for (Handle h : p.vertices)
        if (const Vertex* v = db.getAs<Vertex>(h))
            if ((v->flags & 16) == 0) out.push_back(v);
    return out;
}

bool isMesh(const Polyline& p) {
    return (p.flags & (16 | 64)) != 0;
}

bool is3dPolyline(const Polyline& p) {
    return (p.flags & 8) != 0;
}

Piece straightPiece(const Vec3& o, const Vec3& d, double t0, double t1) {
    Piece q;
    q.o = o, q.d = d, q.t0 = t0, q.t1 = t1;
    return q;
}

std::optional<Curve> conicCurve(Kind kind, const Vec3& centre, const Vec3& a, const Vec3& b,
                                double start, double sweep, bool circular) {
    Curve c;
    c.kind = kind;
    c.closed = sweep >= kTwoPi;
    Piece q;
    q.shape = Shape::Conic;
    q.c = centre, q.a = a, q.b = b, q.circular = circular;
    q.t0 = start, q.t1 = start + sweep;
    c.pieces.push_back(q);
    return finish(std::move(c));
}

std::optional<Curve> buildCurve(const Database& db, const Entity& e) {
    switch (e.kind) {
        case Kind::Line: {
            auto& l = static_cast<const Line&>(e);
            auto dir = unit(l.end - l.start);
            if (!dir || !finite(l.start) || !finite(l.end)) return std::nullopt;
            Curve c;
            c.kind = Kind::Line;
            c.pieces.push_back(straightPiece(l.start, *dir, 0, distance(l.start, l.end)));
            return finish(std::move(c));
        }
        case Kind::Ray:
        case Kind::XLine: {
            bool ray = e.kind == Kind::Ray;
            const Vec3& start =
                ray ? static_cast<const Ray&>(e).start : static_cast<const XLine&>(e).start;
            const Vec3& direction =
                ray ? static_cast<const Ray&>(e).direction : static_cast<const XLine&>(e).direction;
            auto dir = unit(direction);
            if (!dir || !finite(start)) return std::nullopt;
            Curve c;
            c.kind = e.kind;
            c.pieces.push_back(straightPiece(start, *dir, ray ? 0 : -kInf, kInf));
            return finish(std::move(c));
        }
        case Kind::Circle:
        case Kind::Arc: {
            bool arc = e.kind == Kind::Arc;
            const Circle* circle = arc ? nullptr : static_cast<const Circle*>(&e);
            const Arc* a = arc ? static_cast<const Arc*>(&e) : nullptr;
            double r = arc ? a->radius : circle->radius;
            const Vec3& centre = arc ? a->center : circle->center;
            const Vec3& normal = arc ? a->normal() : circle->normal();
            if (!(r > 0) || !finite(r) || !finite(centre) || !finite(normal)) return std::nullopt;
            double start = 0, sweep = kTwoPi;
            if (arc) {
                auto s = arcSweep(a->startAngle * kPi / 180, a->endAngle * kPi / 180);
                if (!s) return std::nullopt;
                start = wrapFrom(a->startAngle * kPi / 180, 0);
                sweep = *s;
            }
            Frame f = ocsFrame(normal);
            return conicCurve(e.kind, toWorld(f, centre), f.x * r, f.y * r, start, sweep, true);
        }
        case Kind::Ellipse: {
            auto& el = static_cast<const Ellipse&>(e);
            auto n = unit(el.normal);
            if (!n || !finite(el.center) || !finite(el.majorAxis) || !(el.ratio > 0) ||
                !finite(el.ratio))
                return std::nullopt;
            Vec3 major = el.majorAxis - *n * dot(el.majorAxis, *n);
            if (!unit(major)) return std::nullopt;
            auto s = arcSweep(el.startParam, el.endParam);
            if (!s) return std::nullopt;
            bool circular = std::fabs(el.ratio - 1) < 1e-12;
            return conicCurve(Kind::Ellipse, el.center, major, cross(*n, major) * el.ratio,
                              wrapFrom(el.startParam, 0), *s, circular);
        }
        case Kind::LwPolyline: {
            auto& p = static_cast<const LwPolyline&>(e);
            std::vector<PlVertex> v;
            v.reserve(p.vertices.size());
            for (const LwVertex& lv : p.vertices) v.push_back({lv.x, lv.y, lv.bulge, 0, 0});
            return polylineCurve(v, p.closed, p.elevation, p.normal);
        }
        case Kind::Polyline: {
            auto& p = static_cast<const Polyline&>(e);
            if (isMesh(p)) return std::nullopt;
            auto vs = polylineVertices(db, p);
            if (is3dPolyline(p)) {
                std::vector<Vec3> pts;
                for (const Vertex* v : vs) pts.push_back(v->position);
                for (const Vec3& q : pts)
                    if (!finite(q)) return std::nullopt;
                auto c = polyline3dCurve(pts, (p.flags & 1) != 0);
                return c;
            }
            std::vector<PlVertex> v;
            for (const Vertex* vx : vs)
                v.push_back({vx->position.x, vx->position.y, vx->bulge, 0, 0});
            auto c = polylineCurve(v, (p.flags & 1) != 0, p.elevation, p.normal);
            if (c) c->kind = Kind::Polyline;
            return c;
        }
        case Kind::Spline: {
            auto& s = static_cast<const Spline&>(e);
            Nurbs n;
            n.degree = s.degree;
            n.knots = s.knots;
            n.points = s.controlPoints;
            if (s.weights.size() == s.controlPoints.size()) n.weights = s.weights;
            bool allOne =
                std::all_of(n.weights.begin(), n.weights.end(), [](double w) { return w == 1.0; });
            if (allOne) n.weights.clear();
            if (!validNurbs(n)) {
                if (s.fitPoints.size() < 2) return std::nullopt;
                Box box;
                for (const Vec3& p : s.fitPoints) box.add(p);
                double minChord = 1e-12 * std::max(1.0, maxAbs(box.min) + maxAbs(box.max));
                std::optional<Vec3> t0, t1;
                if (s.hasStartTangent) t0 = unit(s.startTangent);
                if (s.hasEndTangent) t1 = unit(s.endTangent);
                auto fitted = interpolateCubic(s.fitPoints, t0, t1, minChord);
                if (!fitted) return std::nullopt;
                n = std::move(*fitted);
            }
            Curve c;
            c.kind = Kind::Spline;
            Piece q;
            q.shape = Shape::Spline;
            q.t0 = n.lo(), q.t1 = n.hi();
            n.localize();
            q.nurbs = std::make_shared<const Nurbs>(std::move(n));
            c.pieces.push_back(q);
            auto out = finish(std::move(c));
            if (out) {
                const Piece& p = out->pieces.front();
                out->closed = distance(pointAt(p, p.t0), pointAt(p, p.t1)) <= out->tol;
            }
            return out;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace wendu::host::curves
