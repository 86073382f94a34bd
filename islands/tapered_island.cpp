#include "islands/tapered_island.h"

#include <cmath>

#include "geometry/toolkit.h"
#include "islands/wyspa.h"

namespace wendu {

namespace {

Point plus(const Point& p, const Vector& v) {
    return {p.x + v.x, p.y + v.y, p.z + v.z};
}

}  // namespace

IslandDrawing TaperedIsland(const Wyspa& w) {
    IslandConstruction k(w);
    if (!k.start()) return k.finish({});
    const AxisFrame& f = k.frame();
    const Point E = f.E, D = f.D;
    const double theta = k.theta();

    // Key points: base corners, the tip where the sides meet the axis, the end point on the
    // axis and the ends of the nose on the sides.
    const Point Bl = pointTowards(E, plus(E, f.n), w.S / 2);
    const Point Br = pointTowards(E, plus(E, f.n), -w.S / 2);
    const Point T = pointTowards(E, D, (w.S / 2) / std::tan(theta));
    const Point M = pointTowards(E, D, w.L);
    const EdgeLine base = k.line(Bl, Br, "the island's base");
    const EdgeLine left = k.line(Bl, T, "the island's left side");
    const EdgeLine right = k.line(Br, T, "the island's right side");
    const Point Nl = perpendicularFoot(M, Bl, T);
    const Point Nr = perpendicularFoot(M, Br, T);

    // Base corners rounded with R1.
    const EdgeLine baseIn = k.offset(base, T, w.R1, "the island's base");
    const EdgeLine leftIn = k.offset(left, Br, w.R1, "the island's left side");
    const EdgeLine rightIn = k.offset(right, Bl, w.R1, "the island's right side");
    const Point Kl = k.crossing(baseIn, leftIn, "the left base corner");
    const Point Kr = k.crossing(baseIn, rightIn, "the right base corner");
    const Point Gl0 = perpendicularFoot(Kl, Bl, Br);
    const Point Gl1 = perpendicularFoot(Kl, Bl, T);
    const Point Gr0 = perpendicularFoot(Kr, Bl, Br);
    const Point Gr1 = perpendicularFoot(Kr, Br, T);
    // The outline is symmetric about the axis: the right corner turns by the same bulge.
    const double beta = ClockwiseArc(Gl0, Gl1, Kl);
    const double nu = ClockwiseArc(Nl, Nr, M);

    std::vector<Outline> outlines;
    // The island, clockwise: along the left side to the nose, around it, back along the
    // right side and across the base. L1 is compared with 0 exactly.
    if (w.L1 == 0) {
        outlines.push_back({{{Gl0, beta}, {Gl1}, {Nl, nu}, {Nr}, {Gr1, beta}, {Gr0}}, true});
    } else {
        const double c = std::abs(std::cos(theta));
        const Point Al = pointTowards(Bl, T, (w.L - (w.L2 + w.L1)) / c);
        const Point Ar = pointTowards(Br, T, (w.L - (w.L2 + w.L1)) / c);
        const Point Ql = pointTowards(Bl, T, (w.L - w.L1) / c);
        const Point Qr = pointTowards(Br, T, (w.L - w.L1) / c);
        // The part at the roundabout must reach beyond its corner arcs.
        k.forward(Gl1, Al, vectorFromTo(Bl, T), kShortIsland);
        outlines.push_back({{{Gl0, beta}, {Gl1}, {Al}, {Ar}, {Gr1, beta}, {Gr0}}, true});
        outlines.push_back({{{Ql}, {Nl, nu}, {Nr}, {Qr}}, true});
    }

    // The triangle.
    outlines.push_back({{{Bl}, {T}, {Br}}, true});

    // The inlet road edge: the approach road edge, the lane edge Sw outside the island's left
    // side, the bend between them with Rw1 and the rounding onto the roundabout with Rw. It
    // runs from the approach road toward the roundabout and turns clockwise in both arcs.
    {
        const EdgeLine Yl = k.offset(k.line(E, D, "the axis"), Bl, w.Sd / 2, "the inlet road edge");
        const EdgeLine Wl = k.offset(left, E, -w.Sw, "the inlet lane edge");
        const Point Xl = k.crossing(k.offset(Yl, E, -w.Rw1, "the inlet bend"),
                                    k.offset(Wl, E, -w.Rw1, "the inlet bend"), "the inlet bend");
        const Point Yt = perpendicularFoot(Xl, Yl.a, Yl.b);
        const Point Wt = perpendicularFoot(Xl, Wl.a, Wl.b);
        const Rounding r = k.rounding(Wl, w.Rw, kInletMissed);
        // From the bend toward the roundabout: the rounding starts where the bend ends or
        // nearer to the roundabout.
        k.forward(Wt, r.onLane, vectorFromTo(T, Bl), kTaperedInletBack);
        outlines.push_back({{{Yt, ClockwiseArc(Yt, Wt, Xl)},
                             {Wt},
                             {r.onLane, ClockwiseArc(r.onLane, r.onEdge, r.centre)},
                             {r.onEdge}},
                            false});
    }

    // The outlet road edge, the mirror image with Su, Ru1 and Ru: the same arcs as clockwise
    // ones taken backwards, so both turn counter-clockwise.
    {
        const EdgeLine Yr =
            k.offset(k.line(E, D, "the axis"), Br, w.Sd / 2, "the outlet road edge");
        const EdgeLine Wr = k.offset(right, E, -w.Su, "the outlet lane edge");
        const Point Xr = k.crossing(k.offset(Yr, E, -w.Ru1, "the outlet bend"),
                                    k.offset(Wr, E, -w.Ru1, "the outlet bend"), "the outlet bend");
        const Point Zt = perpendicularFoot(Xr, Yr.a, Yr.b);
        const Point Vt = perpendicularFoot(Xr, Wr.a, Wr.b);
        const Rounding r = k.rounding(Wr, w.Ru, kOutletMissed);
        k.forward(Vt, r.onLane, vectorFromTo(T, Br), kTaperedOutletBack);
        outlines.push_back({{{Zt, -ClockwiseArc(Vt, Zt, Xr)},
                             {Vt},
                             {r.onLane, -ClockwiseArc(r.onEdge, r.onLane, r.centre)},
                             {r.onEdge}},
                            false});
    }
    return k.finish(std::move(outlines));
}

}  // namespace wendu
