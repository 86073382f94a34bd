#include "app/load_drawing.h"

#include <cstdio>

#include "host/dxf/dxf_reader.h"

namespace wendu::app {

bool loadDrawing(const std::string& path, host::Database& db) {
    if (path.empty()) {
        db = host::Database::makeNew();
        return true;
    }
    host::ReadResult read = host::readDxfFile(path, db);
    if (!read.ok) {
        std::fprintf(stderr, "wendu: %s: %s\n", path.c_str(), read.error.c_str());
        return false;
    }
    for (const std::string& r : read.repairs)
        std::printf("%s: repaired: %s\n", path.c_str(), r.c_str());
    return true;
}

}  // namespace wendu::app
