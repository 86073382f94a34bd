#include "islands/parallel_island.h"

#include <cmath>

#include "geometry/toolkit.h"
#include "islands/wyspa.h"

namespace wendu {

namespace {

// p + a·u + b·v
Point along(const Point& p, double a, const Vector& u, double b = 0, const Vector& v = {}) {
    return {p.x + a * u.x + b * v.x, p.y + a * u.y + b * v.y, p.z + a * u.z + b * v.z};
}

}  // namespace

IslandDrawing ParallelIsland(const Wyspa& w) {
    IslandConstruction k(w);
    if (!k.start()) return k.finish({});
    const AxisFrame& f = k.frame();
    const Point E = f.E, D = f.D;
    const Vector u = f.u, n = f.n;
    const double r1 = w.R1;

    // Key points: the end point on the axis, the tip where the taper lines meet the axis, the
    // island's corners at the roundabout edge (Bl, Br) and at its end (El, Er).
    const Point M = pointTowards(E, D, w.L);
    const Point T = pointTowards(E, D, (w.S / 2) / std::tan(k.theta()) + w.L);
    const Point Bl = along(E, w.S / 2, n), Br = along(E, -w.S / 2, n);
    const Point El = along(M, w.S / 2, n), Er = along(M, -w.S / 2, n);

    // The corner arcs, each a quarter turn clockwise along the outline.
    const Point bl0 = along(Bl, -r1, n), bl1 = along(Bl, r1, u);
    const double beta1 = ClockwiseArc(bl0, bl1, along(Bl, r1, u, -r1, n));
    const Point el0 = along(El, -r1, u), el1 = along(El, -r1, n);
    const double beta2 = ClockwiseArc(el0, el1, along(El, -r1, u, -r1, n));
    const Point er0 = along(Er, r1, n), er1 = along(Er, -r1, u);
    const double beta3 = ClockwiseArc(er0, er1, along(Er, -r1, u, r1, n));
    const Point br0 = along(Br, r1, u), br1 = along(Br, r1, n);
    const double beta4 = ClockwiseArc(br0, br1, along(Br, r1, u, r1, n));

    // Edge lines: the lane edges along the island, the tapered lane edges and the approach
    // road edges.
    const EdgeLine Wl =
        k.offset(k.line(Bl, El, "the island's left side"), E, -w.Sw, "the inlet lane edge");
    const EdgeLine Wr =
        k.offset(k.line(Br, Er, "the island's right side"), E, -w.Su, "the outlet lane edge");
    const EdgeLine Vl =
        k.offset(k.line(El, T, "the left taper line"), E, -w.Sw, "the tapered inlet lane edge");
    const EdgeLine Vr =
        k.offset(k.line(Er, T, "the right taper line"), E, -w.Su, "the tapered outlet lane edge");
    const EdgeLine axis = k.line(E, D, "the axis");
    const EdgeLine Yl = k.offset(axis, Bl, w.Sd / 2, "the inlet road edge");
    const EdgeLine Yr = k.offset(axis, Br, w.Sd / 2, "the outlet road edge");
    // Cut by a crossing, the part at the roundabout must reach beyond its corner arcs.
    if (w.L1 != 0) k.forward(bl1, pointTowards(Bl, El, w.L - (w.L2 + w.L1)), u, kShortIsland);

    std::vector<Outline> outlines;
    // The taper lines: from the right side of the island's end, where its corner arc begins,
    // to the tip and back to the same place on the left side.
    outlines.push_back({{{er1}, {T}, {el0}}, false});

    // The inlet road edge, outward from the roundabout: a counter-clockwise rounding onto the
    // lane edge, a clockwise bend onto the tapered stretch, a counter-clockwise bend onto the
    // approach road edge.
    {
        const Rounding r = k.rounding(Wl, w.Rw, kInletMissed);
        const Bend b1 = k.bend(Wl, Vl, w.Rw1, E, "the first inlet bend");
        const Bend b2 = k.bend(Vl, Yl, w.Rw1, r.centre, "the second inlet bend");
        // Outward from the roundabout: rounding, first bend and second bend follow each other.
        k.forward(r.onLane, b1.onFirst, u, kParallelInletRoundingBack);
        k.forward(b1.onSecond, b2.onFirst, vectorFromTo(El, T), kParallelInletBendsBack);
        outlines.push_back({{{r.onEdge, -ClockwiseArc(r.onLane, r.onEdge, r.centre)},
                             {r.onLane},
                             {b1.onFirst, ClockwiseArc(b1.onFirst, b1.onSecond, b1.centre)},
                             {b1.onSecond},
                             {b2.onFirst, -ClockwiseArc(b2.onSecond, b2.onFirst, b2.centre)},
                             {b2.onSecond}},
                            false});
    }

    // The outlet road edge, the mirror image with Su, Ru and Ru1: clockwise,
    // counter-clockwise, clockwise.
    {
        const Rounding r = k.rounding(Wr, w.Ru, kOutletMissed);
        const Bend b3 = k.bend(Wr, Vr, w.Ru1, E, "the first outlet bend");
        const Bend b4 = k.bend(Vr, Yr, w.Ru1, r.centre, "the second outlet bend");
        k.forward(r.onLane, b3.onFirst, u, kParallelOutletRoundingBack);
        k.forward(b3.onSecond, b4.onFirst, vectorFromTo(Er, T), kParallelOutletBendsBack);
        outlines.push_back({{{r.onEdge, ClockwiseArc(r.onEdge, r.onLane, r.centre)},
                             {r.onLane},
                             {b3.onFirst, -ClockwiseArc(b3.onSecond, b3.onFirst, b3.centre)},
                             {b3.onSecond},
                             {b4.onFirst, ClockwiseArc(b4.onFirst, b4.onSecond, b4.centre)},
                             {b4.onSecond}},
                            false});
    }

    // The island, clockwise. L1 is compared with 0 exactly.
    if (w.L1 == 0) {
        outlines.push_back(
            {{{bl0, beta1}, {bl1}, {el0, beta2}, {el1}, {er0, beta3}, {er1}, {br0, beta4}, {br1}},
             true});
    } else {
        const Point Al = pointTowards(Bl, El, w.L - (w.L2 + w.L1));
        const Point Ar = pointTowards(Br, Er, w.L - (w.L2 + w.L1));
        const Point Ql = pointTowards(Bl, El, w.L - w.L1);
        const Point Qr = pointTowards(Br, Er, w.L - w.L1);
        outlines.push_back({{{bl0, beta1}, {bl1}, {Al}, {Ar}, {br0, beta4}, {br1}}, true});
        outlines.push_back({{{Ql}, {el0, beta2}, {el1}, {er0, beta3}, {er1}, {Qr}}, true});
    }
    return k.finish(std::move(outlines));
}

}  // namespace wendu
