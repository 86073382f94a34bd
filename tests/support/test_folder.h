// Folders of the tests' own under the temporary folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace wendu::test_support {

// A new empty folder under the temporary folder, named after the process and the running test.
inline std::filesystem::path freshTestFolder(const std::string& prefix) {
    namespace fs = std::filesystem;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    fs::path dir = fs::temp_directory_path() / (prefix + std::to_string(::getpid()) + "_" +
                                                test->test_suite_name() + "_" + test->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Such a folder, removed with what it holds when its owner goes.
struct TestFolder {
    explicit TestFolder(const std::string& prefix) : path(freshTestFolder(prefix)) {}
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;
    ~TestFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    const std::filesystem::path path;
};

}  // namespace wendu::test_support
