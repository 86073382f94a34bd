// P-18 parking bays along a kerb: perpendicular, at a typed angle or parallel to it, a number
// of bays from a picked first point on the side of a picked point. The dividing lines are
// painted: one at each end and one between each two bays, each reaching from the kerb to the
// bays' depth with its ends along the kerb.
#include <cmath>
#include <cstdio>
#include <numbers>

#include "drawing/drawing_services.h"
#include "markings/areal/areal_macros.h"
#include "markings/areal/areal_prompts.h"
#include "markings/areal/dimensions.h"
#include "markings/areal/marking_state_dialog.h"
#include "markings/areal/painted_marking.h"

namespace wendu {

namespace {

constexpr char kArrangementText[] = "\nBays ";
constexpr char kAngleText[] = "\nAngle of the bays to the kerb (degrees)";
constexpr char kWidthText[] = "\nWidth of a bay";
constexpr char kLengthText[] = "\nLength of a bay";
constexpr char kKerbText[] = "\nSelect the kerb line:";
constexpr char kFirstText[] = "\nPick the start of the first bay on the kerb:";
constexpr char kCountText[] = "\nNumber of bays";
constexpr char kSideText[] = "\nPick a point on the side of the bays:";

}  // namespace

void P18Macro() {
    using namespace areal;
    const auto state = AskMarkingState("P-18 Parking bays");
    if (!state) return;
    const DrawingSettings settings = ReadDrawingSettings();
    const auto arrangement =
        AskKeyword(kArrangementText, "Perpendicular Angled Parallel", "Perpendicular");
    if (!arrangement) return;
    const bool parallel = *arrangement == "Parallel";
    double angle = 90;
    if (*arrangement == "Angled") {
        const auto typed = AskLength(kAngleText, kBayAngle, 30, 90);
        if (!typed) return;
        angle = *typed;
    }
    const auto width = AskLength(kWidthText, parallel ? kParallelBayWidth : kBayWidth, 1.5, 10);
    if (!width) return;
    const auto length = AskLength(kLengthText, parallel ? kParallelBayLength : kBayLength, 2, 30);
    if (!length) return;
    const auto kerb = AskRoadLine(kKerbText);
    if (!kerb) return;
    const auto firstPoint = AskPoint(kFirstText);
    if (!firstPoint) return;
    const auto count = AskCount(kCountText, 5, 1, 500);
    if (!count) return;
    const auto sidePoint = AskPoint(kSideText);
    if (!sidePoint) return;
    const auto first = kerb->stationOf(*firstPoint), side = kerb->stationOf(*sidePoint);
    if (!first || !side) return;

    const double a = angle * std::numbers::pi / 180, sine = std::sin(a);
    // Along the kerb: a bay's share of it and a line's; across: the bays' depth. Parallel bays
    // lie with their length along the kerb and their width across it.
    const double pitch = parallel ? *length : *width / sine;
    const double depth = parallel ? *width : *length * sine;
    const double lean = parallel ? 0 : *length * std::cos(a);  // the far end's shift along
    const double half = kBayLineWidth / (parallel ? 2 : 2 * sine);
    const double sign = side->offset >= 0 ? 1.0 : -1.0;

    PaintedMarking marking;
    marking.symbol = "P-18";
    char size[128];
    std::snprintf(size, sizeof size, "%d x %.2f x %.2f", *count, *width, *length);
    marking.sizeText = size;
    if (*arrangement == "Angled") marking.sizeText += " / " + MetresText(angle);
    for (int i = 0; i <= *count; ++i) {
        const double s = first->station + i * pitch;
        std::vector<Point2> corners;
        const double ends[4][2] = {
            {s - half, 0}, {s + half, 0}, {s + half + lean, depth}, {s - half + lean, depth}};
        for (const auto& end : ends) {
            const auto p = kerb->placeAt(end[0], sign * end[1]);
            if (!p) return;
            corners.push_back(*p);
        }
        marking.outlines.push_back(Oriented(PolygonOutline(corners), true));
    }
    const auto direction = kerb->directionAt(first->station);
    marking.rotation = direction ? std::atan2(direction->y, direction->x) : 0;
    DrawPaintedMarking(marking, *state, settings);
    RegenDrawing();
}

}  // namespace wendu
