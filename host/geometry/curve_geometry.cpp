#include "host/geometry/curve_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <unordered_map>
#include <utility>

#include "host/geometry/entity_outline.h"

namespace wendu::host {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kMaxDegree = 15;

// ---- vectors ----------------------------------------------------------------------------

Vec3 operator+(const Vec3& a, const Vec3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator-(const Vec3& a, const Vec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator-(const Vec3& a) {
    return {-a.x, -a.y, -a.z};
}
Vec3 operator*(const Vec3& a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
Vec3 operator*(double s, const Vec3& a) {
    return a * s;
}
Vec3 operator/(const Vec3& a, double s) {
    return {a.x / s, a.y / s, a.z / s};
}
Vec3& operator+=(Vec3& a, const Vec3& b) {
    return a = a + b;
}
double dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double norm2(const Vec3& a) {
    return dot(a, a);
}
double norm(const Vec3& a) {
    return std::sqrt(dot(a, a));
}
double distance(const Vec3& a, const Vec3& b) {
    return norm(a - b);
}
bool finite(double v) {
    return std::isfinite(v);
}
bool finite(const Vec3& v) {
    return finite(v.x) && finite(v.y) && finite(v.z);
}
std::optional<Vec3> unit(const Vec3& v) {
    double l = norm(v);
    if (!(l > 1e-300) || !finite(l)) return std::nullopt;
    return v / l;
}
double maxAbs(const Vec3& v) {
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

// 2D helpers (z ignored) for the plane work of polyline offsets.
double cross2(const Vec3& a, const Vec3& b) {
    return a.x * b.y - a.y * b.x;
}
Vec3 leftOf(const Vec3& v) {
    return {-v.y, v.x, 0};
}
Vec3 rotate2(const Vec3& v, double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c, 0};
}

// ---- object coordinate systems ----------------------------------------------------------

struct Frame {
    Vec3 x, y, z;
};

// The arbitrary-axis rule of drawing files.
Frame ocsFrame(const Vec3& normal) {
    Vec3 n = unit(normal).value_or(kNormalZ);
    Vec3 ax = std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64 ? cross({0, 1, 0}, n)
                                                                     : cross({0, 0, 1}, n);
    ax = unit(ax).value_or(Vec3{1, 0, 0});
    return {ax, cross(n, ax), n};
}
Vec3 toWorld(const Frame& f, const Vec3& p) {
    return f.x * p.x + f.y * p.y + f.z * p.z;
}
Vec3 toLocal(const Frame& f, const Vec3& w) {
    return {dot(w, f.x), dot(w, f.y), dot(w, f.z)};
}
double angleIn(const Frame& f, const Vec3& v) {
    return std::atan2(dot(v, f.y), dot(v, f.x));
}

// ---- angles -------------------------------------------------------------------------------

// `theta` brought into [t0, t0 + 2 pi).
double wrapFrom(double theta, double t0) {
    double r = std::fmod(theta - t0, kTwoPi);
    if (r < 0) r += kTwoPi;
    return t0 + r;
}

// `theta` (any turn) as a parameter of [t0, t1], with a tolerance at both ends.
std::optional<double> angleInRange(double theta, double t0, double t1, double tol) {
    double w = wrapFrom(theta, t0);
    if (w <= t1 + tol) return std::min(w, t1);
    if (w >= t0 + kTwoPi - tol) return t0;
    return std::nullopt;
}

// The sweep of an arc from `start` to `end` counter-clockwise (radians): none when the two are
// equal, a full turn when they differ by whole turns.
std::optional<double> arcSweep(double start, double end) {
    if (!finite(start) || !finite(end)) return std::nullopt;
    if (std::fabs(end - start) <= 1e-12 * std::max(1.0, std::fabs(start))) return std::nullopt;
    double s = std::fmod(end - start, kTwoPi);
    if (s < 0) s += kTwoPi;
    if (s <= 1e-12 || s >= kTwoPi - 1e-12) s = kTwoPi;
    return s;
}

// ---- root finding -------------------------------------------------------------------------

// A root of f in [a, b], where f(a) and f(b) have opposite signs.
template <class F>
double bisect(F&& f, double a, double b, double fa) {
    for (int i = 0; i < 200; ++i) {
        double m = 0.5 * (a + b);
        if (m <= a || m >= b) break;
        double fm = f(m);
        if (fm == 0) return m;
        if ((fm < 0) == (fa < 0)) {
            a = m;
            fa = fm;
        } else {
            b = m;
        }
    }
    return 0.5 * (a + b);
}

// ---- NURBS --------------------------------------------------------------------------------

struct Nurbs {
    int degree = 3;
    std::vector<double> knots;
    std::vector<Vec3> points;     // relative to `origin` once localized
    std::vector<double> weights;  // empty: all 1
    Vec3 origin;

    // Moves the control points to be relative to the first one: derivatives of curves far
    // from the world origin keep their digits.
    void localize() {
        if (points.empty()) return;
        Vec3 first = points.front();
        for (Vec3& p : points) p = p - first;
        origin = origin + first;
    }

    double lo() const { return knots[degree]; }
    double hi() const { return knots[points.size()]; }

    // The index k of the non-empty knot span [knots[k], knots[k+1]) holding u.
    int span(double u) const {
        int p = degree, n = static_cast<int>(points.size()) - 1;
        if (u >= knots[n + 1]) {
            int k = n;
            while (k > p && knots[k] >= knots[k + 1]) --k;
            return k;
        }
        if (u <= knots[p]) {
            int k = p;
            while (k < n && knots[k] >= knots[k + 1]) ++k;
            return k;
        }
        int l = p, h = n + 1;
        while (h - l > 1) {
            int m = (l + h) / 2;
            if (u < knots[m])
                h = m;
            else
                l = m;
        }
        return l;
    }

    void eval(double u, Vec3& point, Vec3& deriv) const {
        const int p = degree;
        const int s = span(u);
        double ndu[kMaxDegree + 1][kMaxDegree + 1];
        double left[kMaxDegree + 1], right[kMaxDegree + 1];
        ndu[0][0] = 1;
        for (int j = 1; j <= p; ++j) {
            left[j] = u - knots[s + 1 - j];
            right[j] = knots[s + j] - u;
            double saved = 0;
            for (int r = 0; r < j; ++r) {
                ndu[j][r] = right[r + 1] + left[j - r];
                double temp = ndu[r][j - 1] / ndu[j][r];
                ndu[r][j] = saved + right[r + 1] * temp;
                saved = left[j - r] * temp;
            }
            ndu[j][j] = saved;
        }
        Vec3 a{}, da{};
        double w = 0, dw = 0;
        for (int r = 0; r <= p; ++r) {
            double n = ndu[r][p];
            double dn = 0;
            if (r >= 1) dn += ndu[r - 1][p - 1] / ndu[p][r - 1];
            if (r <= p - 1) dn -= ndu[r][p - 1] / ndu[p][r];
            dn *= p;
            int i = s - p + r;
            double wi = weights.empty() ? 1.0 : weights[i];
            a += points[i] * (n * wi);
            da += points[i] * (dn * wi);
            w += n * wi;
            dw += dn * wi;
        }
        Vec3 local = a / w;
        deriv = (da - local * dw) / w;
        point = local + origin;
    }
};

bool validNurbs(const Nurbs& n) {
    int p = n.degree;
    std::size_t count = n.points.size();
    if (p < 1 || p > kMaxDegree || count < static_cast<std::size_t>(p) + 1) return false;
    if (n.knots.size() != count + p + 1) return false;
    for (std::size_t i = 0; i < n.knots.size(); ++i) {
        if (!finite(n.knots[i])) return false;
        if (i > 0 && n.knots[i] < n.knots[i - 1]) return false;
    }
    if (!(n.hi() > n.lo())) return false;
    for (const Vec3& v : n.points)
        if (!finite(v)) return false;
    if (!n.weights.empty()) {
        if (n.weights.size() != count) return false;
        for (double w : n.weights)
            if (!(w > 0) || !finite(w)) return false;
    }
    return true;
}

// The cubic through the points with chord-length parameters, as a NURBS of Bezier pieces.
// End tangents (unit vectors) clamp the ends; without them the ends are free (second
// derivative zero). Points closer than `minChord` to their predecessor are left out.
std::optional<Nurbs> interpolateCubic(const std::vector<Vec3>& input,
                                      const std::optional<Vec3>& startTangent,
                                      const std::optional<Vec3>& endTangent, double minChord) {
    std::vector<Vec3> pts;
    for (const Vec3& p : input) {
        if (!finite(p)) return std::nullopt;
        if (pts.empty() || distance(pts.back(), p) > minChord) pts.push_back(p);
    }
    if (pts.size() < 2) return std::nullopt;
    const std::size_t n = pts.size() - 1;
    std::vector<double> u(n + 1, 0), h(n);
    for (std::size_t k = 0; k < n; ++k) {
        h[k] = distance(pts[k], pts[k + 1]);
        u[k + 1] = u[k] + h[k];
    }
    std::vector<Vec3> delta(n);
    for (std::size_t k = 0; k < n; ++k) delta[k] = (pts[k + 1] - pts[k]) / h[k];
    // Tridiagonal system for the first derivatives m_k.
    std::vector<double> sub(n + 1, 0), diag(n + 1, 0), sup(n + 1, 0);
    std::vector<Vec3> rhs(n + 1);
    if (startTangent) {
        diag[0] = 1, rhs[0] = *startTangent;
    } else {
        diag[0] = 2, sup[0] = 1, rhs[0] = 3 * delta[0];
    }
    for (std::size_t k = 1; k < n; ++k) {
        sub[k] = h[k];
        diag[k] = 2 * (h[k - 1] + h[k]);
        sup[k] = h[k - 1];
        rhs[k] = 3 * (h[k] * delta[k - 1] + h[k - 1] * delta[k]);
    }
    if (endTangent) {
        diag[n] = 1, rhs[n] = *endTangent;
    } else {
        sub[n] = 1, diag[n] = 2, rhs[n] = 3 * delta[n - 1];
    }
    std::vector<double> c(n + 1);
    std::vector<Vec3> r(n + 1);
    c[0] = sup[0] / diag[0];
    r[0] = rhs[0] / diag[0];
    for (std::size_t k = 1; k <= n; ++k) {
        double den = diag[k] - sub[k] * c[k - 1];
        c[k] = sup[k] / den;
        r[k] = (rhs[k] - sub[k] * r[k - 1]) / den;
    }
    std::vector<Vec3> m(n + 1);
    m[n] = r[n];
    for (std::size_t k = n; k-- > 0;) m[k] = r[k] - c[k] * m[k + 1];

    Nurbs out;
    out.degree = 3;
    for (int i = 0; i < 4; ++i) out.knots.push_back(u[0]);
    for (std::size_t k = 0; k < n; ++k) {
        out.points.push_back(pts[k]);
        out.points.push_back(pts[k] + m[k] * (h[k] / 3));
        out.points.push_back(pts[k + 1] - m[k + 1] * (h[k] / 3));
        if (k + 1 < n)
            for (int i = 0; i < 3; ++i) out.knots.push_back(u[k + 1]);
    }
    out.points.push_back(pts[n]);
    for (int i = 0; i < 4; ++i) out.knots.push_back(u[n]);
    for (const Vec3& p : out.points)
        if (!finite(p)) return std::nullopt;
    return out;
}

// ---- the curve model ------------------------------------------------------------------------

enum class Shape { Straight, Conic, Spline };

// One smooth piece of a curve in world coordinates, over the local parameter t in [t0, t1]:
// straight o + t d, conic c + a cos t + b sin t (a perpendicular to b), or a NURBS. The
// entity's parameter is pa + pb t (pb > 0). Only straight pieces may be unbounded.
struct Piece {
    Shape shape = Shape::Straight;
    double t0 = 0, t1 = 1;
    double pa = 0, pb = 1;
    Vec3 o, d;
    Vec3 c, a, b;
    bool circular = false;
    std::shared_ptr<const Nurbs> nurbs;

    double param(double t) const { return pa + pb * t; }
    double local(double p) const { return (p - pa) / pb; }
    bool bounded() const { return finite(t0) && finite(t1); }
    bool degenerate() const { return shape == Shape::Straight && norm2(d) == 0; }
};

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
// The angle of a point of the conic's plane, in the conic's own parameter.
double conicAngle(const Piece& q, const Vec3& p) {
    Vec3 r = p - q.c;
    return std::atan2(dot(r, q.b) / norm2(q.b), dot(r, q.a) / norm2(q.a));
}

struct PieceIndex;

struct Curve {
    Kind kind = Kind::Line;
    std::vector<Piece> pieces;
    std::vector<double> lengths;  // of each piece; infinite for unbounded ones
    std::vector<double> before;   // length before each piece, and the whole length last
    bool closed = false;
    double tol = 1e-9;  // distance tolerance: "the same point"
    // Boxes of the pieces for the point and crossing searches of long curves (none for
    // curves of few pieces, which are searched piece by piece).
    std::shared_ptr<const PieceIndex> index;

    double startParam() const { return pieces.front().param(pieces.front().t0); }
    double endParam() const { return pieces.back().param(pieces.back().t1); }
};

// Parameters at which a piece is sampled for numeric work: the ends of its chords.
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

// Length of a piece between two local parameters (a <= b).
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

// The local parameter at which the length from `a` is `s` (0 <= s <= length from a to b).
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

// The local parameter at which the length from the piece's start is `s` (0 <= s <= length).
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

// Bounding box of a bounded piece: exact for straight and conic pieces, from the curve's own
// extremes for splines.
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

// Finishes a curve: checks its data, measures its pieces and sets its tolerance.
std::optional<Curve> finish(Curve c) {
    if (c.pieces.empty()) return std::nullopt;
    Box box;
    double magnitude = 0, total = 0;
    for (const Piece& q : c.pieces) {
        bool ok = finite(q.pa) && finite(q.pb) && q.pb > 0 && !std::isnan(q.t0) &&
                  !std::isnan(q.t1) && q.t1 >= q.t0;
        if (q.shape == Shape::Straight) ok = ok && finite(q.o) && finite(q.d);
        if (q.shape == Shape::Conic)
            ok = ok && q.bounded() && finite(q.c) && finite(q.a) && finite(q.b) &&
                 conicRadiusMin(q) > 0;
        if (q.shape == Shape::Spline) ok = ok && q.bounded() && q.nurbs;
        if (!ok) return std::nullopt;
        if (q.shape == Shape::Spline) {
            for (const Vec3& p : q.nurbs->points)
                box.add(p + q.nurbs->origin);  // the control hull holds the curve
        } else if (q.bounded()) {
            addPieceBox(q, box);
        } else {
            box.add(q.o);
        }
        magnitude = std::max(magnitude, maxAbs(q.shape == Shape::Straight ? q.o : q.c));
    }
    double size = box.empty ? 0 : distance(box.min, box.max);
    magnitude =
        std::max({magnitude, box.empty ? 0 : maxAbs(box.min), box.empty ? 0 : maxAbs(box.max)});
    c.tol = 1e-9 * std::max(1.0, size) + 1e-14 * magnitude;
    c.before.push_back(0);
    for (const Piece& q : c.pieces) {
        double l = q.bounded() ? pieceLength(q, q.t0, q.t1) : kInf;
        if (std::isnan(l)) return std::nullopt;
        c.lengths.push_back(l);
        total += l;
        c.before.push_back(total);
    }
    if (!(total > 1e-12 * std::max(1.0, magnitude))) return std::nullopt;
    return c;
}

struct PlVertex {
    double x = 0, y = 0, bulge = 0, startWidth = 0, endWidth = 0;
};

// The centre and radius of a bulged segment in its plane, and its signed included angle.
struct BulgeArc {
    Vec3 centre;
    double radius = 0, sweep = 0, startAngle = 0;
};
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

std::optional<Curve> polylineCurve(const std::vector<PlVertex>& v, bool closed, double elevation,
                                   const Vec3& normal) {
    if (v.size() < 2 || !finite(elevation) || !finite(normal)) return std::nullopt;
    Frame f = ocsFrame(normal);
    Curve c;
    c.kind = Kind::LwPolyline;
    c.closed = closed;
    std::size_t n = v.size(), segments = closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        const PlVertex& va = v[i];
        const PlVertex& vb = v[(i + 1) % n];
        if (!finite(va.x) || !finite(va.y) || !finite(va.bulge) || !finite(vb.x) || !finite(vb.y))
            return std::nullopt;
        Vec3 a{va.x, va.y, 0}, b{vb.x, vb.y, 0};
        Piece q;
        q.pa = static_cast<double>(i);
        double chord = std::hypot(b.x - a.x, b.y - a.y);
        if (straightBulge(va.bulge) || chord == 0) {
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
        c.pieces.push_back(q);
    }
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

// The vertices of a 2D polyline that lie on it (spline frame points are left out).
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
            const Vec3& normal = arc ? a->normal : circle->normal;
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

// ---- parameters ---------------------------------------------------------------------------

struct Locus {
    std::size_t piece = 0;
    double t = 0;
};

double paramTolerance(const Curve& c) {
    double p0 = c.startParam(), p1 = c.endParam();
    double m = 1;
    if (finite(p0)) m = std::max(m, std::fabs(p0));
    if (finite(p1)) m = std::max(m, std::fabs(p1));
    return 1e-9 * m;
}

std::optional<Locus> locate(const Curve& c, double p) {
    if (!finite(p)) return std::nullopt;
    double p0 = c.startParam(), p1 = c.endParam(), tol = paramTolerance(c);
    if (p < p0 - tol || p > p1 + tol) return std::nullopt;
    p = std::clamp(p, p0, p1);
    // The first piece that ends after p (the last piece at the end); pieces follow each other
    // in parameter order.
    std::size_t lo = 0, hi = c.pieces.size() - 1;
    while (lo < hi) {
        std::size_t mid = lo + (hi - lo) / 2;
        const Piece& q = c.pieces[mid];
        if (p < q.param(q.t1))
            hi = mid;
        else
            lo = mid + 1;
    }
    const Piece& q = c.pieces[lo];
    return Locus{lo, std::clamp(q.local(p), q.t0, q.t1)};
}

double lengthBefore(const Curve& c, std::size_t piece) {
    return c.before[piece];
}

double distAt(const Curve& c, const Locus& l) {
    const Piece& q = c.pieces[l.piece];
    if (!finite(q.t0)) return l.t * norm(q.d);  // an xline: from its base point
    return lengthBefore(c, l.piece) + pieceLength(q, q.t0, l.t);
}

// ---- piece index ---------------------------------------------------------------------------

// Curves of this many pieces and more are searched through boxes of their pieces.
constexpr std::size_t kIndexedPieces = 16;
constexpr std::size_t kLeafPieces = 4;

// A bounding-box tree over the bounded pieces of a curve; unbounded pieces (the extended ends
// of lines and polylines) are kept apart and always searched.
struct PieceIndex {
    struct Node {
        Box box;
        std::uint32_t left = 0, right = 0;   // children, for inner nodes
        std::uint32_t first = 0, count = 0;  // pieces order[first, first + count), for leaves
    };
    std::vector<Node> nodes;  // the root first
    std::vector<std::uint32_t> order;
    std::vector<Box> boxes;  // of each piece, padded; empty for unbounded pieces
    std::vector<std::uint32_t> unbounded;
};

Box unite(const Box& a, const Box& b) {
    if (a.empty) return b;
    if (b.empty) return a;
    Box u = a;
    u.add(b.min);
    u.add(b.max);
    return u;
}

std::uint32_t buildNode(PieceIndex& ix, std::uint32_t first, std::uint32_t count) {
    PieceIndex::Node node;
    Box centres;
    for (std::uint32_t k = first; k < first + count; ++k) {
        const Box& b = ix.boxes[ix.order[k]];
        node.box = unite(node.box, b);
        centres.add((b.min + b.max) * 0.5);
    }
    const auto at = static_cast<std::uint32_t>(ix.nodes.size());
    ix.nodes.push_back(node);
    if (count <= kLeafPieces) {
        ix.nodes[at].first = first;
        ix.nodes[at].count = count;
        return at;
    }
    Vec3 extent = centres.max - centres.min;
    int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : extent.y >= extent.z ? 1 : 2;
    auto key = [&](std::uint32_t piece) {
        const Box& b = ix.boxes[piece];
        return axis == 0 ? b.min.x + b.max.x : axis == 1 ? b.min.y + b.max.y : b.min.z + b.max.z;
    };
    const std::uint32_t half = count / 2;
    std::nth_element(ix.order.begin() + first, ix.order.begin() + first + half,
                     ix.order.begin() + first + count,
                     [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
    const std::uint32_t left = buildNode(ix, first, half);
    const std::uint32_t right = buildNode(ix, first + half, count - half);
    ix.nodes[at].left = left;
    ix.nodes[at].right = right;
    return at;
}

// The index of a curve of many pieces; none for short curves.
std::shared_ptr<const PieceIndex> buildIndex(const Curve& c) {
    if (c.pieces.size() < kIndexedPieces) return nullptr;
    auto ix = std::make_shared<PieceIndex>();
    ix->boxes.resize(c.pieces.size());
    const double pad = 4 * c.tol;
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
        const Piece& q = c.pieces[i];
        if (!q.bounded()) {
            ix->unbounded.push_back(static_cast<std::uint32_t>(i));
            continue;
        }
        Box b;
        addPieceBox(q, b);
        if (b.empty || !finite(b.min) || !finite(b.max)) {
            ix->unbounded.push_back(static_cast<std::uint32_t>(i));
            continue;
        }
        double relative = 1e-12 * std::max(maxAbs(b.min), maxAbs(b.max));
        Vec3 grow{pad + relative, pad + relative, pad + relative};
        b.min = b.min - grow;
        b.max = b.max + grow;
        ix->boxes[i] = b;
        ix->order.push_back(static_cast<std::uint32_t>(i));
    }
    if (!ix->order.empty()) buildNode(*ix, 0, static_cast<std::uint32_t>(ix->order.size()));
    return ix;
}

// Visits the unbounded pieces and the pieces of every leaf whose box `bound` does not put
// beyond `limit` (which `visit` may lower as it goes); nearer children first.
template <class Bound, class Visit>
void searchIndex(const PieceIndex& ix, Bound&& bound, const double& limit, Visit&& visit) {
    for (std::uint32_t i : ix.unbounded) visit(i);
    if (ix.nodes.empty()) return;
    std::vector<std::pair<std::uint32_t, double>> stack{{0, bound(ix.nodes[0].box)}};
    while (!stack.empty()) {
        auto [at, lb] = stack.back();
        stack.pop_back();
        if (lb > limit) continue;
        const PieceIndex::Node& node = ix.nodes[at];
        if (node.count > 0) {
            for (std::uint32_t k = node.first; k < node.first + node.count; ++k) visit(ix.order[k]);
            continue;
        }
        double l = bound(ix.nodes[node.left].box), r = bound(ix.nodes[node.right].box);
        if (l <= r) {
            stack.emplace_back(node.right, r);
            stack.emplace_back(node.left, l);
        } else {
            stack.emplace_back(node.left, l);
            stack.emplace_back(node.right, r);
        }
    }
}

double boxDistance(const Box& b, const Vec3& p) {
    double dx = std::max({b.min.x - p.x, 0.0, p.x - b.max.x});
    double dy = std::max({b.min.y - p.y, 0.0, p.y - b.max.y});
    double dz = std::max({b.min.z - p.z, 0.0, p.z - b.max.z});
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A lower bound of the distance of the box's points from the line through p along unit n.
double boxLineBound(const Box& b, const Vec3& p, const Vec3& n) {
    Vec3 r = (b.min + b.max) * 0.5 - p;
    double off = norm(r - n * dot(r, n));
    return std::max(0.0, off - 0.5 * distance(b.min, b.max));
}

bool boxesMeet(const Box& a, const Box& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

// ---- closest points -----------------------------------------------------------------------

struct Candidate {
    std::size_t piece = 0;
    double t = 0;
    Vec3 point;
};

// Local minima of a function of the piece parameter, from the sign changes of its derivative
// `slope` between samples; the ends are always candidates.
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

// The local parameters on a piece that may hold its point nearest to p.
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
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
        std::vector<double> ts;
        closestCandidates(c.pieces[i], p, ts);
        for (double t : ts) {
            Vec3 pt = pointAt(c.pieces[i], t);
            double d = distance(pt, p);
            if (d < bestDist) {
                bestDist = d;
                best = Candidate{i, t, pt};
            }
        }
    }
    return best;
}

// Candidates on a piece for the point nearest to the line through p along the unit vector n.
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

// ---- extension ----------------------------------------------------------------------------

// The curve with its ends extended (see the header); the parameters of the extended parts
// mean nothing, only their points are used.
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
            Piece& f = c.pieces[first];
            Piece& l = c.pieces[last];
            if (first == last && f.shape == Shape::Conic) {
                double gap = kTwoPi - (f.t1 - f.t0);
                f.t0 -= gap / 2;
                f.t1 += gap / 2;
                return c;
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
            return c;
        }
        default:
            return c;
    }
}

// ---- intersections ------------------------------------------------------------------------

using ParamPairs = std::vector<std::pair<double, double>>;

double paramTolOf(const Piece& q, double tol) {
    if (q.shape == Shape::Straight) return tol / std::max(norm(q.d), 1e-300);
    if (q.shape == Shape::Conic) return tol / conicRadiusMin(q);
    return 0;
}
std::optional<double> inRange(const Piece& q, double t, double tol) {
    if (q.shape == Shape::Conic) return angleInRange(t, q.t0, q.t1, paramTolOf(q, tol));
    double pt = paramTolOf(q, tol);
    if (t < q.t0 - pt || t > q.t1 + pt) return std::nullopt;
    return std::clamp(t, q.t0, q.t1);
}

void addPair(const Piece& p, const Piece& q, double tp, double tq, double tol, ParamPairs& out) {
    auto a = inRange(p, tp, tol);
    auto b = inRange(q, tq, tol);
    if (a && b) out.emplace_back(*a, *b);
}

void intersectStraights(const Piece& p, const Piece& q, double tol, ParamPairs& out) {
    Vec3 n = cross(p.d, q.d);
    double nn = norm2(n);
    if (nn <= 1e-24 * norm2(p.d) * norm2(q.d)) return;  // parallel: no crossing
    Vec3 r = q.o - p.o;
    double t = dot(cross(r, q.d), n) / nn, s = dot(cross(r, p.d), n) / nn;
    if (distance(pointAt(p, t), pointAt(q, s)) > tol) return;  // skew lines
    addPair(p, q, t, s, tol, out);
}

// The points where a straight piece meets a conic's curve (the conic taken whole): (t on the
// straight, angle on the conic).
void straightMeetsConic(const Piece& s, const Piece& c, double tol,
                        std::vector<std::pair<double, double>>& out) {
    Vec3 w = conicNormal(c);
    double ra = norm(c.a), rb = norm(c.b);
    Vec3 ea = c.a / ra, eb = c.b / rb;
    Vec3 oc = s.o - c.c;
    double dn = dot(s.d, w);
    double rmin = std::min(ra, rb);
    std::vector<double> ts;
    if (std::fabs(dn) <= 1e-12 * norm(s.d)) {
        if (std::fabs(dot(oc, w)) > tol) return;
        double x0 = dot(oc, ea) / ra, x1 = dot(s.d, ea) / ra;
        double y0 = dot(oc, eb) / rb, y1 = dot(s.d, eb) / rb;
        double a = x1 * x1 + y1 * y1;
        if (a == 0) return;
        double tm = -(x0 * x1 + y0 * y1) / a;
        double xm = x0 + tm * x1, ym = y0 + tm * y1, m = xm * xm + ym * ym;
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

// Gauss-Newton refinement of a meeting point of two pieces from a seed.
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
        if (!(det > 1e-20 * a11 * a22)) break;
        double np = clampTo(p, tp + (b1 * a22 - a12 * b2) / det);
        double nq = clampTo(q, tq + (a11 * b2 - a12 * b1) / det);
        if (np == tp && nq == tq) break;
        tp = np, tq = nq;
    }
    if (distance(pointAt(p, tp), pointAt(q, tq)) > tol) return std::nullopt;
    return std::make_pair(tp, tq);
}

// The closest points of two segments: parameters in [0, 1] on each.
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
    if (t < 0) {
        t = 0, s = std::clamp(-c / a, 0.0, 1.0);
    } else if (t > 1) {
        t = 1, s = std::clamp((b - c) / a, 0.0, 1.0);
    }
    return {s, t};
}

// A bounded copy of an unbounded straight piece: the stretch inside the box.
std::optional<Piece> clipToBox(Piece q, const Box& box) {
    double lo = q.t0, hi = q.t1;
    const double o[3] = {q.o.x, q.o.y, q.o.z}, d[3] = {q.d.x, q.d.y, q.d.z};
    const double mn[3] = {box.min.x, box.min.y, box.min.z};
    const double mx[3] = {box.max.x, box.max.y, box.max.z};
    for (int k = 0; k < 3; ++k) {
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

void intersectNumeric(Piece p, Piece q, double tol, ParamPairs& out) {
    auto boxOf = [&](const Piece& x) {
        Box b;
        addPieceBox(x, b);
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
            if (distance(a, b) > 0.5 * std::max(li, lj) + tol) continue;
            auto hit = refineMeeting(p, q, sp[i] + (sp[i + 1] - sp[i]) * u,
                                     sq[j] + (sq[j + 1] - sq[j]) * v, tol);
            if (!hit) continue;
            Vec3 at = pointAt(p, hit->first);
            bool seen = std::any_of(found.begin(), found.end(), [&](const auto& f) {
                return distance(pointAt(p, f.first), at) <= 10 * tol;
            });
            if (!seen) found.push_back(*hit);
        }
    }
    out.insert(out.end(), found.begin(), found.end());
}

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
        if (d > r1 + r2 + tol || d < std::fabs(r1 - r2) - tol) return;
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
    Vec3 x = (cross(w2, u) * h1 + cross(u, w1) * h2) / norm2(u);
    Piece line = straightPiece(x, *unit(u), -kInf, kInf);
    std::vector<std::pair<double, double>> meets;
    straightMeetsConic(line, p, tol, meets);
    for (auto [t, theta] : meets) {
        Vec3 pt = pointAt(line, t), r = pt - q.c;
        double a = dot(r, q.a) / norm2(q.a), b = dot(r, q.b) / norm2(q.b);
        if (std::fabs(std::hypot(a, b) - 1) * conicRadiusMin(q) > tol) continue;
        addPair(p, q, theta, conicAngle(q, pt), tol, out);
    }
}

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
        ParamPairs swapped;
        intersectStraightConic(q, p, tol, swapped);
        for (auto [a, b] : swapped) out.emplace_back(b, a);
    } else {
        intersectConics(p, q, tol, out);
    }
}

std::vector<Vec3> intersections(const Curve& a, const Curve& b) {
    double tol = std::max(a.tol, b.tol);
    struct Hit {
        std::size_t piece;
        double t;
        Vec3 point;
    };
    std::vector<Hit> hits;
    std::vector<std::uint32_t> near;
    for (std::size_t i = 0; i < a.pieces.size(); ++i) {
        const Piece& pa = a.pieces[i];
        auto meet = [&](const Piece& q) {
            ParamPairs pairs;
            intersectPieces(pa, q, tol, pairs);
            for (auto [ta, tb] : pairs) hits.push_back({i, ta, pointAt(pa, ta)});
        };
        if (!b.index || !pa.bounded()) {
            for (const Piece& q : b.pieces) meet(q);
            continue;
        }
        // Only the pieces of b whose boxes meet this piece's box can meet it; they are tried
        // in their order, as the full scan tries them.
        Box box;
        addPieceBox(pa, box);
        double grow = 8 * tol + 1e-12 * std::max(maxAbs(box.min), maxAbs(box.max));
        box.min = box.min - Vec3{grow, grow, grow};
        box.max = box.max + Vec3{grow, grow, grow};
        near.clear();
        searchIndex(
            *b.index, [&](const Box& other) { return boxesMeet(box, other) ? 0.0 : kInf; }, 0.0,
            [&](std::uint32_t j) { near.push_back(j); });
        std::sort(near.begin(), near.end());
        for (std::uint32_t j : near) meet(b.pieces[j]);
    }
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
        return part(x) * 0x9E3779B97F4A7C15ull ^ part(y) * 0xC2B2AE3D27D4EB4Full ^
               part(z) * 0x165667B19E3779F9ull;
    };
    std::vector<Vec3> out;
    std::vector<std::size_t> outside;  // kept points too far out for the grid
    for (const Hit& h : hits) {
        if (!finite(h.point)) continue;
        double cx = cellOf(h.point.x), cy = cellOf(h.point.y), cz = cellOf(h.point.z);
        bool gridded = std::fabs(cx) < 1e15 && std::fabs(cy) < 1e15 && std::fabs(cz) < 1e15;
        bool seen = false;
        if (gridded) {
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
        if (gridded)
            grid[keyOf(cx, cy, cz)].push_back(out.size());
        else
            outside.push_back(out.size());
        out.push_back(h.point);
    }
    return out;
}

// ---- offsets ------------------------------------------------------------------------------

template <class T>
std::unique_ptr<T> freshCopy(const T& e) {
    auto c = std::make_unique<T>(e);
    c->handle = 0;
    c->owner = 0;
    c->reactors.clear();
    c->xdictionary = 0;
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

// One segment of a polyline offset, in the polyline's plane.
struct OffsetSeg {
    bool arc = false;
    Vec3 s0, e0;  // the offset segment's own ends
    Vec3 s, e;    // its ends after joining
    Vec3 dir;     // straight: unit direction
    Vec3 centre;  // arc
    double radius = 0, sweep = 0, startAngle = 0;
    Vec3 vertexStart, vertexEnd;  // the original vertices
    std::size_t source = 0;       // the original vertex the segment starts at
    enum class Join { Meet, Round, Straight } join = Join::Meet;  // to the next segment
    double roundSweep = 0;
};

double segTrimmedSweep(const OffsetSeg& g) {
    double as =
        g.startAngle +
        std::remainder(std::atan2(g.s.y - g.centre.y, g.s.x - g.centre.x) - g.startAngle, kTwoPi);
    double endRef = g.startAngle + g.sweep;
    double ae = endRef +
                std::remainder(std::atan2(g.e.y - g.centre.y, g.e.x - g.centre.x) - endRef, kTwoPi);
    return ae - as;
}

Vec3 segEndTangent(const OffsetSeg& g) {
    if (!g.arc) return g.dir;
    Vec3 r = g.e0 - g.centre;
    Vec3 t = leftOf(r) / std::max(std::hypot(r.x, r.y), 1e-300);
    return g.sweep > 0 ? t : -t;
}

// Where the underlying line or circle of two offset segments meet.
std::vector<Vec3> meetingPoints(const OffsetSeg& p, const OffsetSeg& q, double tol) {
    std::vector<Vec3> out;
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

void joinSegments(OffsetSeg& p, OffsetSeg& q, double tol) {
    if (samePoint2(p.e0, q.s0, tol)) {
        Vec3 m = (p.e0 + q.s0) * 0.5;
        p.e = m, q.s = m;
        return;
    }
    Vec3 mid = (p.e0 + q.s0) * 0.5;
    std::vector<Vec3> meets = meetingPoints(p, q, tol);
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

// The offset of a polyline in its plane; none when nothing is left.
std::optional<std::vector<PlVertex>> offsetPolyline(const std::vector<PlVertex>& v, bool closed,
                                                    double d) {
    if (v.size() < 2 || !finite(d)) return std::nullopt;
    Box box;
    for (const PlVertex& p : v) {
        if (!finite(p.x) || !finite(p.y) || !finite(p.bulge)) return std::nullopt;
        box.add({p.x, p.y, 0});
    }
    double tol = 1e-9 * std::max(1.0, distance(box.min, box.max) + std::fabs(d)) +
                 1e-14 * std::max(maxAbs(box.min), maxAbs(box.max));
    std::size_t n = v.size(), segments = closed ? n : n - 1;
    std::vector<OffsetSeg> raw;
    bool anyLength = false;
    for (std::size_t i = 0; i < segments; ++i) {
        Vec3 a{v[i].x, v[i].y, 0}, b{v[(i + 1) % n].x, v[(i + 1) % n].y, 0};
        double l = std::hypot(b.x - a.x, b.y - a.y);
        if (l <= tol) continue;  // coincident vertices
        anyLength = true;
        OffsetSeg g;
        g.vertexStart = a, g.vertexEnd = b, g.source = i;
        if (straightBulge(v[i].bulge)) {
            g.dir = (b - a) / l;
            Vec3 shift = leftOf(g.dir) * d;
            g.s0 = a + shift, g.e0 = b + shift;
        } else {
            BulgeArc arc = bulgeArc(a, b, v[i].bulge);
            double r = arc.radius - (arc.sweep > 0 ? d : -d);
            if (r <= 1e-9 * arc.radius) continue;  // the radius vanishes: dropped
            g.arc = true;
            g.centre = arc.centre, g.radius = r, g.sweep = arc.sweep;
            g.startAngle = arc.startAngle;
            g.s0 = arc.centre + (a - arc.centre) * (r / arc.radius);
            g.e0 = arc.centre + (b - arc.centre) * (r / arc.radius);
        }
        raw.push_back(g);
    }
    if (!anyLength) return std::nullopt;
    std::vector<OffsetSeg> segs = raw;
    for (std::size_t iteration = 0; !segs.empty(); ++iteration) {
        for (OffsetSeg& g : segs) {
            g.s = g.s0, g.e = g.e0;
            g.join = OffsetSeg::Join::Meet;
        }
        std::size_t m = segs.size();
        std::size_t joints = closed ? (m > 1 ? m : 0) : m - 1;
        for (std::size_t j = 0; j < joints; ++j) joinSegments(segs[j], segs[(j + 1) % m], tol);
        if (iteration > 4 * raw.size()) break;
        auto bad = std::find_if(segs.begin(), segs.end(),
                                [&](const OffsetSeg& g) { return segReversed(g, tol); });
        if (bad == segs.end()) break;
        segs.erase(bad);
    }
    if (segs.empty()) return std::nullopt;

    std::vector<PlVertex> out;
    auto push = [&](const Vec3& p, double bulge, double sw, double ew) {
        if (!out.empty() && samePoint2({out.back().x, out.back().y, 0}, p, tol)) {
            out.back() = {p.x, p.y, bulge, sw, ew};  // a zero-length piece: keep the later one
            return;
        }
        out.push_back({p.x, p.y, bulge, sw, ew});
    };
    for (std::size_t j = 0; j < segs.size(); ++j) {
        const OffsetSeg& g = segs[j];
        const PlVertex& src = v[g.source];
        double bulge = g.arc ? std::tan(segTrimmedSweep(g) / 4) : 0;
        push(g.s, bulge, src.startWidth, src.endWidth);
        if (g.join == OffsetSeg::Join::Round)
            push(g.e, std::tan(g.roundSweep / 4), src.endWidth, src.endWidth);
        else if (g.join == OffsetSeg::Join::Straight)
            push(g.e, 0, src.endWidth, src.endWidth);
    }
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
    auto curve = buildCurve(db, e);
    if (!curve) return out;
    switch (e.kind) {
        case Kind::Line: {
            auto& l = static_cast<const Line&>(e);
            auto left = unit(cross(unit(l.normal).value_or(kNormalZ), l.end - l.start));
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
            std::vector<PlVertex> v;
            for (const LwVertex& lv : p.vertices)
                v.push_back({lv.x, lv.y, lv.bulge, lv.startWidth, lv.endWidth});
            auto offset = offsetPolyline(v, p.closed, d);
            if (!offset) return out;
            auto copy = freshCopy(p);
            copy->vertices.clear();
            for (const PlVertex& pv : *offset)
                copy->vertices.push_back({pv.x, pv.y, pv.startWidth, pv.endWidth, pv.bulge});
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

// ---- transformations ----------------------------------------------------------------------

struct Affine {
    double l[3][3];
    Vec3 t;
    double det = 0;
    double scale = 0;  // of a similarity
    bool similarity = false;

    Vec3 linear(const Vec3& v) const {
        return {l[0][0] * v.x + l[0][1] * v.y + l[0][2] * v.z,
                l[1][0] * v.x + l[1][1] * v.y + l[1][2] * v.z,
                l[2][0] * v.x + l[2][1] * v.y + l[2][2] * v.z};
    }
    Vec3 point(const Vec3& p) const { return linear(p) + t; }
    Vec3 column(int j) const { return {l[0][j], l[1][j], l[2][j]}; }
    // The image of a plane's normal, the plane's side kept (mirrors keep "up" up).
    std::optional<Vec3> normal(const Vec3& n) const {
        Vec3 c0 = column(0), c1 = column(1), c2 = column(2);
        Vec3 cof = cross(c1, c2) * n.x + cross(c2, c0) * n.y + cross(c0, c1) * n.z;
        return unit(det < 0 ? -cof : cof);
    }
};

std::optional<Affine> affineOf(const Matrix& m) {
    for (const auto& row : m.m)
        for (double v : row)
            if (!finite(v)) return std::nullopt;
    if (std::fabs(m.m[3][0]) > 1e-12 || std::fabs(m.m[3][1]) > 1e-12 ||
        std::fabs(m.m[3][2]) > 1e-12 || std::fabs(m.m[3][3] - 1) > 1e-12)
        return std::nullopt;
    Affine a;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a.l[i][j] = m.m[i][j];
    a.t = {m.m[0][3], m.m[1][3], m.m[2][3]};
    Vec3 c0 = a.column(0), c1 = a.column(1), c2 = a.column(2);
    a.det = dot(c0, cross(c1, c2));
    double s2 = norm2(c0);
    if (!(std::fabs(a.det) > 1e-300) || !(s2 > 0)) return std::nullopt;
    double tol = 1e-9 * s2;
    a.similarity = std::fabs(norm2(c1) - s2) <= tol && std::fabs(norm2(c2) - s2) <= tol &&
                   std::fabs(dot(c0, c1)) <= tol && std::fabs(dot(c1, c2)) <= tol &&
                   std::fabs(dot(c0, c2)) <= tol;
    a.scale = std::sqrt(s2);
    return a;
}

double degrees(double radians) {
    return radians * 180 / kPi;
}
double radians(double degrees) {
    return degrees * kPi / 180;
}
double normalizedDegrees(double deg) {
    double r = std::fmod(deg, 360.0);
    return r < 0 ? r + 360 : r;
}

// An OCS point of an entity with normal `n`, carried into the object system of the image
// normal.
struct PlaneMap {
    Frame from, to;
    const Affine* a = nullptr;
    Vec3 point(const Vec3& ocs) const { return toLocal(to, a->point(toWorld(from, ocs))); }
    Vec3 vector(const Vec3& ocs) const { return toLocal(to, a->linear(toWorld(from, ocs))); }
    double angle(double ocsAngle) const {
        return angleIn(to, a->linear(toWorld(from, {std::cos(ocsAngle), std::sin(ocsAngle), 0})));
    }
};
std::optional<PlaneMap> planeMap(const Affine& a, const Vec3& normal, Vec3& newNormal) {
    auto n = a.normal(unit(normal).value_or(kNormalZ));
    if (!n) return std::nullopt;
    newNormal = *n;
    return PlaneMap{ocsFrame(normal), ocsFrame(*n), &a};
}

bool transformText(const Affine& a, Text& t) {
    if (!a.similarity) return false;
    Vec3 n;
    auto map = planeMap(a, t.normal, n);
    if (!map) return false;
    t.position = map->point(t.position);
    t.alignPoint = map->point(t.alignPoint);
    t.rotation = normalizedDegrees(degrees(map->angle(radians(t.rotation))));
    t.height *= a.scale;
    t.thickness *= a.scale;
    t.normal = n;
    return true;
}

bool transformArcLike(const Affine& a, Vec3& centre, double& radius, Vec3& normal, double* startDeg,
                      double* endDeg) {
    if (!a.similarity) return false;
    Vec3 n;
    auto map = planeMap(a, normal, n);
    if (!map) return false;
    if (startDeg && endDeg) {
        auto sweep = arcSweep(radians(*startDeg), radians(*endDeg));
        if (sweep) {
            double s = map->angle(radians(*startDeg)), e = map->angle(radians(*endDeg));
            double ns = a.det > 0 ? s : e;
            *startDeg = normalizedDegrees(degrees(ns));
            *endDeg = *sweep >= kTwoPi ? *startDeg + 360 : normalizedDegrees(degrees(ns + *sweep));
        }
    }
    centre = map->point(centre);
    radius *= a.scale;
    normal = n;
    return true;
}

bool transformEllipse(const Affine& a, Ellipse& el) {
    auto n0 = unit(el.normal);
    if (!n0) return false;
    Vec3 major = a.linear(el.majorAxis), minor = a.linear(cross(*n0, el.majorAxis) * el.ratio);
    auto n = a.normal(*n0);
    auto plane = unit(cross(major, minor));
    if (!n || !plane) return false;
    double s = el.startParam, e = el.endParam;
    if (dot(*plane, *n) < 0) {  // mirrored: the parameter runs the other way
        minor = -minor;
        std::swap(s, e);
        s = -s, e = -e;
    }
    double t0 = 0.5 * std::atan2(2 * dot(major, minor), norm2(major) - norm2(minor));
    Vec3 u = major * std::cos(t0) + minor * std::sin(t0);
    Vec3 v = minor * std::cos(t0) - major * std::sin(t0);
    double lu = norm(u), lv = norm(v);
    if (!(lu > 0) || !(lv > 0)) return false;
    el.center = a.point(el.center);
    el.majorAxis = u;
    el.ratio = std::min(1.0, lv / lu);
    el.normal = *n;
    el.startParam = s - t0;
    el.endParam = e - t0;
    return true;
}

bool transformPolylineVertices(const Affine& a, std::vector<Vec3*>& points,
                               std::vector<double*>& bulges, std::vector<double*>& widths,
                               double& elevation, Vec3& normal) {
    bool needsSimilarity = false;
    for (double* b : bulges) needsSimilarity |= *b != 0;
    for (double* w : widths) needsSimilarity |= *w != 0;
    if (needsSimilarity && !a.similarity) return false;
    Vec3 n;
    auto map = planeMap(a, normal, n);
    if (!map) return false;
    double newElevation = map->point({0, 0, elevation}).z;
    for (Vec3* p : points) {
        Vec3 q = map->point({p->x, p->y, elevation});
        *p = {q.x, q.y, p->z};
    }
    if (a.det < 0)
        for (double* b : bulges) *b = -*b;
    if (a.similarity)
        for (double* w : widths) *w *= a.scale;
    elevation = newElevation;
    normal = n;
    return true;
}

bool transformHatch(const Affine& a, Hatch& h) {
    if (!a.similarity) return false;
    for (const HatchPath& path : h.paths)
        for (const HatchEdge& edge : path.edges)
            if (edge.type == 4 || (a.det < 0 && edge.type != 1)) return false;
    if (a.det < 0 && !h.patternLines.empty()) return false;
    Vec3 n;
    auto map = planeMap(a, h.normal, n);
    if (!map) return false;
    double z = h.elevation;
    auto point2 = [&](double& x, double& y) {
        Vec3 q = map->point({x, y, z});
        x = q.x, y = q.y;
    };
    double turn = map->angle(0);
    for (HatchPath& path : h.paths) {
        for (LwVertex& v : path.vertices) {
            point2(v.x, v.y);
            if (a.det < 0) v.bulge = -v.bulge;
        }
        for (HatchEdge& edge : path.edges) {
            point2(edge.ax, edge.ay);
            if (edge.type == 1) {
                point2(edge.bx, edge.by);
            } else if (edge.type == 2) {
                edge.r *= a.scale;
                edge.s += degrees(turn);
                edge.e += degrees(turn);
            } else if (edge.type == 3) {
                Vec3 major = map->vector({edge.bx, edge.by, 0});
                edge.bx = major.x, edge.by = major.y;
            }
        }
    }
    for (Vec3& s : h.seeds) point2(s.x, s.y);
    for (HatchPatternLine& line : h.patternLines) {
        line.angle += degrees(turn);
        point2(line.baseX, line.baseY);
        Vec3 off = map->vector({line.offsetX, line.offsetY, 0});
        line.offsetX = off.x, line.offsetY = off.y;
        for (double& dash : line.dashes) dash *= a.scale;
    }
    h.patternAngle = normalizedDegrees(h.patternAngle + degrees(turn));
    h.patternScale *= a.scale;
    h.elevation = map->point({0, 0, z}).z;
    h.normal = n;
    return true;
}

bool transformInsert(Database& db, const Affine& a, Insert& ins) {
    if (!a.similarity) return false;
    Vec3 n;
    auto map = planeMap(a, ins.normal, n);
    if (!map) return false;
    std::vector<std::unique_ptr<Attrib>> attribs;
    for (Handle h : ins.attribs)
        if (auto* at = db.getAs<Attrib>(h)) {
            auto copy = std::make_unique<Attrib>(*at);
            if (!transformText(a, *copy)) return false;
            attribs.push_back(std::move(copy));
        }
    double r = radians(ins.rotation);
    double rot = map->angle(r + kPi / 2) - kPi / 2;
    ins.position = map->point(ins.position);
    ins.rotation = normalizedDegrees(degrees(rot));
    ins.scale = {ins.scale.x * a.scale * (a.det < 0 ? -1 : 1), ins.scale.y * a.scale,
                 ins.scale.z * a.scale};
    ins.columnSpacing *= a.scale;
    ins.rowSpacing *= a.scale;
    ins.normal = n;
    std::size_t k = 0;
    for (Handle h : ins.attribs)
        if (auto* at = db.getAs<Attrib>(h)) *at = *attribs[k++];
    return true;
}

bool transform(Database& db, const Affine& a, Entity& e) {
    switch (e.kind) {
        case Kind::Line: {
            auto& l = static_cast<Line&>(e);
            auto n = a.normal(unit(l.normal).value_or(kNormalZ));
            if (!n) return false;
            l.start = a.point(l.start);
            l.end = a.point(l.end);
            l.normal = *n;
            if (a.similarity) l.thickness *= a.scale;
            return true;
        }
        case Kind::Ray:
        case Kind::XLine: {
            bool ray = e.kind == Kind::Ray;
            Vec3& start = ray ? static_cast<Ray&>(e).start : static_cast<XLine&>(e).start;
            Vec3& dir = ray ? static_cast<Ray&>(e).direction : static_cast<XLine&>(e).direction;
            auto d = unit(a.linear(dir));
            if (!d) return false;
            start = a.point(start);
            dir = *d;
            return true;
        }
        case Kind::Point: {
            auto& p = static_cast<PointEntity&>(e);
            auto n = a.normal(unit(p.normal).value_or(kNormalZ));
            if (!n) return false;
            p.position = a.point(p.position);
            p.normal = *n;
            if (a.similarity) p.thickness *= a.scale;
            return true;
        }
        case Kind::Circle: {
            auto& c = static_cast<Circle&>(e);
            Circle copy = c;
            if (!transformArcLike(a, copy.center, copy.radius, copy.normal, nullptr, nullptr))
                return false;
            copy.thickness *= a.scale;
            c = copy;
            return true;
        }
        case Kind::Arc: {
            auto& c = static_cast<Arc&>(e);
            Arc copy = c;
            if (!transformArcLike(a, copy.center, copy.radius, copy.normal, &copy.startAngle,
                                  &copy.endAngle))
                return false;
            copy.thickness *= a.scale;
            c = copy;
            return true;
        }
        case Kind::Ellipse: {
            auto& el = static_cast<Ellipse&>(e);
            Ellipse copy = el;
            if (!transformEllipse(a, copy)) return false;
            el = copy;
            return true;
        }
        case Kind::LwPolyline: {
            auto& p = static_cast<LwPolyline&>(e);
            LwPolyline copy = p;
            std::vector<Vec3> pts;
            for (const LwVertex& v : copy.vertices) pts.push_back({v.x, v.y, 0});
            std::vector<Vec3*> pp;
            std::vector<double*> bulges, widths{&copy.constantWidth};
            for (std::size_t i = 0; i < pts.size(); ++i) {
                pp.push_back(&pts[i]);
                bulges.push_back(&copy.vertices[i].bulge);
                widths.push_back(&copy.vertices[i].startWidth);
                widths.push_back(&copy.vertices[i].endWidth);
            }
            if (!transformPolylineVertices(a, pp, bulges, widths, copy.elevation, copy.normal))
                return false;
            for (std::size_t i = 0; i < pts.size(); ++i)
                copy.vertices[i].x = pts[i].x, copy.vertices[i].y = pts[i].y;
            if (a.similarity) copy.thickness *= a.scale;
            p = copy;
            return true;
        }
        case Kind::Polyline: {
            auto& p = static_cast<Polyline&>(e);
            std::vector<Vertex*> vs;
            for (Handle h : p.vertices)
                if (auto* v = db.getAs<Vertex>(h)) vs.push_back(v);
            if (is3dPolyline(p) || isMesh(p)) {
                for (Vertex* v : vs) v->position = a.point(v->position);
                return true;
            }
            std::vector<Vertex> copies;
            for (Vertex* v : vs) copies.push_back(*v);
            Polyline copy = p;
            std::vector<Vec3*> pp;
            std::vector<double*> bulges, widths{&copy.defaultStartWidth, &copy.defaultEndWidth};
            for (Vertex& v : copies) {
                pp.push_back(&v.position);
                bulges.push_back(&v.bulge);
                widths.push_back(&v.startWidth);
                widths.push_back(&v.endWidth);
            }
            if (!transformPolylineVertices(a, pp, bulges, widths, copy.elevation, copy.normal))
                return false;
            double turn = PlaneMap{ocsFrame(p.normal), ocsFrame(copy.normal), &a}.angle(0);
            for (std::size_t i = 0; i < vs.size(); ++i) {
                if (copies[i].hasTangent) copies[i].tangent += degrees(turn);
                *vs[i] = copies[i];
            }
            if (a.similarity) copy.thickness *= a.scale;
            p = copy;
            return true;
        }
        case Kind::Spline: {
            auto& s = static_cast<Spline&>(e);
            std::optional<Vec3> n;
            if (s.hasNormal) {
                n = a.normal(unit(s.normal).value_or(kNormalZ));
                if (!n) return false;
                s.normal = *n;
            }
            for (Vec3& p : s.controlPoints) p = a.point(p);
            for (Vec3& p : s.fitPoints) p = a.point(p);
            for (Vec3* t : {&s.startTangent, &s.endTangent})
                if (auto d = unit(a.linear(*t))) *t = *d;
            return true;
        }
        case Kind::Text:
        case Kind::Attrib:
        case Kind::AttDef: {
            auto& t = static_cast<Text&>(e);
            Text copy = t;
            if (!transformText(a, copy)) return false;
            t = copy;
            return true;
        }
        case Kind::MText: {
            auto& m = static_cast<MText&>(e);
            if (!a.similarity) return false;
            Vec3 n;
            auto map = planeMap(a, m.normal, n);
            if (!map) return false;
            if (m.hasDirection) {
                auto d = unit(a.linear(m.direction));
                if (!d) return false;
                m.direction = *d;
            } else {
                m.rotation = map->angle(m.rotation);
            }
            m.location = a.point(m.location);
            m.height *= a.scale;
            m.width *= a.scale;
            m.normal = n;
            return true;
        }
        case Kind::Hatch: {
            auto& h = static_cast<Hatch&>(e);
            Hatch copy = h;
            if (!transformHatch(a, copy)) return false;
            h = copy;
            return true;
        }
        case Kind::Leader: {
            auto& l = static_cast<Leader&>(e);
            if (!a.similarity) return false;
            auto n = a.normal(unit(l.normal).value_or(kNormalZ));
            if (!n) return false;
            for (Vec3& v : l.vertices) v = a.point(v);
            if (auto d = unit(a.linear(l.horizontalDirection))) l.horizontalDirection = *d;
            l.textHeight *= a.scale;
            l.textWidth *= a.scale;
            l.normal = *n;
            return true;
        }
        case Kind::Insert: {
            auto& ins = static_cast<Insert&>(e);
            Insert copy = ins;
            if (!transformInsert(db, a, copy)) return false;
            ins = copy;
            return true;
        }
        default:
            return false;
    }
}

std::optional<Curve> maybeExtended(const Database& db, const Entity& e, bool extend) {
    auto c = buildCurve(db, e);
    if (c && extend) c = extended(std::move(*c));
    return c;
}

}  // namespace

// ---- built curves kept between queries -------------------------------------------------------

namespace {

// Polylines of this many vertices and more are kept; shorter curves are cheap to build.
constexpr std::size_t kCachedVertices = 64;
constexpr std::size_t kCachedCurves = 8;
constexpr std::size_t kSampledVertices = 33;

// What a kept curve was built from: cheap to compare, and changed by any edit that does not
// go through the host (those are caught by the host's forget calls).
struct Fingerprint {
    const Entity* address = nullptr;
    Kind kind = Kind::Line;
    const void* data = nullptr;
    std::size_t count = 0;
    std::vector<double> values;
    bool operator==(const Fingerprint&) const = default;
};

void sampleIndices(std::size_t count, const std::function<void(std::size_t)>& take) {
    if (count == 0) return;
    std::size_t samples = std::min(count, kSampledVertices);
    for (std::size_t k = 0; k < samples; ++k)
        take(samples == 1 ? 0 : k * (count - 1) / (samples - 1));
}

void addVec(std::vector<double>& v, const Vec3& p) {
    v.insert(v.end(), {p.x, p.y, p.z});
}

// The fingerprint of a long polyline; none for entities that are not kept.
std::optional<Fingerprint> fingerprintOf(const Database& db, const Entity& e) {
    Fingerprint f;
    f.address = &e;
    f.kind = e.kind;
    if (e.kind == Kind::LwPolyline) {
        auto& p = static_cast<const LwPolyline&>(e);
        if (p.vertices.size() < kCachedVertices) return std::nullopt;
        f.data = p.vertices.data();
        f.count = p.vertices.size();
        f.values = {p.closed ? 1.0 : 0.0, p.elevation};
        addVec(f.values, p.normal);
        sampleIndices(f.count, [&](std::size_t i) {
            const LwVertex& v = p.vertices[i];
            f.values.insert(f.values.end(), {v.x, v.y, v.bulge});
        });
        return f;
    }
    if (e.kind == Kind::Polyline) {
        auto& p = static_cast<const Polyline&>(e);
        if (p.vertices.size() < kCachedVertices) return std::nullopt;
        f.data = p.vertices.data();
        f.count = p.vertices.size();
        f.values = {static_cast<double>(p.flags), p.elevation};
        addVec(f.values, p.normal);
        bool ok = true;
        sampleIndices(f.count, [&](std::size_t i) {
            const Vertex* v = db.getAs<Vertex>(p.vertices[i]);
            if (!v) {
                ok = false;
                return;
            }
            addVec(f.values, v->position);
            f.values.insert(f.values.end(), {v->bulge, static_cast<double>(v->flags)});
        });
        if (!ok) return std::nullopt;
        return f;
    }
    return std::nullopt;
}

}  // namespace

struct CurveCache::Entry {
    Handle handle = 0;
    bool extend = false;
    Fingerprint print;
    std::shared_ptr<const Curve> curve;  // none when the entity is no curve
};

CurveCache::CurveCache() = default;
CurveCache::~CurveCache() = default;

void CurveCache::forget(Handle h) {
    std::erase_if(entries_, [h](const std::unique_ptr<Entry>& e) { return e->handle == h; });
}

void CurveCache::clear() {
    entries_.clear();
}

void CurveCache::openedForWriting(Handle h, bool vertex) {
    forget(h);
    ++writing_[h];
    if (vertex) {
        ++vertices_;
        clear();
    }
}

void CurveCache::closed(Handle h, bool vertex) {
    auto at = writing_.find(h);
    if (at == writing_.end()) return;
    forget(h);
    if (vertex) clear();
    if (--at->second == 0) writing_.erase(at);
    if (vertex && vertices_ > 0) --vertices_;
}

namespace {

// The curve of the entity, extended when asked; taken from the cache (or put there) for the
// long polylines of the drawing that are not open for writing.
std::shared_ptr<const Curve> curveFor(const Database& db, const Entity& e, bool extend,
                                      CurveCache* cache) {
    auto build = [&](bool indexed) -> std::shared_ptr<const Curve> {
        auto c = maybeExtended(db, e, extend);
        if (!c) return nullptr;
        if (indexed) c->index = buildIndex(*c);
        return std::make_shared<const Curve>(std::move(*c));
    };
    if (!cache || e.handle == 0 || db.get(e.handle) != &e || cache->writing(e.handle) ||
        (e.kind == Kind::Polyline && cache->vertexWriting()))
        return build(false);
    auto print = fingerprintOf(db, e);
    if (!print) return build(false);
    for (auto& entry : cache->entries())
        if (entry->handle == e.handle && entry->extend == extend) {
            if (entry->print == *print) return entry->curve;
            entry->curve = build(true);
            entry->print = std::move(*print);
            return entry->curve;
        }
    auto entry = std::make_unique<CurveCache::Entry>();
    entry->handle = e.handle;
    entry->extend = extend;
    entry->print = std::move(*print);
    entry->curve = build(true);
    auto curve = entry->curve;
    auto& entries = cache->entries();
    if (entries.size() >= kCachedCurves) entries.erase(entries.begin());
    entries.push_back(std::move(entry));
    return curve;
}

std::optional<Vec3> finiteOrNone(const std::optional<Vec3>& v) {
    if (v && finite(*v)) return v;
    return std::nullopt;
}
std::optional<double> finiteOrNone(const std::optional<double>& v) {
    if (v && finite(*v)) return v;
    return std::nullopt;
}

}  // namespace

// ---- the queries ----------------------------------------------------------------------------

bool isCurveEntity(const Entity& e) {
    switch (e.kind) {
        case Kind::Line:
        case Kind::Arc:
        case Kind::Circle:
        case Kind::Ellipse:
        case Kind::LwPolyline:
        case Kind::Spline:
        case Kind::Ray:
        case Kind::XLine:
            return true;
        case Kind::Polyline:
            return !isMesh(static_cast<const Polyline&>(e));
        default:
            return false;
    }
}

std::optional<double> curveStartParam(const Database& db, const Entity& e, CurveCache* cache) {
    auto c = curveFor(db, e, false, cache);
    if (!c) return std::nullopt;
    return finiteOrNone(c->startParam());
}

std::optional<double> curveEndParam(const Database& db, const Entity& e, CurveCache* cache) {
    auto c = curveFor(db, e, false, cache);
    if (!c) return std::nullopt;
    return finiteOrNone(c->endParam());
}

std::optional<Vec3> curvePointAtParam(const Database& db, const Entity& e, double param,
                                      CurveCache* cache) {
    auto c = curveFor(db, e, false, cache);
    if (!c) return std::nullopt;
    auto l = locate(*c, param);
    if (!l) return std::nullopt;
    return finiteOrNone(pointAt(c->pieces[l->piece], l->t));
}

std::optional<double> curveParamAtPoint(const Database& db, const Entity& e, const Vec3& p,
                                        CurveCache* cache) {
    if (!finite(p)) return std::nullopt;
    auto c = curveFor(db, e, false, cache);
    if (!c) return std::nullopt;
    auto best = closestPoint(*c, p);
    if (!best) return std::nullopt;
    return finiteOrNone(c->pieces[best->piece].param(best->t));
}

std::optional<double> curveDistAtParam(const Database& db, const Entity& e, double param,
                                       CurveCache* cache) {
    auto c = curveFor(db, e, false, cache);
    if (!c) return std::nullopt;
    auto l = locate(*c, param);
    if (!l) return std::nullopt;
    return finiteOrNone(distAt(*c, *l));
}

std::optional<double> curveParamAtDist(const Database& db, const Entity& e, double dist,
                                       CurveCache* cache) {
    auto c = curveFor(db, e, false, cache);
    if (!c || !finite(dist)) return std::nullopt;
    const Piece& first = c->pieces.front();
    if (!finite(first.t0)) return finiteOrNone(first.param(dist / norm(first.d)));  // xline
    double total = c->before.back();
    double tol = 1e-9 * std::max(1.0, finite(total) ? total : std::fabs(dist));
    if (dist < -tol || dist > total + tol) return std::nullopt;
    dist = std::clamp(dist, 0.0, total);
    // The first piece whose end lies at or beyond the distance (the last piece at the end).
    std::size_t i = static_cast<std::size_t>(
        std::lower_bound(c->before.begin() + 1, c->before.end() - 1, dist) - c->before.begin() - 1);
    const Piece& q = c->pieces[i];
    double l = c->lengths[i], before = c->before[i];
    double s = std::clamp(dist - before, 0.0, l);
    double t = finite(l) ? pieceParamAtLength(q, s, l) : q.t0 + s / norm(q.d);
    return finiteOrNone(q.param(t));
}

std::optional<Vec3> curveFirstDerivative(const Database& db, const Entity& e, double param,
                                         CurveCache* cache) {
    auto c = curveFor(db, e, false, cache);
    if (!c) return std::nullopt;
    auto l = locate(*c, param);
    if (!l) return std::nullopt;
    const Piece& q = c->pieces[l->piece];
    return finiteOrNone(derivAt(q, l->t) / q.pb);
}

std::optional<Vec3> curveClosestPoint(const Database& db, const Entity& e, const Vec3& p,
                                      bool extend, CurveCache* cache) {
    if (!finite(p)) return std::nullopt;
    auto c = curveFor(db, e, extend, cache);
    if (!c) return std::nullopt;
    auto best = closestPoint(*c, p);
    if (!best) return std::nullopt;
    return finiteOrNone(best->point);
}

std::optional<Vec3> curveClosestPointInPlane(const Database& db, const Entity& e, const Vec3& p,
                                             const Vec3& normal, bool extend, CurveCache* cache) {
    auto c = curveFor(db, e, extend, cache);
    if (!c) return std::nullopt;
    return finiteOrNone(closestPointInPlane(*c, p, normal));
}

std::vector<std::unique_ptr<Entity>> curveOffset(const Database& db, const Entity& e,
                                                 double distance) {
    return offsetEntity(db, e, distance);
}

std::vector<Vec3> curveIntersections(const Database& db, const Entity& a, const Entity& b,
                                     Extend extend, CurveCache* cache) {
    auto ca = curveFor(db, a, extend == Extend::This || extend == Extend::Both, cache);
    auto cb = curveFor(db, b, extend == Extend::Other || extend == Extend::Both, cache);
    if (!ca || !cb) return {};
    return intersections(*ca, *cb);
}

std::optional<Extents> entityExtents(const Database& db, const Entity& e, TextMetrics* metrics) {
    if (isCurveEntity(e)) {
        auto c = buildCurve(db, e);
        if (!c) return std::nullopt;
        Box box;
        for (const Piece& q : c->pieces) {
            if (!q.bounded()) return std::nullopt;
            addPieceBox(q, box);
        }
        if (box.empty || !finite(box.min) || !finite(box.max)) return std::nullopt;
        return Extents{box.min, box.max};
    }
    Box box = outlineBox(entityOutline(db, e, metrics));
    if (box.empty || !finite(box.min) || !finite(box.max)) return std::nullopt;
    return Extents{box.min, box.max};
}

bool transformEntity(Database& db, Entity& e, const Matrix& m) {
    auto a = affineOf(m);
    if (!a) return false;
    return transform(db, *a, e);
}

}  // namespace wendu::host
