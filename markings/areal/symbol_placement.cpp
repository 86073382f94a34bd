#include "markings/areal/symbol_placement.h"

#include <cmath>

#include "drawing/drawing_services.h"
#include "markings/areal/areal_prompts.h"

namespace wendu {

namespace {

constexpr char kCentreText[] = "\nPick the centre of the marking:";

}  // namespace

std::optional<RoadFrame> AskSymbolPlacement() {
    const auto direction = AskTravelDirection();
    if (!direction) return std::nullopt;
    const auto centre = AskPoint(kCentreText);
    if (!centre) return std::nullopt;
    return FrameAt({centre->x, centre->y}, *direction);
}

void DrawSymbol(const std::string& symbol, const std::string& sizeText,
                const std::vector<PaintOutline>& local, const RoadFrame& frame,
                const MarkingState& state, const DrawingSettings& settings) {
    PaintedMarking marking;
    marking.symbol = symbol;
    marking.sizeText = sizeText;
    marking.rotation = std::atan2(frame.along.y, frame.along.x);
    for (const PaintOutline& o : local) marking.outlines.push_back(Placed(o, frame));
    DrawPaintedMarking(marking, state, settings);
    RegenDrawing();
}

}  // namespace wendu
