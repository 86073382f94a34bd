#include "host/session/shipped_data.h"

#include <filesystem>

namespace wendu::host {

std::string shippedDataDir(const std::string& builtFrom) {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        auto dir = exe.parent_path();
        for (int up = 0; up < 4 && !dir.empty(); ++up, dir = dir.parent_path()) {
            for (const char* candidate : {"data", "share/wendu/data"}) {
                auto d = dir / candidate;
                if (std::filesystem::is_directory(d / "Menu", ec)) return d.string();
            }
        }
    }
    // A program built outside the source tree finds the data folder it was built from.
    if (!builtFrom.empty() &&
        std::filesystem::is_directory(std::filesystem::path(builtFrom) / "Menu", ec))
        return builtFrom;
    return {};
}

}  // namespace wendu::host
