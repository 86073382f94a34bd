// The data record that every item of the folder tree and of the drawing list carries. The
// control owns it for as long as the item lives.
#pragma once

#include <string>

namespace wendu {

struct UI_ItemData {
    // The full path of the folder or drawing file the item stands for; empty when made.
    std::string path;
};

}  // namespace wendu
