// P-10 pedestrian crossing: stripes along the road axis across the carriageway between two
// picked edge points, whole stripes only and centred between the edges. Asked for: the state,
// the axis and the two edge points, the crossing's width and the gap, and whether a P-11 cycle
// crossing joins it on one side (its outer row of squares then bounds the pair).
#include <cmath>

#include "core/input.h"
#include "drawing/drawing_services.h"
#include "markings/areal/areal_macros.h"
#include "markings/areal/areal_prompts.h"
#include "markings/areal/crossing_picks.h"
#include "markings/areal/dimensions.h"
#include "markings/areal/marking_state_dialog.h"
#include "markings/areal/painted_marking.h"

namespace wendu {

namespace {

constexpr char kTitle[] = "P-10 Pedestrian crossing";
constexpr char kWidthText[] = "\nWidth of the crossing";
constexpr char kGapText[] = "\nGap between the stripes";
constexpr char kCycleText[] = "\nCycle crossing beside it? ";
constexpr char kCycleWidthText[] = "\nWidth of the cycle crossing";
constexpr char kCycleSideText[] = "\nPick a point on the side of the cycle crossing:";
constexpr char kTooNarrowText[] =
    "\nThe carriageway is narrower than one stripe: nothing is drawn.";

}  // namespace

void P10Macro() {
    using namespace areal;
    const auto state = AskMarkingState(kTitle);
    if (!state) return;
    const DrawingSettings settings = ReadDrawingSettings();
    const auto picks = AskCrossingPicks();
    if (!picks) return;
    const auto width =
        AskLength(kWidthText, kCrossingWidth, kCrossingWidthLeast, kCrossingWidthMost);
    if (!width) return;
    const auto gap = AskLength(kGapText, kStripeGap, kStripeGap, kStripeGapMost);
    if (!gap) return;
    const auto cycle = AskKeyword(kCycleText, "No Yes", "No");
    if (!cycle) return;

    PaintedMarking marking;
    marking.symbol = "P-10";
    marking.rotation = picks->direction;
    marking.sizeText = MetresText(*width) + " x " + MetresText(picks->edges.span());
    marking.outlines = CrossingRow(picks->axis, picks->edges, kStripeWidth, *gap, *width, 0);
    if (marking.outlines.empty()) {
        PromptText(kTooNarrowText);
        return;
    }
    if (*cycle == "Yes") {
        const auto cycleWidth = AskLength(kCycleWidthText, kCycleCrossingWidth,
                                          kCycleCrossingWidthLeast, kCycleCrossingWidthMost);
        if (!cycleWidth) return;
        const auto sidePoint = AskPoint(kCycleSideText);
        if (!sidePoint) return;
        const auto side = picks->axis.stationOf(*sidePoint);
        if (!side) return;
        const double sign = side->station >= picks->edges.middleStation() ? 1.0 : -1.0;
        // The squares' outer edge lies the cycle crossing's width beyond the stripes' end.
        const double shift = sign * (*width / 2 + *cycleWidth - kSquareSide / 2);
        const auto squares =
            CrossingRow(picks->axis, picks->edges, kSquareSide, kSquareGap, kSquareSide, shift);
        marking.outlines.insert(marking.outlines.end(), squares.begin(), squares.end());
        marking.symbol = "P-10+P-11";
        marking.sizeText = MetresText(*width) + "+" + MetresText(*cycleWidth) + " x " +
                           MetresText(picks->edges.span());
    }
    DrawPaintedMarking(marking, *state, settings);
    RegenDrawing();
}

}  // namespace wendu
