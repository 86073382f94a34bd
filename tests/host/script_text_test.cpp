// Text typed in a script is checked where it comes in: what is not text never reaches the
// drawing, and line ends and byte-order marks of other editors do not get in the way.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/database/text_checks.h"
#include "host/session/line_source.h"

namespace wendu::host {
namespace {

TEST(ScriptText, LinesAreReadWhateverTheLineEndsAndMark) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"LF", "LINE\n0,0\n"},
        {"CR LF", "LINE\r\n0,0\r\n"},
        {"CR CR LF", "LINE\r\r\n0,0\r\r\n"},
        {"byte-order mark", "\xEF\xBB\xBFLINE\n0,0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptSource s("s", c.text);
        EXPECT_EQ(s.fault(), "");
        EXPECT_EQ(s.next(""), "LINE");
        EXPECT_EQ(s.next(""), "0,0");
        EXPECT_EQ(s.next(""), std::nullopt);
    }
}

TEST(ScriptText, ALineThatIsNotTextEndsTheScriptThere) {
    struct Case {
        const char* name;
        std::string line;
        const char* why;
    };
    const Case cases[] = {
        {"NUL", std::string("A\0B", 3), "control character \\x00"},
        {"escape", "A\x1b[1mB", "control character \\x1B"},
        {"invalid UTF-8", "Dro\xff" "ga", "not valid UTF-8"},
        {"a lone continuation byte", "\x80", "not valid UTF-8"},
        {"an overlong form", "\xC0\xAF", "not valid UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptSource s("s", "-LAYER\nM\n" + c.line + "\n\n");
        EXPECT_EQ(s.fault().rfind("line 3: ", 0), 0u) << s.fault();
        EXPECT_NE(s.fault().find(c.why), std::string::npos) << s.fault();
        EXPECT_EQ(s.next(""), "-LAYER");
        EXPECT_EQ(s.next(""), "M");
        EXPECT_EQ(s.next(""), std::nullopt);  // the line is never given out
    }
    // A tab is text.
    EXPECT_EQ(ScriptSource("s", "a\tb\n").fault(), "");
}

TEST(ScriptText, RecordNamesFollowTheRulesOfDrawingFiles) {
    for (const char* good : {"Edges", "Krawędzie jezdni", "A-1_b.c", "$U+00FC", "P10 (1)"})
        EXPECT_EQ(recordNameFault(good), "") << good;
    for (const char* bad : {"", "a<b", "a>b", "a/b", "a\\b", "a\"b", "a:b", "a;b", "a?b", "a*b",
                            "a|b", "a=b", "a,b", "a`b", "a\tb", "a\x01" "b", "\xff"})
        EXPECT_NE(recordNameFault(bad), "") << bad;
}

TEST(ScriptText, AScriptThatIsNotTextIsRefusedAndNothingIsSaved) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("wendu-script-text-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "s.scr", std::ios::binary) << std::string("-LAYER\nM\nA\0B\n\n", 15);
    std::string cmd = std::string(WENDU_BINARY) + " run " + (dir / "s.scr").string() +
                      " --registry " + (dir / "r.ini").string() + " --out " +
                      (dir / "out.dxf").string() + " >" + (dir / "log").string() + " 2>&1";
    int raw = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2);
    EXPECT_FALSE(fs::exists(dir / "out.dxf"));
    std::ifstream log(dir / "log");
    std::string said((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(said.find("line 3"), std::string::npos) << said;
    EXPECT_TRUE(isValidUtf8(said));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace wendu::host
