// P-22 "BUS": the word in a bus lane.
#include "markings/areal/areal_macros.h"
#include "markings/areal/areal_prompts.h"
#include "markings/areal/dimensions.h"
#include "markings/areal/marking_state_dialog.h"
#include "markings/areal/text_marking.h"

namespace wendu {

void P22Macro() {
    using namespace areal;
    const auto state = AskMarkingState("P-22 BUS");
    if (!state) return;
    const DrawingSettings settings = ReadDrawingSettings();
    const auto height = AskLength("\nHeight of the letters", kLetterSmallHeight, 0.5, 10);
    if (!height) return;
    DrawTextMarking("P-22", "BUS", *height, *state, settings);
}

}  // namespace wendu
