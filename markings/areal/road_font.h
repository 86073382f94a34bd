// The letters painted on the carriageway: capitals, digits and the Polish letters on a grid
// of 5 × 7 cells (accents above, tails below), laid out in one line across the lane and
// stretched along the direction of travel, as the markings' texts are.
#pragma once

#include <string>
#include <vector>

#include "markings/areal/outline.h"

namespace wendu {

struct PaintedText {
    std::vector<PaintOutline> outlines;  // in the road frame: x across to the right, y ahead
    double width = 0;                    // across the lane
    std::string missing;                 // characters the font does not have (left out)
};

// The text (UTF-8; small letters are painted as capitals) centred on the frame's origin, its
// letters `height` long along the direction of travel and `letterWidth` wide across it.
PaintedText PaintText(const std::string& text, double height, double letterWidth);

}  // namespace wendu
