// Where a symbol is painted in the lane: the direction of travel from two points along the
// road and the symbol's centre. The symbols (triangle, texts, pictograms) are designed in the
// road frame and placed with it.
#pragma once

#include <optional>
#include <string>

#include "markings/areal/painted_marking.h"

namespace wendu {

// The direction of travel and the centre; none when a pick fails.
std::optional<RoadFrame> AskSymbolPlacement();

// Places the symbol's outlines and draws it with its description (rotated to the direction of
// travel); a message and nothing drawn when it has no outlines.
void DrawSymbol(const std::string& symbol, const std::string& sizeText,
                const std::vector<PaintOutline>& local, const RoadFrame& frame,
                const MarkingState& state, const DrawingSettings& settings);

}  // namespace wendu
