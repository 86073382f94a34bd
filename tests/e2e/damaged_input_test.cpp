// A drawing whose read left records out is never saved over its own file unless asked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_writer.h"
#include "tests/support/program_run.h"
#include "tests/support/test_folder.h"

namespace wendu::host {
namespace {

namespace fs = std::filesystem;

using test_support::fileText;
using test_support::runWendu;

// A folder with d.dxf: five lines, the first one's end damaged so that the read drops it.
class DamagedInput : public ::testing::Test {
  protected:
    void SetUp() override {
        Database db = Database::makeNew();
        for (int i = 0; i < 5; ++i) {
            auto l = std::make_unique<Line>();
            l->end = {1, double(i), 0};
            db.appendToModelSpace(std::move(l));
        }
        text = writeDxf(db);
        std::size_t at = text.find("\n 21\n", text.find("\nLINE\n"));  // the first line's end Y
        ASSERT_NE(at, std::string::npos);
        text.replace(at, 5, "\nabc\n");
        drawing = dir / "d.dxf";
        std::ofstream(drawing, std::ios::binary) << text;
    }
    // The model-space entities of a file, or -1 when it does not read without repairs.
    static int cleanEntities(const fs::path& file) {
        Database read;
        ReadResult r = readDxfFile(file.string(), read);
        if (!r.ok || !r.repairs.empty()) return -1;
        return int(read.getAs<BlockRecord>(read.modelSpace())->entities.size());
    }
    const test_support::TestFolder folder{"wendu-damaged-"};
    const fs::path& dir = folder.path;
    fs::path drawing;
    std::string text;  // what d.dxf holds
};

TEST_F(DamagedInput, IsNotSavedOverItselfWithoutForce) {
    const fs::path link = dir / "link.dxf";
    fs::create_symlink(drawing, link);
    const fs::path script = dir / "s.scr";
    std::ofstream(script) << "LINE\n0,0\n5,5\n\n";

    struct Case {
        const char* name;
        std::string args;
    };
    const std::string registry = " --registry " + (dir / "r.ini").string();
    const Case refused[] = {
        {"run", "run " + script.string() + " --drawing " + drawing.string() + " --out " +
                    drawing.string() + registry},
        {"run through a link", "run " + script.string() + " --drawing " + drawing.string() +
                                   " --out " + link.string() + registry},
        {"convert", "convert " + drawing.string() + " " + drawing.string()},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        const test_support::ProgramRun r = runWendu(c.args, dir);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(fileText(drawing), text);
        const std::string& err = r.err;
        EXPECT_NE(err.find("--force"), std::string::npos) << err;
        EXPECT_NE(err.find(drawing.string()), std::string::npos) << err;
    }
    // Into another file, or with --force: saved, the damaged record left out.
    EXPECT_EQ(
        runWendu("convert " + drawing.string() + " " + (dir / "other.dxf").string(), dir).status,
        0);
    EXPECT_EQ(
        runWendu("convert " + drawing.string() + " " + drawing.string() + " --force", dir).status,
        0);
    EXPECT_EQ(cleanEntities(drawing), 4);
}

// The save commands of a session: over the damaged file they ask, and no (the default, or the
// end of a script) keeps the file as it was.
TEST_F(DamagedInput, SaveCommandsAskBeforeReplacingIt) {
    const std::string d = drawing.string();
    struct Case {
        const char* name;
        std::string options, script;
        bool replaced;
        std::string said;
    } cases[] = {
        {"SAVEAS over it, the script ends at the question", "--drawing " + d, "SAVEAS " + d + "\n",
         false, "The repairs left out 1 record of " + d + "; replace it"},
        {"Enter is no", "--drawing " + d, "SAVEAS " + d + "\n\n", false,
         "The drawing was not saved over " + d},
        {"yes replaces it", "--drawing " + d, "SAVEAS " + d + "\nYes\n", true, "Saved " + d},
        {"QSAVE after OPEN asks too", "", "OPEN " + d + "\nQSAVE\nNo\n", false,
         "The drawing was not saved over"},
        {"another file is saved without asking", "--drawing " + d,
         "SAVEAS " + (dir / "other.dxf").string() + "\n", false, "Saved "},
        {"--force already agreed", "--drawing " + d + " --force", "SAVEAS " + d + "\n", true,
         "Saved " + d},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(drawing, std::ios::binary) << text;
        std::ofstream(dir / "s.scr") << c.script;
        const test_support::ProgramRun r = runWendu(
            "run " + (dir / "s.scr").string() + " --echo --registry r.ini " + c.options, dir);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
        if (c.replaced)
            EXPECT_EQ(cleanEntities(drawing), 4);
        else
            EXPECT_EQ(fileText(drawing), text);
    }
    EXPECT_EQ(cleanEntities(dir / "other.dxf"), 4);
}

}  // namespace
}  // namespace wendu::host
