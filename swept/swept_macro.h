// The macro "Przejezdnosci" behind the menu row "Trajektoria": the swept-path dialog, the
// picked path and kerbs, the drawing and the report on the command line.
#pragma once

namespace wendu {

void PrzejezdnosciMacro();

}  // namespace wendu
