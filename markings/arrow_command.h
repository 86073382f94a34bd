// The command "W_Strzalki": direction arrows painted on the carriageway, placed from the
// arrow-marking dialog.
#pragma once

namespace wendu {

// Opens the arrow dialog with a copy of the dialog memory and, when it closes, takes back the
// state and the scale class; the marked row is not carried over to the next run.
void W_Strzalki();

}  // namespace wendu
