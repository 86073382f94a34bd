// "P21": an area closed to traffic, hatched with parallel stripes slanting to the direction of
// travel, inside a picked closed polyline or a boundary of picked lines. Whole stripes across
// the area are centred in it; each stripe is the area cut by the stripe's two edges.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/input.h"
#include "drawing/drawing_services.h"
#include "markings/areal/areal_macros.h"
#include "markings/areal/areal_prompts.h"
#include "markings/areal/closed_area_boundary.h"
#include "markings/areal/dimensions.h"
#include "markings/areal/element_row.h"
#include "markings/areal/marking_state_dialog.h"
#include "markings/areal/painted_marking.h"
#include "markings/areal/polygon_clip.h"

namespace wendu {

namespace {

constexpr char kBoundaryText[] = "\nBoundary ";
constexpr char kPolylineText[] = "\nSelect the closed polyline of the area:";
constexpr char kLinesText[] = "\nSelect the lines around the area:";
constexpr char kNotClosedText[] = "\nThe boundary is not closed: nothing is drawn.";
constexpr char kAngleText[] = "\nAngle of the stripes to the direction of travel (degrees)";
constexpr char kWidthText[] = "\nWidth of the stripes";
constexpr char kGapText[] = "\nGap between the stripes";
constexpr double kJoinTolerance = 1e-4;  // line ends this close meet

std::optional<std::vector<Point2>> askBoundary() {
    const auto kind = AskKeyword(kBoundaryText, "Polyline Lines", "Polyline");
    if (!kind) return std::nullopt;
    std::optional<std::vector<Point2>> boundary;
    if (*kind == "Polyline") {
        PromptText(kPolylineText);
        const ObjectId picked = PickEntity();
        if (!picked) return std::nullopt;
        boundary = PolylineBoundary(picked);
    } else {
        PromptText(kLinesText);
        std::vector<ObjectId> ids;
        if (SelectByType("LINE", ids) != kNormal) return std::nullopt;
        std::vector<std::pair<Point2, Point2>> segments;
        for (ObjectId id : ids)
            if (auto line = currentHost().open<Line>(id, OpenMode::Read))
                segments.push_back({{line->start.x, line->start.y}, {line->end.x, line->end.y}});
        boundary = ChainSegments(segments, kJoinTolerance);
    }
    if (!boundary || boundary->size() < 3 || PolygonArea(*boundary) < 1e-9) {
        PromptText(kNotClosedText);
        return std::nullopt;
    }
    return boundary;
}

}  // namespace

void P21Command() {
    using namespace areal;
    const auto state = AskMarkingState("P-21 Area closed to traffic");
    if (!state) return;
    const DrawingSettings settings = ReadDrawingSettings();
    const auto boundary = askBoundary();
    if (!boundary) return;
    const auto travel = AskTravelDirection();
    if (!travel) return;
    const auto angle = AskLength(kAngleText, kClosedStripeAngle, 10, 90);
    if (!angle) return;
    const auto width = AskLength(kWidthText, kClosedStripeWidth, 0.1, 5);
    if (!width) return;
    const auto gap = AskLength(kGapText, kClosedStripeGap, 0.1, 20);
    if (!gap) return;

    // v: across the stripes.
    const double direction = *travel + *angle * std::numbers::pi / 180;
    const Point2 across{-std::sin(direction), std::cos(direction)};
    double low = 1e300, high = -1e300;
    for (const Point2& p : *boundary) {
        const double v = p.x * across.x + p.y * across.y;
        low = std::min(low, v), high = std::max(high, v);
    }
    PaintedMarking marking;
    marking.symbol = "P-21";
    marking.sizeText = MetresText(*width) + " / " + MetresText(*gap);
    marking.rotation = *travel;
    for (const Element& e : CentredRow(high - low, *width, *gap)) {
        const double from = low + e.from, to = low + e.to;
        auto stripe = ClipByHalfPlane(*boundary, {across.x * from, across.y * from}, across);
        stripe = ClipByHalfPlane(stripe, {across.x * to, across.y * to}, {-across.x, -across.y});
        if (stripe.size() < 3 || PolygonArea(stripe) < 1e-6) continue;
        marking.outlines.push_back(Oriented(PolygonOutline(stripe), true));
    }
    DrawPaintedMarking(marking, *state, settings);
    RegenDrawing();
}

}  // namespace wendu
