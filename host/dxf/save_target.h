// Where a save really writes: a symbolic link is followed to its file (which is replaced,
// the link kept); anything but a regular file, or a file the user may not write, is refused
// before anything is written.
#pragma once

#include <string>

namespace wendu::host {

struct SaveTarget {
    bool ok = false;
    std::string file;   // the file to replace or create (the link's file for a link)
    std::string error;  // why not, naming the path
};

SaveTarget resolveSaveTarget(const std::string& path);

}  // namespace wendu::host
