// The curve model behind the curve queries: vector helpers, pieces (straight, conic, NURBS)
// and curves built from entities, shared by the topic files of curve_geometry.cpp.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/database/parallel.h"
#include "host/geometry/curve_geometry.h"
#include "host/geometry/entity_outline.h"

namespace wendu::host::curves {

inline constexpr double kPi = 3.14159265358979323846;

inline constexpr double kTwoPi = 2 * kPi;

inline constexpr double kInf = std::numeric_limits<double>::infinity();

inline constexpr int kMaxDegree = 15;

inline Vec3 operator+(const Vec3& a, const Vec3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

inline Vec3 operator-(const Vec3& a, const Vec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

inline Vec3 operator-(const Vec3& a) {
    return {-a.x, -a.y, -a.z};
}

inline Vec3 operator*(const Vec3& a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}

inline Vec3 operator*(double s, const Vec3& a) {
    return a * s;
}

inline Vec3 operator/(const Vec3& a, double s) {
    return {a.x / s, a.y / s, a.z / s};
}

inline Vec3& operator+=(Vec3& a, const Vec3& b) {
    return a = a + b;
}

inline double dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline double norm2(const Vec3& a) {
    return dot(a, a);
}

inline double norm(const Vec3& a) {
    return std::sqrt(dot(a, a));
}

inline double distance(const Vec3& a, const Vec3& b) {
    return norm(a - b);
}

inline bool finite(double v) {
    return std::isfinite(v);
}

inline bool finite(const Vec3& v) {
    return finite(v.x) && finite(v.y) && finite(v.z);
}

inline std::optional<Vec3> unit(const Vec3& v) {
    double l = norm(v);
    if (!(l > 1e-300) || !finite(l)) return std::nullopt;
    return v / l;
}

inline double maxAbs(const Vec3& v) {
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

inline double cross2(const Vec3& a, const Vec3& b) {
    return a.x * b.y - a.y * b.x;
}

inline Vec3 leftOf(const Vec3& v) {
    return {-v.y, v.x, 0};
}

inline Vec3 rotate2(const Vec3& v, double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c, 0};
}

struct Frame {
    Vec3 x, y, z;
};

;

inline Frame ocsFrame(const Vec3& normal) {
    Vec3 n = unit(normal).value_or(kNormalZ);
    Vec3 ax = std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64 ? cross({0, 1, 0}, n)
                                                                     : cross({0, 0, 1}, n);
    ax = unit(ax).value_or(Vec3{1, 0, 0});
    return {ax, cross(n, ax), n};
}

inline Vec3 toWorld(const Frame& f, const Vec3& p) {
    return f.x * p.x + f.y * p.y + f.z * p.z;
}

inline Vec3 toLocal(const Frame& f, const Vec3& w) {
    return {dot(w, f.x), dot(w, f.y), dot(w, f.z)};
}

inline double angleIn(const Frame& f, const Vec3& v) {
    return std::atan2(dot(v, f.y), dot(v, f.x));
}

inline double wrapFrom(double theta, double t0) {
    double r = std::fmod(theta - t0, kTwoPi);
    if (r < 0) r += kTwoPi;
    return t0 + r;
}

inline std::optional<double> angleInRange(double theta, double t0, double t1, double tol) {
    double w = wrapFrom(theta, t0);
    if (w <= t1 + tol) return std::min(w, t1);
    if (w >= t0 + kTwoPi - tol) return t0;
    return std::nullopt;
}

inline std::optional<double> arcSweep(double start, double end) {
    if (!finite(start) || !finite(end)) return std::nullopt;
    if (std::fabs(end - start) <= 1e-12 * std::max(1.0, std::fabs(start))) return std::nullopt;
    double s = std::fmod(end - start, kTwoPi);
    if (s < 0) s += kTwoPi;
    if (s <= 1e-12 || s >= kTwoPi - 1e-12) s = kTwoPi;
    return s;
}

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

;

enum class Shape { Straight, Conic, Spline };

;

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

;

// Curves of more pieces than this per core are built and scanned on several cores.
constexpr std::size_t kPiecesPerThread = 32768;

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

;

struct PlVertex {
    double x = 0, y = 0, bulge = 0, startWidth = 0, endWidth = 0;
};

;

struct BulgeArc {
    Vec3 centre;
    double radius = 0, sweep = 0, startAngle = 0;
};

;

struct Locus {
    std::size_t piece = 0;
    double t = 0;
};

;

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

;

struct Candidate {
    std::size_t piece = 0;
    double t = 0;
    Vec3 point;
};

;

;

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

;

;

// ---- defined in the topic files --------------------------------------------------------

bool validNurbs(const Nurbs& n);

std::optional<Nurbs> interpolateCubic(const std::vector<Vec3>& input,
                                      const std::optional<Vec3>& startTangent,
                                      const std::optional<Vec3>& endTangent, double minChord);

void evalPiece(const Piece& q, double t, Vec3& point, Vec3& deriv);

Vec3 pointAt(const Piece& q, double t);

Vec3 derivAt(const Piece& q, double t);

double conicRadiusMin(const Piece& q);

Vec3 conicNormal(const Piece& q);

double conicAngle(const Piece& q, const Vec3& p);

std::vector<double> sampleParams(const Piece& q, int perTurn, int perSpan);

double pieceLength(const Piece& q, double a, double b);

double pieceParamAtLength(const Piece& q, double s, double length);

void addPieceBox(const Piece& q, Box& box);

BulgeArc bulgeArc(const Vec3& a, const Vec3& b, double bulge);

bool straightBulge(double bulge);

std::vector<const Vertex*> polylineVertices(const Database& db, const Polyline& p);

bool isMesh(const Polyline& p);

bool is3dPolyline(const Polyline& p);

Piece straightPiece(const Vec3& o, const Vec3& d, double t0, double t1);

std::optional<Curve> buildCurve(const Database& db, const Entity& e);

std::optional<Locus> locate(const Curve& c, double p);

// `p` on the parameter range [p0, p1], taken onto it from within a tolerance of the range's
// size; none beyond that (off the curve).
inline std::optional<double> onParamRange(double p, double p0, double p1) {
    double m = 1;
    if (finite(p0)) m = std::max(m, std::fabs(p0));
    if (finite(p1)) m = std::max(m, std::fabs(p1));
    const double tol = 1e-9 * m;
    if (p < p0 - tol || p > p1 + tol) return std::nullopt;
    return std::clamp(p, p0, p1);
}

// The piece holding the parameter `p` and the piece's own parameter there, among `count`
// pieces in parameter order given by `at(i)`: the first piece that ends after p (the last
// piece at the end). None off the curve (beyond a tolerance of its parameter range).
template <class PieceAt>
std::optional<Locus> locateAmong(std::size_t count, PieceAt&& at, double p) {
    if (!finite(p) || count == 0) return std::nullopt;
    const Piece first = at(0), last = at(count - 1);
    double p0 = first.param(first.t0), p1 = last.param(last.t1);
    const std::optional<double> on = onParamRange(p, p0, p1);
    if (!on) return std::nullopt;
    p = *on;
    std::size_t lo = 0, hi = count - 1;
    while (lo < hi) {
        std::size_t mid = lo + (hi - lo) / 2;
        const Piece q = at(mid);
        if (p < q.param(q.t1))
            hi = mid;
        else
            lo = mid + 1;
    }
    const Piece q = at(lo);
    return Locus{lo, std::clamp(q.local(p), q.t0, q.t1)};
}

// locateAmong for pieces whose parameters run from i to i + 1 on piece i (a polyline's
// segments): the same piece, found from the two or three pieces around the parameter instead
// of a binary search through them all (each made on the fly for a polyline not built). The
// pieces' end parameters rise with i, so the first piece that ends after p is next to piece
// floor(p).
// `p0` and `p1`: the parameters at the curve's start and end.
template <class PieceAt>
std::optional<Locus> locatePolylineWithin(std::size_t count, PieceAt&& at, double p, double p0,
                                          double p1) {
    if (!finite(p) || count == 0) return std::nullopt;
    const std::optional<double> on = onParamRange(p, p0, p1);
    if (!on) return std::nullopt;
    p = *on;
    std::size_t lo = p > 0 ? std::min(static_cast<std::size_t>(p), count - 1) : 0;
    Piece q = at(lo);
    while (lo > 0) {
        Piece before = at(lo - 1);
        if (!(p < before.param(before.t1))) break;
        --lo;
        q = std::move(before);
    }
    while (lo < count - 1 && !(p < q.param(q.t1))) q = at(++lo);
    return Locus{lo, std::clamp(q.local(p), q.t0, q.t1)};
}

template <class PieceAt>
std::optional<Locus> locatePolyline(std::size_t count, PieceAt&& at, double p) {
    if (!finite(p) || count == 0) return std::nullopt;
    const Piece first = at(0), last = at(count - 1);
    return locatePolylineWithin(count, at, p, first.param(first.t0), last.param(last.t1));
}

// The piece of a polyline's segment i from vertex va to vb (its bulge at va), in the world
// through the polyline's frame and elevation; false when a coordinate is not finite.
bool polylinePiece(const PlVertex& va, const PlVertex& vb, std::size_t i, const Frame& f,
                   double elevation, Piece& q);

// Whether a built piece can be part of a curve (finite, ordered, arcs of a radius).
bool usablePiece(const Piece& q);

// What one thread found of the pieces it checked while a curve is built or kept: their box,
// the largest coordinate of their shapes, and whether all of them were usable.
struct PieceChunk {
    Box box;
    double magnitude = 0;
    bool ok = true;
};
// The curve's tolerance from the first `chunks` chunks; `magnitude` gets the largest
// coordinate of the whole. None when a chunk held a piece that was not usable.
std::optional<double> chunkedTolerance(const std::vector<PieceChunk>& parts, unsigned chunks,
                                       double& magnitude);

double distAt(const Curve& c, const Locus& l);

std::shared_ptr<const PieceIndex> buildIndex(const Curve& c);

// The piece's box as the box tree holds it: padded for rounding; none for a piece without a
// finite box (unbounded).
std::optional<Box> paddedPieceBox(const Piece& q, double tol);

// The tree's nodes over the boxes and order already filled in.
void buildIndexNodes(PieceIndex& ix);

double boxDistance(const Box& b, const Vec3& p);

double boxLineBound(const Box& b, const Vec3& p, const Vec3& n);

bool boxesMeet(const Box& a, const Box& b);

std::optional<Candidate> closestPoint(const Curve& c, const Vec3& p);

// The parameters of the piece's points that may be nearest to `p`.
void closestCandidates(const Piece& q, const Vec3& p, std::vector<double>& out);

std::optional<Vec3> closestPointInPlane(const Curve& c, const Vec3& p, const Vec3& normal);

Curve extended(Curve c);

// An open polyline's first and last pieces of some length as its extended curve has them:
// `single` when they are the same piece (passed as both).
void extendPolylineEnds(Piece& first, Piece& last, bool single);

// The parameters of the piece's points that may be nearest to the line through `p` along `n`.
void inPlaneCandidates(const Piece& q, const Vec3& p, const Vec3& n, std::vector<double>& out);

std::vector<Vec3> intersections(const Curve& a, const Curve& b);

// One curve of an intersection: its pieces in order and, for a long curve, the pieces whose
// boxes can meet a box (ascending; none: every piece is tried).
struct IntersectionSide {
    std::size_t count = 0;
    double tol = 1e-9;
    std::function<Piece(std::size_t)> piece;
    std::function<void(const Box&, std::vector<std::uint32_t>&)> meeting;
};
IntersectionSide sideOf(const Curve& c);
std::vector<Vec3> intersections(const IntersectionSide& a, const IntersectionSide& b);

std::vector<std::unique_ptr<Entity>> offsetEntity(const Database& db, const Entity& e, double d);

std::optional<Affine> affineOf(const Matrix& m);

bool transform(Database& db, const Affine& a, Entity& e);

std::optional<Curve> maybeExtended(const Database& db, const Entity& e, bool extend);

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

}  // namespace wendu::host::curves
