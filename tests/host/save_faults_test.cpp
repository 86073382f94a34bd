// Saving where it cannot succeed: a full disk, a folder that cannot be written. The drawing that
// was there stays byte for byte, nothing is left beside it, and the user is told why, both from
// the writer and from the `wendu` program.
//
// Permissions do not stop root, so each case runs in a child process with a private mount
// namespace and a small tmpfs of its own (read-only for the folder that cannot be written);
// nothing of it is seen outside the child. Where the machine allows no such file system (no
// mount namespaces), the cases are skipped with the reason.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/database/database.h"
#include "host/database/entities.h"
#include "host/dxf/dxf_writer.h"

namespace wendu::host {
namespace {

namespace fs = std::filesystem;

constexpr int kNoFileSystem = 77;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> names(const fs::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename());
    return out;
}

// A drawing whose file is far larger than the small file system.
Database largeDrawing() {
    Database db = Database::makeNew();
    for (int i = 0; i < 4000; ++i) {
        auto line = std::make_unique<Line>();
        line->start = {i * 1.0, 0, 0};
        line->end = {i * 1.0, 10, 0};
        db.appendToModelSpace(std::move(line));
    }
    return db;
}

// Runs `check` in a child with a fresh tmpfs of `kilobytes` at `dir` (made read-only after
// `prepare` when `readOnly`). The child's failures come back as text; empty when all held.
// Returns false when the file system cannot be made here.
bool inSmallFileSystem(const fs::path& dir, int kilobytes, bool readOnly,
                       const std::function<void(const fs::path&)>& prepare,
                       const std::function<std::string(const fs::path&)>& check,
                       std::string& failures) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        bool mounted = ::unshare(CLONE_NEWNS) == 0 &&
                       ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                       ::mount("tmpfs", dir.c_str(), "tmpfs", 0,
                               ("size=" + std::to_string(kilobytes) + "k").c_str()) == 0;
        if (!mounted) ::_exit(kNoFileSystem);
        prepare(dir);
        if (readOnly &&
            ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            ::_exit(kNoFileSystem);
        std::string text = check(dir);
        if (::write(fds[1], text.data(), text.size()) < 0) ::_exit(2);
        ::_exit(0);
    }
    ::close(fds[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) failures.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kNoFileSystem) return false;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        failures += "the child ended abnormally (status " + std::to_string(status) + ")\n";
    return true;
}

struct Fault {
    const char* name;
    int kilobytes;
    bool readOnly;
    const char* reason;  // what the message must name
};

const Fault kFaults[] = {
    {"full disk", 64, false, "No space left on device"},
    {"folder that cannot be written", 1024, true, "Read-only file system"},
};

class SaveFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("wendu-faults-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

const std::string kOld = "  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n  0\nEOF\n";

void writeOld(const fs::path& dir) {
    std::ofstream(dir / "droga.dxf", std::ios::binary) << kOld;
}

// The old file and only it, unchanged.
std::string oldFileKept(const fs::path& dir) {
    std::string failures;
    if (readFile(dir / "droga.dxf") != kOld) failures += "the old drawing changed\n";
    if (names(dir) != std::vector<std::string>{"droga.dxf"}) {
        failures += "files left in the folder:";
        for (const auto& n : names(dir)) failures += " " + n;
        failures += "\n";
    }
    return failures;
}

TEST_F(SaveFaults, TheWriterKeepsTheOldDrawingAndSaysWhy) {
    const Database db = largeDrawing();
    for (const Fault& f : kFaults) {
        std::string failures;
        bool ran = inSmallFileSystem(
            dir_, f.kilobytes, f.readOnly, writeOld,
            [&](const fs::path& dir) {
                std::string out;
                WriteResult r = writeDxfFile(db, (dir / "droga.dxf").string());
                if (r.ok) out += "the save reported success\n";
                if (r.error.find(f.reason) == std::string::npos)
                    out += "the message \"" + r.error + "\" does not say \"" + f.reason + "\"\n";
                return out + oldFileKept(dir);
            },
            failures);
        if (!ran) GTEST_SKIP() << "no private tmpfs can be mounted on this machine";
        EXPECT_EQ(failures, "") << f.name;
    }
}

TEST_F(SaveFaults, TheProgramStopsWithTheReasonAndKeepsTheOldDrawing) {
    const fs::path script =
        fs::temp_directory_path() / ("wendu-faults-script-" + std::to_string(::getpid()) + ".txt");
    {
        // Enough lines that the saved drawing does not fit the small file system.
        std::ofstream s(script);
        for (int i = 0; i < 600; ++i) s << "LINE\n" << i << ",0\n" << i << ",10\n\n";
    }
    const fs::path log =
        fs::temp_directory_path() / ("wendu-faults-log-" + std::to_string(::getpid()) + ".txt");
    for (const Fault& f : kFaults) {
        std::string failures;
        bool ran = inSmallFileSystem(
            dir_, f.kilobytes, f.readOnly, writeOld,
            [&](const fs::path& dir) {
                std::string cmd =
                    std::string(WENDU_BINARY) + " run " + script.string() + " --registry " +
                    (fs::temp_directory_path() / "wendu-faults.ini").string() + " --out " +
                    (dir / "droga.dxf").string() + " >" + log.string() + " 2>&1";
                int raw = std::system(cmd.c_str());
                std::string out;
                if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 1)
                    out += "exit status " + std::to_string(raw) + ", not 1\n";
                std::string said = readFile(log);
                if (said.find("cannot write") == std::string::npos ||
                    said.find(f.reason) == std::string::npos)
                    out += "the program said: " +
                           said.substr(said.size() > 300 ? said.size() - 300 : 0) + "\n";
                if (said.find("Saved") != std::string::npos) out += "the program claims it saved\n";
                return out + oldFileKept(dir);
            },
            failures);
        if (!ran) GTEST_SKIP() << "no private tmpfs can be mounted on this machine";
        EXPECT_EQ(failures, "") << f.name;
    }
    fs::remove(script);
    fs::remove(log);
    fs::remove(fs::temp_directory_path() / "wendu-faults.ini");
}

// The ordinary case next to the faults: a save over an existing drawing replaces it whole and
// leaves no temporary file, and the replaced file's permissions are kept; also when the file
// replaced is large (and is let go of after the save).
TEST_F(SaveFaults, ASaveOverAnExistingDrawingReplacesItWhole) {
    const Database db = largeDrawing();
    for (std::uintmax_t oldSize : {std::uintmax_t{0}, std::uintmax_t{40} << 20}) {
        SCOPED_TRACE("an old file of " + std::to_string(oldSize) + " bytes");
        writeOld(dir_);
        if (oldSize > 0) fs::resize_file(dir_ / "droga.dxf", oldSize);  // sparse: no disk
        ::chmod((dir_ / "droga.dxf").c_str(), 0640);
        WriteResult r = writeDxfFile(db, (dir_ / "droga.dxf").string());
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(readFile(dir_ / "droga.dxf"), writeDxf(db));
        EXPECT_EQ(names(dir_), std::vector<std::string>{"droga.dxf"});
        EXPECT_EQ(fs::status(dir_ / "droga.dxf").permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
}

}  // namespace
}  // namespace wendu::host
