#include "tools/sign_face.h"

#include <algorithm>
#include <cmath>

namespace wendu::data {

std::vector<P> inset(const std::vector<P>& corners, double d) {
    const std::size_t n = corners.size();
    std::vector<P> out;
    for (std::size_t i = 0; i < n; ++i) {
        // Intersection of the moved side ending at corner i and the moved side starting there.
        const P& a = corners[(i + n - 1) % n];
        const P& b = corners[i];
        const P& c = corners[(i + 1) % n];
        auto normal = [](P from, P to) {
            double dx = to.x - from.x, dy = to.y - from.y, l = std::hypot(dx, dy);
            return P{-dy / l, dx / l};
        };
        P n1 = normal(a, b), n2 = normal(b, c);
        // Point b + t: t·n1 = d and t·n2 = d.
        double det = n1.x * n2.y - n1.y * n2.x;
        double tx = (d * n2.y - d * n1.y) / det, ty = (n1.x * d - n2.x * d) / det;
        out.push_back({b.x + tx, b.y + ty});
    }
    return out;
}

std::vector<LwVertex> rounded(const std::vector<P>& corners, double r) {
    const std::size_t n = corners.size();
    std::vector<LwVertex> out;
    for (std::size_t i = 0; i < n; ++i) {
        const P& a = corners[(i + n - 1) % n];
        const P& b = corners[i];
        const P& c = corners[(i + 1) % n];
        double ux = a.x - b.x, uy = a.y - b.y, ul = std::hypot(ux, uy);
        double vx = c.x - b.x, vy = c.y - b.y, vl = std::hypot(vx, vy);
        ux /= ul, uy /= ul, vx /= vl, vy /= vl;
        double inner = std::acos(std::clamp(ux * vx + uy * vy, -1.0, 1.0));
        double cut = r / std::tan(inner / 2);
        out.push_back({b.x + ux * cut, b.y + uy * cut, 0, 0, std::tan((kPi - inner) / 4)});
        out.push_back({b.x + vx * cut, b.y + vy * cut});
    }
    return out;
}

std::vector<P> rectangleCorners(double x1, double y1, double x2, double y2) {
    return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
}

std::vector<P> arcPoints(double cx, double cy, double r, double a0, double a1, int n) {
    std::vector<P> out;
    for (int i = 0; i <= n; ++i) {
        double a = a0 + (a1 - a0) * i / n;
        out.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return out;
}

P Frame::apply(P p) const {
    const double c = std::cos(angle), s = std::sin(angle);
    double x = p.x * c - p.y * s, y = p.x * s + p.y * c;
    if (mirrored) x = -x;
    return {ox + scale * x, oy + scale * y};
}

Frame Frame::then(const Frame& inner) const {
    const P o = apply({inner.ox, inner.oy});
    return {o.x, o.y, scale * inner.scale, mirrored != inner.mirrored,
            inner.mirrored ? inner.angle - angle : angle + inner.angle};
}

// ---- Face ----------------------------------------------------------------------------------

std::vector<LwVertex> Face::placed(const std::vector<LwVertex>& path) const {
    std::vector<LwVertex> out = path;
    for (auto& v : out) {
        P p = frame_.apply({v.x, v.y});
        v.x = p.x, v.y = p.y;
        if (frame_.mirrored) v.bulge = -v.bulge;
    }
    return out;
}

void Face::fill(Colour c, std::vector<std::vector<LwVertex>> paths, bool seedBetween) {
    s_.pen(c.index, c.rgb);
    const auto& outer = paths[0];
    Vec3 seed{outer[0].x, outer[0].y, 0};
    if (seedBetween) {
        // Between the first vertices of the outer path and of the first hole, which the
        // callers start on the same side.
        seed = {(outer[0].x + paths[1][0].x) / 2, (outer[0].y + paths[1][0].y) / 2, 0};
    } else {
        double x = 0, y = 0;
        for (const auto& p : outer) x += p.x, y += p.y;
        seed = {x / outer.size(), y / outer.size(), 0};
    }
    s_.fillArea(paths, seed);
}

void Face::area(Colour c, const std::vector<LwVertex>& outer,
                const std::vector<std::vector<LwVertex>>& holes) {
    std::vector<std::vector<LwVertex>> paths{placed(outer)};
    for (const auto& h : holes) paths.push_back(placed(h));
    fill(c, std::move(paths), !holes.empty());
}

void Face::edge(const std::vector<LwVertex>& outer) {
    s_.pen(kBlack.index, kBlack.rgb);
    s_.outline(placed(outer));
}

void Face::disc(Colour c, double x, double y, double r) {
    area(c, circlePath(x, y, r));
}

void Face::ring(Colour c, double x, double y, double r, double w) {
    area(c, circlePath(x, y, r), {circlePath(x, y, r - w)});
}

void Face::polygon(Colour c, const std::vector<P>& points) {
    area(c, polylinePath(points));
}

void Face::rect(Colour c, double x1, double y1, double x2, double y2) {
    polygon(c, rectangleCorners(x1, y1, x2, y2));
}

void Face::roundRect(Colour c, double x1, double y1, double x2, double y2, double r) {
    area(c, rounded(rectangleCorners(x1, y1, x2, y2), r));
}

void Face::stroke(Colour c, const std::vector<P>& points, double w) {
    for (std::size_t i = 0; i + 1 < points.size(); ++i) bar(c, points[i], points[i + 1], w);
    for (const auto& p : points) disc(c, p.x, p.y, w / 2);
}

void Face::bar(Colour c, P a, P b, double w) {
    double dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
    if (l <= 0) return;
    double nx = -dy / l * w / 2, ny = dx / l * w / 2;
    polygon(
        c,
        {{a.x - nx, a.y - ny}, {b.x - nx, b.y - ny}, {b.x + nx, b.y + ny}, {a.x + nx, a.y + ny}});
}

void Face::arrow(Colour c, std::vector<P> points, double w, double hl, double hw) {
    // The head's base lies hl back along the points, so that a finely sampled curve keeps a
    // clean head.
    const P tip = points.back();
    std::size_t kept = 1;  // points before the head's base
    P base = points.front();
    double left = hl;
    for (std::size_t i = points.size() - 1; i > 0; --i) {
        const P& from = points[i - 1];
        double l = std::hypot(points[i].x - from.x, points[i].y - from.y);
        if (l >= left && l > 0) {
            base = {points[i].x + (from.x - points[i].x) * left / l,
                    points[i].y + (from.y - points[i].y) * left / l};
            kept = i;
            break;
        }
        left -= l;
    }
    double dx = tip.x - base.x, dy = tip.y - base.y, l = std::hypot(dx, dy);
    if (l <= 0) return;
    dx /= l, dy /= l;
    points.resize(kept);
    points.push_back({base.x + dx * w / 2, base.y + dy * w / 2});
    for (std::size_t i = 0; i + 1 < points.size(); ++i) bar(c, points[i], points[i + 1], w);
    for (std::size_t i = 1; i + 1 < points.size(); ++i) disc(c, points[i].x, points[i].y, w / 2);
    polygon(c, {{base.x + dy * hw / 2, base.y - dx * hw / 2},
                tip,
                {base.x - dy * hw / 2, base.y + dx * hw / 2}});
}

void Face::text(Colour c, const std::string& t, double x, double y, double h) {
    s_.pen(c.index, c.rgb);
    P p = frame_.apply({x, y});
    s_.centredText(t, p.x, p.y, h * frame_.scale);
}

void Face::attribute(Colour c, const std::string& tag, const std::string& prompt,
                     const std::string& value, double x, double y, double h) {
    s_.pen(c.index, c.rgb);
    P p = frame_.apply({x, y});
    s_.centredAttribute(tag, prompt, value, p.x, p.y, h * frame_.scale);
}

// ---- standard faces ------------------------------------------------------------------------

// Sizes of the medium group ("średnie") of the regulation's size table for vertical signs:
// warning triangle side 900, prohibition and mandatory disc 800, information signs 600 wide
// and 600 + 150·n high (public sign makers' and guides' pages agree on the table).

std::vector<LwVertex> warningFace(Face& f, bool pointDown) {
    const double s = 900, h = s * kSqrt3 / 2;
    // A corner of 60 degrees rounded with radius r is cut by r: the lower corner of the
    // give-way triangle lies that far below the bottom of the face.
    const double r = 40;
    std::vector<P> corners = pointDown ? std::vector<P>{{0, -r}, {s / 2, h - r}, {-s / 2, h - r}}
                                       : std::vector<P>{{-s / 2, 0}, {s / 2, 0}, {0, h}};
    auto outer = rounded(corners, r);
    auto field = rounded(inset(corners, pointDown ? 100 : 70), 20);
    f.area(kRed, outer, {field});
    f.area(pointDown ? kWhite : kYellow, field);
    return outer;
}

std::vector<LwVertex> prohibitionFace(Face& f, Colour field) {
    auto outer = circlePath(0, kDiscR, kDiscR);
    auto inner = circlePath(0, kDiscR, kDiscR - 80);
    f.area(kRed, outer, {inner});
    f.area(field, inner);
    return outer;
}

void prohibitionBar(Face& f) {
    double d = (kDiscR - 80) * std::cos(kPi / 4);
    f.bar(kRed, {-d, kDiscR + d}, {d, kDiscR - d}, 80);
}

std::vector<LwVertex> endFace(Face& f) {
    auto outer = circlePath(0, kDiscR, kDiscR);
    auto inner = circlePath(0, kDiscR, kDiscR - 12);
    f.area(kGrey, outer, {inner});
    f.area(kWhite, inner);
    return outer;
}

void endBands(Face& f) {
    // Five thin black bands from bottom left to top right, across the whole field.
    for (int i = -2; i <= 2; ++i) {
        double o = i * 40, d = std::sqrt(std::max(0.0, 388.0 * 388.0 - o * o)) * 0.7071;
        double nx = -0.7071 * o, ny = 0.7071 * o;
        f.bar(kBlack, {nx - d, kDiscR + ny - d}, {nx + d, kDiscR + ny + d}, 14);
    }
}

std::vector<LwVertex> mandatoryFace(Face& f) {
    auto outer = circlePath(0, kDiscR, kDiscR);
    auto inner = circlePath(0, kDiscR, kDiscR - 15);
    f.area(kWhite, outer, {inner});
    f.area(kBlue, inner);
    return outer;
}

std::vector<LwVertex> informationFace(Face& f, Colour field) {
    const double w = f.width(), h = f.height();
    auto corners = rectangleCorners(-w / 2, 0, w / 2, h);
    auto outer = rounded(corners, w * 0.05);
    auto inner = rounded(inset(corners, w * 0.017), w * 0.033);
    f.area(field == kWhite ? kBlack : kWhite, outer, {inner});
    f.area(field, inner);
    return outer;
}

void squarePanel(Face& f, double d) {
    inSquare(f,
             [&] { f.area(kWhite, rounded(inset(rectangleCorners(-450, 0, 450, 900), d), 25)); });
}

std::vector<LwVertex> priorityFace(Face& f) {
    // The square's side is the face's width; standing on a corner, its diagonal is across.
    const double r = 20, d = r * (std::sqrt(2.0) - 1), h = f.width() * std::sqrt(2.0) / 2;
    // Its lower corner, rounded, lies on the bottom of the face: the sharp corner is d lower.
    std::vector<P> corners{{0, -d}, {h, h - d}, {0, 2 * h - d}, {-h, h - d}};
    auto outer = rounded(corners, r);
    auto ring = rounded(inset(corners, 14), 15);
    auto field = rounded(inset(corners, 60), 10);
    f.area(kBlack, outer, {ring});
    f.area(kWhite, ring, {field});
    f.area(kYellow, field);
    return outer;
}

std::vector<LwVertex> board(Face& f, Colour c, Colour edge) {
    const double w = f.width(), h = f.height(), m = std::min(w, h);
    auto corners = rectangleCorners(-w / 2, 0, w / 2, h);
    double r = m * 0.08;
    auto outer = rounded(corners, r);
    auto inner = rounded(inset(corners, m * 0.03), r * 0.6);
    f.area(edge, outer, {inner});
    f.area(c, inner);
    return outer;
}

}  // namespace wendu::data
