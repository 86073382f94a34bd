// The structure of a drawing file: sections, tables, blocks, entities and objects, linked into
// the database by handle and owner. Files of any version from R12 on are read into the
// structure of R2010 files; what older files lack is completed from the new-drawing template.
#include "host/dxf/dxf_reader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/dxf/dxf_read_state.h"

namespace wendu::host {

using reading::Reader;

namespace {

ReadResult readWith(std::string_view data, Database& out, bool mapped,
                    const ReadOptions& options = {}) {
    ReadResult result;
    Reader reader(data, result, mapped, options);
    if (!reader.run(out)) {
        if (result.error.empty()) result.error = "the file could not be read";
        result.ok = false;
        out = Database::makeNew();
    }
    return result;
}

ReadResult failed(Database& out, std::string why) {
    ReadResult result;
    result.error = std::move(why);
    out = Database::makeNew();
    return result;
}

}  // namespace

ReadResult readDxf(std::string_view data, Database& out) {
    return readWith(data, out, false);
}

ReadResult readDxf(std::string_view data, Database& out, const ReadOptions& options) {
    return readWith(data, out, false, options);
}

ReadResult readDxfMapped(std::string_view data, Database& out) {
    return readWith(data, out, true);
}

ReadResult readDxfFile(const std::string& path, Database& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failed(out, "cannot open " + path);
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return failed(out, "cannot read " + path + ": not a file");
    }
    if (info.st_size == 0) {
        ::close(fd);
        return readDxf(std::string_view(), out);
    }
    auto size = static_cast<std::size_t>(info.st_size);
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) return failed(out, "cannot read " + path);
    ::madvise(map, size, MADV_SEQUENTIAL);
    ReadResult result = readDxfMapped(std::string_view(static_cast<const char*>(map), size), out);
    ::munmap(map, size);
    return result;
}

}  // namespace wendu::host
