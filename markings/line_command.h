// The command "W_Linie": line markings along a road line, drawn from the line-marking dialog.
#pragma once

namespace wendu {

// Opens the line-marking dialog with a copy of the dialog memory and, when it closes, takes
// back the state, the scale class and the marked row.
void W_Linie();

}  // namespace wendu
