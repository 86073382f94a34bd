// Saving onto what stands at the target: a link is followed and kept, anything but a regular
// file is refused, and so is a file the user may not write.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_writer.h"

namespace wendu::host {
namespace {

namespace fs = std::filesystem;

class SaveTargets : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("wendu-targets-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        auto l = std::make_unique<Line>();
        l->end = {3, 4, 0};
        db_.appendToModelSpace(std::move(l));
    }
    void TearDown() override {
        fs::permissions(dir_, fs::perms::owner_all);
        fs::remove_all(dir_);
    }
    static std::string text(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool holdsTheDrawing(const fs::path& p) {
        Database read;
        return readDxfFile(p.string(), read).ok &&
               read.getAs<BlockRecord>(read.modelSpace())->entities.size() == 1;
    }
    // Nothing but `expected` in the folder: no temporary file left behind.
    void onlyThese(std::vector<std::string> expected) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
    }
    fs::path dir_;
    Database db_ = Database::makeNew();
};

TEST_F(SaveTargets, ALinkIsFollowedAndKept) {
    fs::create_directories(dir_ / "real");
    std::ofstream(dir_ / "real" / "road.dxf") << "old";
    fs::create_symlink("real/road.dxf", dir_ / "link.dxf");
    fs::create_symlink("link.dxf", dir_ / "chain.dxf");
    for (const char* name : {"link.dxf", "chain.dxf"}) {
        SCOPED_TRACE(name);
        WriteResult r = writeDxfFile(db_, (dir_ / name).string());
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(fs::is_symlink(dir_ / name));
        EXPECT_TRUE(holdsTheDrawing(dir_ / "real" / "road.dxf"));
    }
    // A link to a file not there yet makes that file.
    fs::create_symlink("real/new.dxf", dir_ / "ahead.dxf");
    ASSERT_TRUE(writeDxfFile(db_, (dir_ / "ahead.dxf").string()).ok);
    EXPECT_TRUE(fs::is_symlink(dir_ / "ahead.dxf"));
    EXPECT_TRUE(holdsTheDrawing(dir_ / "real" / "new.dxf"));
    onlyThese({"real", "link.dxf", "chain.dxf", "ahead.dxf"});
}

TEST_F(SaveTargets, WhatIsNoRegularFileIsRefused) {
    ASSERT_EQ(::mkfifo((dir_ / "pipe.dxf").c_str(), 0644), 0);
    fs::create_directories(dir_ / "folder.dxf");
    int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string socketPath = (dir_ / "socket.dxf").string();
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    fs::create_symlink("/dev/null", dir_ / "null.dxf");
    struct Case {
        const char* name;
        const char* says;
    };
    const Case cases[] = {{"pipe.dxf", "pipe"},
                          {"folder.dxf", "folder"},
                          {"socket.dxf", "socket"},
                          {"null.dxf", "character device"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteResult r = writeDxfFile(db_, (dir_ / c.name).string());
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find((dir_ / c.name).string()), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
    }
    ::close(sock);
    EXPECT_TRUE(fs::is_fifo(dir_ / "pipe.dxf"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    onlyThese({"pipe.dxf", "folder.dxf", "socket.dxf", "null.dxf"});
}

TEST_F(SaveTargets, AReadOnlyFileIsRefusedInAWritableFolder) {
    const fs::path file = dir_ / "kept.dxf";
    std::ofstream(file) << "old";
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    WriteResult r = writeDxfFile(db_, file.string());
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(file.string()), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("read-only"), std::string::npos) << r.error;
    EXPECT_EQ(text(file), "old");
    onlyThese({"kept.dxf"});
    // Through a link too.
    fs::create_symlink("kept.dxf", dir_ / "link.dxf");
    EXPECT_FALSE(writeDxfFile(db_, (dir_ / "link.dxf").string()).ok);
    EXPECT_EQ(text(file), "old");
}

}  // namespace
}  // namespace wendu::host
