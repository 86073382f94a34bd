#include "app/load_drawing.h"

#include <cstdio>

#include "app/input_guard.h"
#include "host/database/text_checks.h"
#include "host/dxf/dxf_reader.h"

namespace wendu::app {

bool loadDrawing(const std::string& path, host::Database& db, const std::string& savedTo,
                 bool force, std::size_t* dropped) {
    if (path.empty()) {
        db = host::Database::makeNew();
        return true;
    }
    host::ReadResult read = host::readDxfFile(path, db);
    // Messages are UTF-8 text whatever bytes the file held.
    constexpr std::size_t kWhole = static_cast<std::size_t>(-1);
    if (!read.ok) {
        std::fprintf(stderr, "wendu: %s: %s\n", path.c_str(),
                     host::printableText(read.error, kWhole).c_str());
        return false;
    }
    for (const std::string& r : read.repairs)
        std::printf("%s: repaired: %s\n", path.c_str(), host::printableText(r, kWhole).c_str());
    if (dropped) *dropped = read.dropped;
    std::string refusal = overwriteRefusal(path, savedTo, read.dropped, force);
    if (!refusal.empty()) {
        std::fflush(stdout);
        std::fprintf(stderr, "wendu: %s\n", refusal.c_str());
        return false;
    }
    return true;
}

}  // namespace wendu::app
