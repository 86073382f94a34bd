// P-16 "STOP": the word in the lane before the stop line, in the small or the large size.
#include "markings/areal/areal_macros.h"
#include "markings/areal/areal_prompts.h"
#include "markings/areal/dimensions.h"
#include "markings/areal/marking_state_dialog.h"
#include "markings/areal/text_marking.h"

namespace wendu {

void P16Macro() {
    using namespace areal;
    const auto state = AskMarkingState("P-16 STOP");
    if (!state) return;
    const DrawingSettings settings = ReadDrawingSettings();
    const auto size = AskKeyword("\nSize ", "Small Large", "Small");
    if (!size) return;
    DrawTextMarking("P-16", "STOP", *size == "Large" ? kLetterLargeHeight : kLetterSmallHeight,
                    *state, settings);
}

}  // namespace wendu
