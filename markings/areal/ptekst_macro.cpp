// A text of the user's own painted on the carriageway, its letters stretched along the
// direction of travel.
#include "core/host.h"
#include "markings/areal/areal_macros.h"
#include "markings/areal/areal_prompts.h"
#include "markings/areal/dimensions.h"
#include "markings/areal/marking_state_dialog.h"
#include "markings/areal/text_marking.h"

namespace wendu {

void PTekstMacro() {
    using namespace areal;
    const auto state = AskMarkingState("Text on the carriageway");
    if (!state) return;
    const DrawingSettings settings = ReadDrawingSettings();
    const TextAnswer text = currentHost().getString("\nText to paint: ", true);
    if (text.status != kNormal || text.text.empty()) return;
    const auto height = AskLength("\nHeight of the letters", kLetterSmallHeight, 0.5, 10);
    if (!height) return;
    DrawTextMarking("Text", text.text, *height, *state, settings);
}

}  // namespace wendu
