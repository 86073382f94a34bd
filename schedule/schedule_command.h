// The macro "BlockZest" of the menu row "Zestaw": the quantities schedule of the drawing or of
// a selection. It asks "All/Select <All>", lists the descriptions it could not count, draws
// the table at a picked point (Enter: no table) and offers the schedule as files.
#pragma once

namespace wendu {

inline constexpr char kScheduleMacro[] = "BlockZest";

void ScheduleMacro();

}  // namespace wendu
