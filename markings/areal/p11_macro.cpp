// P-11 cycle crossing: two rows of squares across the carriageway between two picked edge
// points, the outer edges of the rows the crossing's width apart, whole squares only and
// centred between the edges.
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

constexpr char kTitle[] = "P-11 Cycle crossing";
constexpr char kWidthText[] = "\nWidth of the cycle crossing";
constexpr char kTooNarrowText[] =
    "\nThe carriageway is narrower than one square: nothing is drawn.";

}  // namespace

void P11Macro() {
    using namespace areal;
    const auto state = AskMarkingState(kTitle);
    if (!state) return;
    const DrawingSettings settings = ReadDrawingSettings();
    const auto picks = AskCrossingPicks();
    if (!picks) return;
    const auto width = AskLength(kWidthText, kCycleCrossingWidth, kCycleCrossingWidthLeast,
                                 kCycleCrossingWidthMost);
    if (!width) return;

    PaintedMarking marking;
    marking.symbol = "P-11";
    marking.rotation = picks->direction;
    marking.sizeText = MetresText(*width) + " x " + MetresText(picks->edges.span());
    const double shift = *width / 2 - kSquareSide / 2;
    for (double sign : {-1.0, 1.0}) {
        const auto row = CrossingRow(picks->axis, picks->edges, kSquareSide, kSquareGap,
                                     kSquareSide, sign * shift);
        marking.outlines.insert(marking.outlines.end(), row.begin(), row.end());
    }
    if (marking.outlines.empty()) {
        PromptText(kTooNarrowText);
        return;
    }
    DrawPaintedMarking(marking, *state, settings);
    RegenDrawing();
}

}  // namespace wendu
