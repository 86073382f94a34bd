// P-24 wheelchair: the pictogram in a bay for a disabled driver's car.
#include "markings/areal/areal_macros.h"
#include "markings/areal/areal_prompts.h"
#include "markings/areal/dimensions.h"
#include "markings/areal/marking_state_dialog.h"
#include "markings/areal/pictograms.h"
#include "markings/areal/symbol_placement.h"

namespace wendu {

void P24Macro() {
    using namespace areal;
    const auto state = AskMarkingState("P-24 Wheelchair");
    if (!state) return;
    const DrawingSettings settings = ReadDrawingSettings();
    const auto length = AskLength("\nLength of the pictogram", kWheelchairLength, 0.5, 10);
    if (!length) return;
    const auto frame = AskSymbolPlacement();
    if (!frame) return;
    // 1 m across at the usual length, stretched along the direction of travel.
    const double width = *length / kWheelchairLength;
    DrawSymbol("P-24", MetresText(width) + " x " + MetresText(*length),
               PaintPictogram(Pictogram::Wheelchair, width, *length), *frame, *state, settings);
}

}  // namespace wendu
