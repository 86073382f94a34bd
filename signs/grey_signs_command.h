// The macro "ChangeToGrey" of the menu row "SzaryZnak": the selected sign references become
// their grey variants ("<code>_", made once per drawing with the grey conversion of the signs
// dialog). A reference keeps its handle, so its position, rotation, scale, layer, attributes
// and group stay as they were; a sign that is grey already, and whatever is not a sign of the
// catalogue, is left alone.
#pragma once

namespace wendu {

inline constexpr char kGreySignsMacro[] = "ChangeToGrey";

void GreySignsMacro();

}  // namespace wendu
