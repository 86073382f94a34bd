// NURBS curves: evaluation and the cubic interpolation of fit points.
#include "host/geometry/curve_model.h"

namespace wendu::host::curves {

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

}  // namespace wendu::host::curves
