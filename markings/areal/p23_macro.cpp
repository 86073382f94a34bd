// P-23 bicycle: the pictogram in a cycle lane, upright for the cyclist.
#include "markings/areal/areal_macros.h"
#include "markings/areal/areal_prompts.h"
#include "markings/areal/dimensions.h"
#include "markings/areal/marking_state_dialog.h"
#include "markings/areal/pictograms.h"
#include "markings/areal/symbol_placement.h"

namespace wendu {

void P23Macro() {
    using namespace areal;
    const auto state = AskMarkingState("P-23 Bicycle");
    if (!state) return;
    const DrawingSettings settings = ReadDrawingSettings();
    const auto length = AskLength("\nLength of the pictogram", kBicycleLength, 0.5, 10);
    if (!length) return;
    const auto frame = AskSymbolPlacement();
    if (!frame) return;
    // 1 m across at the usual length, stretched along the direction of travel.
    const double width = *length / kBicycleLength;
    DrawSymbol("P-23", MetresText(width) + " x " + MetresText(*length),
               PaintPictogram(Pictogram::Bicycle, width, *length), *frame, *state, settings);
}

}  // namespace wendu
