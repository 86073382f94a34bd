#include "app/input_guard.h"

#include <filesystem>

namespace wendu::app {

bool sameFile(const std::string& in, const std::string& out) {
    if (in.empty() || out.empty()) return false;
    std::error_code ec;
    bool same = std::filesystem::equivalent(in, out, ec);
    return !ec && same;
}

std::string overwriteRefusal(const std::string& in, const std::string& out, std::size_t dropped,
                             bool force) {
    if (dropped == 0 || force || !sameFile(in, out)) return {};
    std::string records = dropped == 1 ? "1 record" : std::to_string(dropped) + " records";
    return in + ": the repairs left out " + records + " of the file, so the drawing is not " +
           "saved over it; save it as another file with --out, or add --force to replace it";
}

}  // namespace wendu::app
