// The four object states every drawing command puts its work into - Designed, Templorary,
// Existing, Deleted, in this order - and the layer of each from the drawing settings.
#pragma once

#include <string>

#include "records/drawing_settings.h"

namespace wendu {

inline constexpr int kStateDesigned = 0;
inline constexpr int kStateTemporary = 1;
inline constexpr int kStateExisting = 2;
inline constexpr int kStateDeleted = 3;  // the sign placement also crosses such signs out

// Always 4.
int StateCount();

// The state's text from the string table; empty for an index outside 0 to 3.
std::string StateText(int index);

// The layer of the state whose text matches `stateText` without regard to case (the first
// match); empty when the text is none of the four.
std::string StateLayer(const DrawingSettings& settings, const std::string& stateText);

// The layer of the state at `index`; empty for an index outside 0 to 3.
std::string StateLayerAt(const DrawingSettings& settings, int index);

}  // namespace wendu
