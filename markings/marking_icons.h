// The pictures of the marking and arrow lists: each list row shows the icon of its catalogue
// row, a small drawing of the installation folder's "Ikony" folder named after the icon's
// number. The drawings are installed data; a missing one leaves its row without a picture.
#pragma once

#include <string>

namespace wendu {

// The drawing of an icon number: "<installation>\Ikony\<number><drawing extension>"; empty for
// icon 0 (a row without a picture).
std::string MarkingIconFile(int icon);

}  // namespace wendu
