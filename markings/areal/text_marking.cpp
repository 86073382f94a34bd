#include "markings/areal/text_marking.h"

#include "core/input.h"
#include "markings/areal/dimensions.h"
#include "markings/areal/road_font.h"
#include "markings/areal/symbol_placement.h"

namespace wendu {

void DrawTextMarking(const std::string& symbol, const std::string& text, double height,
                     const MarkingState& state, const DrawingSettings& settings) {
    const PaintedText painted = PaintText(text, height, height * areal::kLetterWidthShare);
    if (!painted.missing.empty())
        PromptText("\nThe road font has no " + painted.missing + ": left out.");
    if (painted.outlines.empty()) {
        PromptText("\nThere is nothing to paint: nothing is drawn.");
        return;
    }
    const auto frame = AskSymbolPlacement();
    if (!frame) return;
    DrawSymbol(symbol, MetresText(height) + " x " + MetresText(painted.width), painted.outlines,
               *frame, state, settings);
}

}  // namespace wendu
