// Inputs the reader's fuzz target found faults with (tests/corpus/fuzz/): each must read
// without a crash, and a drawing that reads must write text that reads back, with only finite
// numbers in numeric tags.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/database/database.h"
#include "host/dxf/dxf_reader.h"
#include "host/database/dxf_tag.h"
#include "host/dxf/dxf_writer.h"

namespace wendu::host {
namespace {

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool isNumeric(int code) {
    ValueType type = valueTypeOf(code);
    return type == ValueType::Double || type == ValueType::Int16 || type == ValueType::Int32 ||
           type == ValueType::Int64 || type == ValueType::Bool;
}

// The numeric tags of written text whose value is not a finite number, as "code value".
std::vector<std::string> nonNumbers(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    std::vector<std::string> bad;
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        auto code = parseInt(lines[i]);
        if (!code) {
            bad.push_back("group code \"" + lines[i] + "\"");
            break;
        }
        const std::string& value = lines[i + 1];
        bool ok = true;
        if (isNumeric(static_cast<int>(*code)))
            ok = valueTypeOf(static_cast<int>(*code)) == ValueType::Double
                     ? parseDouble(value).has_value()
                     : parseInt(value).has_value();
        if (!ok) bad.push_back(lines[i] + " " + value);
    }
    return bad;
}

TEST(FuzzRegression, FoundInputsReadWriteAndReadBack) {
    const std::filesystem::path dir = std::filesystem::path(WENDU_SOURCE_DIR) / "tests/corpus/fuzz";
    std::vector<std::filesystem::path> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().filename() != "README.md")
            inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    ASSERT_FALSE(inputs.empty()) << "no inputs in " << dir;

    for (const auto& path : inputs) {
        SCOPED_TRACE(path.filename().string());
        Database db;
        ReadResult first = readDxf(fileText(path), db);
        if (!first.ok) {
            // Refusing is a sound answer; a refusal must say why.
            EXPECT_FALSE(first.error.empty());
            continue;
        }
        std::string written = writeDxf(db);
        EXPECT_EQ(nonNumbers(written), std::vector<std::string>());
        Database again;
        ReadResult back = readDxf(written, again);
        EXPECT_TRUE(back.ok) << back.error;
        for (const std::string& note : back.repairs) ADD_FAILURE() << "repaired: " << note;
    }
}

}  // namespace
}  // namespace wendu::host
