// P-20 reserved stopping place ("envelope"): the frame of a picked bay with its two
// diagonals. Painted is the bay's rectangle less the four bare triangles between the frame
// and the diagonals, so the area is exact and nothing is counted twice where lines cross.
#include <cmath>

#include "core/input.h"
#include "drawing/drawing_services.h"
#include "markings/areal/areal_macros.h"
#include "markings/areal/areal_prompts.h"
#include "markings/areal/dimensions.h"
#include "markings/areal/marking_state_dialog.h"
#include "markings/areal/painted_marking.h"
#include "markings/areal/polygon_clip.h"

namespace wendu {

namespace {

constexpr char kFirstText[] = "\nPick the first corner of the bay on the kerb:";
constexpr char kSecondText[] = "\nPick the next corner along the kerb:";
constexpr char kDepthText[] = "\nPick a point on the far side of the bay:";
constexpr char kTooSmallText[] = "\nThe bay is too small for the envelope: nothing is drawn.";

}  // namespace

void P20Macro() {
    using namespace areal;
    const auto state = AskMarkingState("P-20 Envelope");
    if (!state) return;
    const DrawingSettings settings = ReadDrawingSettings();
    const auto p1 = AskPoint(kFirstText);
    if (!p1) return;
    const auto p2 = AskPoint(kSecondText, &*p1);
    if (!p2) return;
    const auto p3 = AskPoint(kDepthText, &*p2);
    if (!p3) return;
    const double length = std::hypot(p2->x - p1->x, p2->y - p1->y);
    if (!(length > 0)) return;
    const Point2 u{(p2->x - p1->x) / length, (p2->y - p1->y) / length};
    const double across = -(p3->x - p1->x) * u.y + (p3->y - p1->y) * u.x;
    const double depth = std::fabs(across);
    const double t = kEnvelopeLineWidth;
    if (length < 4 * t || depth < 4 * t) {
        PromptText(kTooSmallText);
        return;
    }
    // The bay in its own frame: x along the kerb, y across it towards the far side.
    const double side = across > 0 ? 1.0 : -1.0;
    auto world = [&](const Point2& q) {
        return Point2{p1->x + u.x * q.x - u.y * q.y * side, p1->y + u.y * q.x + u.x * q.y * side};
    };
    const std::vector<Point2> inner{
        {t, t}, {length - t, t}, {length - t, depth - t}, {t, depth - t}};
    // The diagonals' middle lines through the corners, and their unit normals.
    const double diagonal = std::hypot(length, depth);
    const Point2 n1{-depth / diagonal, length / diagonal};  // of (0,0) -> (L,D)
    const Point2 n2{depth / diagonal, length / diagonal};   // of (0,D) -> (L,0)
    const Point2 centre{length / 2, depth / 2};
    std::vector<PaintOutline> outlines{
        Oriented(PolygonOutline({world({0, 0}), world({length, 0}), world({length, depth}),
                                 world({0, depth})}),
                 true)};
    // Each bare triangle lies on one side of each diagonal, half a line width from it.
    constexpr double kSides[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (const auto& sides : kSides) {
        const double s1 = sides[0], s2 = sides[1];
        auto hole =
            ClipByHalfPlane(inner, {centre.x + s1 * n1.x * t / 2, centre.y + s1 * n1.y * t / 2},
                            {s1 * n1.x, s1 * n1.y});
        hole = ClipByHalfPlane(hole, {centre.x + s2 * n2.x * t / 2, centre.y + s2 * n2.y * t / 2},
                               {s2 * n2.x, s2 * n2.y});
        if (hole.size() < 3 || PolygonArea(hole) < 1e-9) continue;
        std::vector<Point2> placed;
        for (const Point2& q : hole) placed.push_back(world(q));
        outlines.push_back(Oriented(PolygonOutline(placed), false));
    }
    PaintedMarking marking;
    marking.symbol = "P-20";
    marking.sizeText = MetresText(length) + " x " + MetresText(depth);
    marking.outlines = outlines;
    marking.rotation = std::atan2(u.y, u.x);
    DrawPaintedMarking(marking, *state, settings);
    RegenDrawing();
}

}  // namespace wendu
