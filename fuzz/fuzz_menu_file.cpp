// Fuzz target for the menu file reader of `_menuload`: any bytes are a menu file, loaded by a
// script as a user would load it. The host ends, and a group it records has a name.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/fuzz_checks.h"
#include "host/session/headless_host.h"
#include "host/session/line_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace wendu;
    // The file lives in memory only.
    static const int fd = memfd_create("fuzz.mnu", 0);
    if (fd < 0) fuzz::finding("memfd_create failed", "");
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        fuzz::finding("cannot write the menu file", "");
    std::string path = "/proc/self/fd/" + std::to_string(fd);

    host::Database db = host::Database::makeNew();
    host::ScriptSource script("fuzz.txt", "_menuload\n" + path + "\n");
    std::ostringstream out;
    host::HeadlessHost headless(db, script, out, host::HostOptions{});
    if (!headless.runCommands()) fuzz::finding("the menu script stopped", headless.error());
    for (const std::string& group : headless.loadedMenuGroups()) {
        if (group.empty()) fuzz::finding("a menu group without a name", out.str());
        if (host::trim(group) != group) fuzz::finding("a menu group name keeps blanks", group);
    }
    return 0;
}
