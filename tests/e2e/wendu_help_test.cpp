// Help, version and argument errors of the `wendu` program, and the README's usage section,
// which must be what `wendu --help` prints.
#include <gtest/gtest.h>

#include "tests/support/headless_session.h"
#include "tests/support/program_run.h"

namespace wendu::test_support {
namespace {

TEST(WenduHelp, HelpVersionAndErrorsAnswerAsUnixToolsDo) {
    const TestFolder folder("wendu-help-");
    const fs::path& dir = folder.path;
    struct Case {
        std::string args;
        int status;
        std::string out, err;  // parts that must appear
    } cases[] = {
        // The overview: every subcommand's usage, on stdout, exit 0.
        {"--help", 0, "wendu plot DRAWING --out", ""},
        {"-h", 0, "wendu convert IN.dxf OUT.dxf", ""},
        {"help", 0, "wendu shell [--drawing", ""},
        {"--version", 0, "wendu 1.", ""},
        // One subcommand's options with their defaults.
        {"run --help", 0, "--pickbox D", ""},
        {"run --help", 0, "(default: 0.5)", ""},
        {"help plot", 0, "--size WxH", ""},
        {"plot --help", 0, "(default: 1600x1200)", ""},
        {"shell -h", 0, "--out OUT.dxf", ""},
        {"commands --help", 0, "usage: wendu commands", ""},
        {"convert IN.dxf --help", 0, "usage: wendu convert", ""},
        // Errors name what is wrong and where to read more, exit 2.
        {"", 2, "", "usage: wendu COMMAND"},
        {"frob", 2, "", "unknown command \"frob\""},
        {"--frob", 2, "", "unknown option \"--frob\""},
        {"help frob", 2, "", "unknown command \"frob\""},
        {"plot a.dxf --frob", 2, "",
         "wendu plot: unknown option --frob\nSee \"wendu plot --help\""},
        {"run s.txt --echo=yes", 2, "", "--echo takes no value"},
        {"run s.txt --out", 2, "", "--out needs a value (OUT.dxf)"},
        {"shell --echo", 2, "", "wendu shell: unknown option --echo"},
        {"run", 2, "", "needs one SCRIPT"},
        {"run s.txt --pickbox -1", 2, "", "--pickbox needs a positive number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        ProgramRun r = runWendu(c.args, dir);
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        if (c.status == 0) {
            EXPECT_EQ(r.err, "");
        }
    }
}

TEST(WenduHelp, ReadmeUsageIsWhatTheProgramPrints) {
    const TestFolder folder("wendu-help-");
    const fs::path& dir = folder.path;
    ProgramRun help = runWendu("--help", dir);
    ASSERT_EQ(help.status, 0);
    // The README shows the overview in the block after this line.
    const std::string readme = fileText(fs::path(WENDU_SOURCE_DIR) / "README.md");
    const std::string marker = "<!-- the output of `wendu --help` -->\n```\n";
    auto start = readme.find(marker);
    ASSERT_NE(start, std::string::npos) << "README.md lacks the usage block";
    start += marker.size();
    auto end = readme.find("```\n", start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(readme.substr(start, end - start), help.out)
        << "README.md's usage differs from `wendu --help`: paste the output there";
}

}  // namespace
}  // namespace wendu::test_support
