// The texts painted on the carriageway (P-16 "STOP", P-22 "BUS" and any text): the letters of
// the road font in one line across the lane, read by a driver travelling towards their top.
#pragma once

#include <string>

#include "markings/areal/painted_marking.h"

namespace wendu {

// Asks for the direction of travel and the centre and paints the text `height` long along
// the direction of travel; the description carries `symbol` and the letters' height.
void DrawTextMarking(const std::string& symbol, const std::string& text, double height,
                     const MarkingState& state, const DrawingSettings& settings);

}  // namespace wendu
