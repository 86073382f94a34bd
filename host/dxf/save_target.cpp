#include "host/dxf/save_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace wendu::host {

namespace {

std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISFIFO(mode)) return "a pipe (fifo)";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Why the user may not write the file, or empty: the system's answer, and (since it says yes
// to the administrator for every file) the file's own permissions must allow writing at all.
std::string writeFault(const std::string& file, const struct stat& info) {
    if (::access(file.c_str(), W_OK) != 0 && errno != EACCES) return std::strerror(errno);
    if (::access(file.c_str(), W_OK) != 0 || (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return "the file is read-only for you; nothing was saved";
    return {};
}

}  // namespace

SaveTarget resolveSaveTarget(const std::string& path) {
    SaveTarget target;
    if (path.empty()) {
        target.error = "no file name to save to";
        return target;
    }
    std::string file = path;
    struct stat info;
    for (int depth = 0;; ++depth) {
        if (::lstat(file.c_str(), &info) != 0) {
            if (errno != ENOENT) {
                target.error = "cannot write " + path + ": " + std::strerror(errno);
                return target;
            }
            // A new file (a link may lead to one that is not there yet).
            target.ok = true;
            target.file = file;
            return target;
        }
        if (!S_ISLNK(info.st_mode)) break;
        if (depth == 40) {
            target.error = "cannot write " + path + ": too many links in a row";
            return target;
        }
        std::vector<char> buffer(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) +
                                 1);
        ssize_t n = ::readlink(file.c_str(), buffer.data(), buffer.size());
        if (n < 0) {
            target.error = "cannot write " + path + ": " + std::strerror(errno);
            return target;
        }
        std::string next(buffer.data(), static_cast<std::size_t>(n));
        file = next.front() == '/' ? next : folderOf(file) + "/" + next;
    }
    const std::string named = file == path ? path : path + " (a link to " + file + ")";
    if (!S_ISREG(info.st_mode)) {
        target.error = "cannot write " + named + ": it is " + kindOf(info.st_mode) +
                       ", not a drawing file; nothing was saved";
        return target;
    }
    if (std::string fault = writeFault(file, info); !fault.empty()) {
        target.error = "cannot write " + named + ": " + fault;
        return target;
    }
    target.ok = true;
    target.file = file;
    return target;
}

}  // namespace wendu::host
