// Inputs with which the fuzz targets found faults: scripts (tests/corpus/fuzz/script/), run as
// `wendu run` runs them, and line-type files (tests/corpus/fuzz/lin_file/); and the faults
// themselves at the level of the parsers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "core/entry_point.h"
#include "core/host.h"
#include "fuzz/fuzz_checks.h"
#include "host/session/headless_host.h"
#include "host/session/input_language.h"
#include "host/session/lin_file.h"

namespace wendu::host {
namespace {

std::vector<std::filesystem::path> inputsIn(const char* folder) {
    const std::filesystem::path dir = std::filesystem::path(WENDU_SOURCE_DIR) / folder;
    std::vector<std::filesystem::path> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(FuzzInputRegression, PointsBeyondTheLargestNumberAreRefused) {
    constexpr double big = 1e308;
    struct Case {
        const char* line;
        Vec3 last;
        bool answers;
    } cases[] = {
        {"@1e308,0", {big, 0, 0}, false},   {"@0,-1e308", {0, -big, 0}, false},
        {"@0,0,1e308", {0, 0, big}, false}, {"@1e308<0", {big, 0, 0}, false},
        {"@1e308<90", {0, big, 0}, false},  {"@-1e308,0", {big, 0, 0}, true},
        {"@1e307,0", {big, 0, 0}, true},    {"1e308,-1e308,1e308", {big, big, big}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Parsed<Vec3> p = parsePoint(c.line, c.last);
        EXPECT_EQ(p.value.has_value(), c.answers);
        if (!c.answers) {
            EXPECT_NE(p.error.find("out of range"), std::string::npos) << p.error;
        }
        auto item = parseSelectionItem(std::string("window 0,0 ") + c.line, c.last);
        EXPECT_EQ(item.value.has_value(), c.answers);
    }
}

// Each found script ends, a stop says why, and the drawing holds finite numbers only and
// reads back once written. Where the fault was a wrong answer, the script now stops at its
// line or the command says why it draws nothing.
TEST(FuzzInputRegression, FoundScriptsEndWithSoundDrawings) {
    const std::map<std::string, std::string> said = {
        {"relative_point_overflow.txt",
         "relative_point_overflow.txt:3: \"@1e308,0\" lies out of range"},
        {"pline_point_overflow.txt", "pline_point_overflow.txt:6: \"1e308,0\" lies out of range"},
        {"ucs_origin_overflow.txt", "ucs_origin_overflow.txt:5: \"1e308,1e308\" lies out of range"},
        {"distance_overflow.txt",
         "distance_overflow.txt:7: the distance between the two points is out of range"},
        {"dialog_item_number_overflow.txt", "\"Marking\" has no item \"#1e308\""},
        {"dialog_control_number_overflow.txt", "the dialog has no control \"1e308\""},
        {"arc_coincident_points.txt", "The three points lie on a line: no arc."},
        {"arc_far_apart_points.txt", "no arc."},
    };
    const auto inputs = inputsIn("tests/corpus/fuzz/script");
    ASSERT_FALSE(inputs.empty());

    for (const auto& path : inputs) {
        const std::string name = path.filename().string();
        SCOPED_TRACE(name);
        Database db = Database::makeNew();
        ScriptSource script(name, fileText(path));
        std::ostringstream out;
        HostOptions options;
        options.installDir = std::string(WENDU_SOURCE_DIR) + "/data";
        HeadlessHost headless(db, script, out, options);
        setHost(&headless);
        static int application = 0;
        zcrxEntryPoint(1, &application);
        bool ok = headless.runCommands();
        zcrxEntryPoint(2, &application);
        setHost(nullptr);
        if (!ok) {
            EXPECT_FALSE(headless.error().empty());
        }
        if (auto it = said.find(name); it != said.end()) {
            std::string text = headless.error() + "\n" + out.str();
            EXPECT_NE(text.find(it->second), std::string::npos) << text;
        }
        EXPECT_EQ(fuzz::nonFiniteNumbers(db), std::vector<std::string>());
        Database again;
        EXPECT_TRUE(readDxf(writeDxf(db), again).ok);
    }
}

TEST(FuzzInputRegression, LineTypesWhosePatternOverflowsAreRefused) {
    LinParseResult parsed = parseLinFile("*HUGE,x\nA,1e308,-1e308\n*FINE,y\nA,1,-1\n");
    ASSERT_EQ(parsed.definitions.size(), 1u);
    EXPECT_EQ(parsed.definitions[0].name, "FINE");
    ASSERT_EQ(parsed.errors.size(), 1u);
    EXPECT_EQ(parsed.errors[0], "line 2: the pattern is too long");
}

// Each found line-type file: the types it keeps go into a drawing with finite numbers only,
// which reads back once written.
TEST(FuzzInputRegression, FoundLineTypeFilesGiveSoundDrawings) {
    const auto inputs = inputsIn("tests/corpus/fuzz/lin_file");
    ASSERT_FALSE(inputs.empty());
    for (const auto& path : inputs) {
        SCOPED_TRACE(path.filename().string());
        Database db = Database::makeNew();
        for (const LinDefinition& d : parseLinFile(fileText(path)).definitions) addLinetype(db, d);
        EXPECT_EQ(fuzz::nonFiniteNumbers(db), std::vector<std::string>());
        Database again;
        EXPECT_TRUE(readDxf(writeDxf(db), again).ok);
    }
}

}  // namespace
}  // namespace wendu::host
