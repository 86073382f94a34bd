#include "app/shipped_data.h"

#include <filesystem>

namespace wendu::app {

std::string shippedDataDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    auto dir = exe.parent_path();
    for (int up = 0; up < 4 && !dir.empty(); ++up, dir = dir.parent_path()) {
        for (const char* candidate : {"data", "share/wendu/data"}) {
            auto d = dir / candidate;
            if (std::filesystem::is_directory(d / "Menu", ec)) return d.string();
        }
    }
#ifdef WENDU_SHIPPED_DATA
    // A program built outside the source tree finds the data folder it was built from.
    if (std::filesystem::is_directory(std::filesystem::path(WENDU_SHIPPED_DATA) / "Menu", ec))
        return WENDU_SHIPPED_DATA;
#endif
    return {};
}

}  // namespace wendu::app
