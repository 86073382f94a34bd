// P-15 give-way triangle: a filled triangle in the lane before the give-way line, its base
// across the lane on the side of the line and its tip towards the oncoming driver, in the
// small or the large size.
#include "markings/areal/areal_macros.h"
#include "markings/areal/areal_prompts.h"
#include "markings/areal/dimensions.h"
#include "markings/areal/marking_state_dialog.h"
#include "markings/areal/symbol_placement.h"

namespace wendu {

namespace {

constexpr char kTitle[] = "P-15 Give-way triangle";
constexpr char kSizeText[] = "\nSize ";

}  // namespace

void P15Macro() {
    using namespace areal;
    const auto state = AskMarkingState(kTitle);
    if (!state) return;
    const DrawingSettings settings = ReadDrawingSettings();
    const auto size = AskKeyword(kSizeText, "Small Large", "Small");
    if (!size) return;
    const bool large = *size == "Large";
    const double base = large ? kTriangleLargeBase : kTriangleSmallBase;
    const double height = large ? kTriangleLargeHeight : kTriangleSmallHeight;
    const auto frame = AskSymbolPlacement();
    if (!frame) return;
    // The base ahead (towards the line), the tip behind.
    const PaintOutline triangle = Oriented(
        PolygonOutline({{-base / 2, height / 2}, {0, -height / 2}, {base / 2, height / 2}}), true);
    DrawSymbol("P-15", MetresText(base) + " x " + MetresText(height), {triangle}, *frame, *state,
               settings);
}

}  // namespace wendu
