// Hatches: their boundary loops filled even-odd (holes stay open), pattern lines clipped to
// them.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "host/geometry/entity_outline.h"
#include "host/render/render_scene.h"

namespace wendu::host::render {

namespace {

constexpr double kPi = 3.14159265358979323846;

void appendEdgeArc(std::vector<Pt>& out, const HatchEdge& e, bool elliptic) {
    double s = e.s, t = e.e;
    double sweep = std::fmod(t - s, 360.0);
    if (sweep <= 0) sweep += 360;
    if (!e.ccw) s = -s, sweep = -sweep;
    double a0 = s * kPi / 180, da = sweep * kPi / 180;
    int steps = std::clamp(static_cast<int>(std::fabs(da) / (2 * kPi) * 128) + 2, 2, 512);
    double mx = e.bx, my = e.by, ratio = e.r;
    for (int i = 0; i <= steps; ++i) {
        double a = a0 + da * i / steps;
        if (!elliptic) {
            out.push_back({e.ax + e.r * std::cos(a), e.ay + e.r * std::sin(a)});
        } else {
            // elliptic edges give angles of the point's parameter
            out.push_back({e.ax + mx * std::cos(a) - my * ratio * std::sin(a),
                           e.ay + my * std::cos(a) + mx * ratio * std::sin(a)});
        }
    }
}

// A spline edge: its control polygon (fit points if it has no control points).
void appendSplineEdge(std::vector<Pt>& out, const HatchEdge& e) {
    std::vector<Pt> control, fit;
    for (std::size_t i = 0; i + 1 < e.splineTags.size(); ++i) {
        const Tag& t = e.splineTags[i];
        const Tag& n = e.splineTags[i + 1];
        if ((t.code == 10 && n.code == 20) || (t.code == 11 && n.code == 21)) {
            Pt p{std::strtod(t.value.c_str(), nullptr), std::strtod(n.value.c_str(), nullptr)};
            (t.code == 10 ? control : fit).push_back(p);
        }
    }
    const auto& pts = control.empty() ? fit : control;
    out.insert(out.end(), pts.begin(), pts.end());
}

}  // namespace

void Painter::drawHatch(const Hatch& h, const Inherited& in, const Pen& pen) {
    std::vector<std::vector<Pt>> rings;
    for (const HatchPath& path : h.paths) {
        std::vector<Pt> ring;
        if (path.isPolyline()) {
            std::size_t n = path.vertices.size();
            for (std::size_t i = 0; i < n; ++i) {
                const auto& v = path.vertices[i];
                if (i + 1 < n || path.closed)
                    appendBulge(ring, {v.x, v.y},
                                {path.vertices[(i + 1) % n].x, path.vertices[(i + 1) % n].y},
                                path.hasBulge ? v.bulge : 0, false, pxPerUnit(in));
                else
                    ring.push_back({v.x, v.y});
            }
        } else {
            for (const HatchEdge& e : path.edges) {
                if (e.type == 1) {
                    ring.push_back({e.ax, e.ay});
                    ring.push_back({e.bx, e.by});
                } else if (e.type == 2) {
                    appendEdgeArc(ring, e, false);
                } else if (e.type == 3) {
                    appendEdgeArc(ring, e, true);
                } else if (e.type == 4) {
                    appendSplineEdge(ring, e);
                }
            }
        }
        for (Pt& p : ring) p = flat(ocsToWcs({p.x, p.y, h.elevation}, h.normal));
        if (ring.size() >= 3) rings.push_back(std::move(ring));
    }
    if (rings.empty()) return;
    if (h.solid || measuring_ || h.patternLines.empty()) {
        if (h.solid || measuring_)
            fill(rings, in, pen);
        else
            for (const auto& r : rings) stroke(r, true, in, pen);
        return;
    }
    // pattern lines, clipped to the boundary
    Affine toDevice = view_ * in.m;
    double scale = std::sqrt(std::fabs(toDevice.det()));
    flush();
    cairo_save(cr_);
    cairo_new_path(cr_);
    Pt lo{1e300, 1e300}, hi{-1e300, -1e300};
    for (const auto& ring : rings) {
        bool first = true;
        for (Pt p : ring) {
            Pt d = toDevice.apply(p);
            if (!std::isfinite(d.x) || !std::isfinite(d.y)) continue;
            if (first)
                cairo_move_to(cr_, d.x, d.y), first = false;
            else
                cairo_line_to(cr_, d.x, d.y);
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        cairo_close_path(cr_);
    }
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr_);
    double diag = std::hypot(hi.x - lo.x, hi.y - lo.y);
    Pt mid{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2};
    int budget = 20000;
    for (const HatchPatternLine& pl : h.patternLines) {
        double a = pl.angle * kPi / 180;
        Pt dir{std::cos(a), std::sin(a)};
        // the offset's component across the lines gives the spacing
        double across = -pl.offsetX * dir.y + pl.offsetY * dir.x;
        double along = pl.offsetX * dir.x + pl.offsetY * dir.y;
        if (std::fabs(across) * scale < 0.5 || !std::isfinite(across)) continue;
        // the family member through the boundary's middle
        double baseAcross = -(mid.x - pl.baseX) * dir.y + (mid.y - pl.baseY) * dir.x;
        long k0 = static_cast<long>(std::floor(baseAcross / across));
        long span = static_cast<long>(std::ceil(diag / std::fabs(across))) + 1;
        Pen linePen = pen;
        linePen.dashes = pl.dashes;
        for (long k = k0 - span; k <= k0 + span && budget > 0; ++k, --budget) {
            Pt origin{pl.baseX + k * pl.offsetX, pl.baseY + k * pl.offsetY};
            // start the line well before the boundary, on a whole pattern repeat
            double t = (mid.x - origin.x) * dir.x + (mid.y - origin.y) * dir.y - diag;
            double period = 0;
            for (double d : pl.dashes) period += std::fabs(d);
            if (period > 0) t = std::floor(t / period) * period;
            (void)along;
            Pt p0{origin.x + dir.x * t, origin.y + dir.y * t};
            Pt p1{p0.x + dir.x * (2 * diag + period), p0.y + dir.y * (2 * diag + period)};
            stroke({p0, p1}, false, in, linePen);
        }
    }
    flush();
    cairo_restore(cr_);
}

}  // namespace wendu::host::render
