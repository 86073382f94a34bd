// "W_Ustawienia": writes the drawing settings record of the current drawing. It asks for the
// 31 values in the order of the record, each with its current value as the default (Enter
// keeps it), makes the state layers the drawing lacks, and stores the record. Escape at any
// question ends the command and leaves the drawing as it was.
#pragma once

namespace wendu {

inline constexpr char kSettingsCommandName[] = "W_Ustawienia";

void SettingsCommand();

}  // namespace wendu
