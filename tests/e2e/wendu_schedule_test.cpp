// `wendu schedule` as a user runs it: what it says about drawings it cannot read, arguments it
// cannot use, descriptions it cannot count and files it cannot write.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "host/database/database.h"
#include "host/dxf/dxf_writer.h"
#include "tests/support/program_run.h"
#include "tests/support/test_folder.h"

namespace wendu::host {
namespace {

namespace fs = std::filesystem;

using Outcome = test_support::ProgramRun;

// Runs `wendu schedule` on a small drawing built directly in the database, without a script. Each
// test calls drawing() for the file, passes its path to run(), then checks the exit status, the
// messages and the files left in the folder. Status 2 stands for arguments or drawings that cannot
// be used, and 1 for a run that did its work but could not count or write everything.
class WenduSchedule : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    static std::string slurp(const std::string& file) { return test_support::fileText(file); }
    Outcome run(const std::string& args) const {
        return test_support::runWendu("schedule " + args, dir_);
    }

    // A drawing with one good and one spoilt arrow description.
    std::string drawing() const {
        // Each call builds the same content and writes it over arrows.dxf, so calling it twice in
        // one test gives the same path twice.
        Database db = Database::makeNew();
        // The first area reads as a number; the second has a decimal comma and a unit, and is the
        // one the schedule must report.
        for (const char* area : {"1.59", "1,59 m2"}) {
            auto insert = std::make_unique<Insert>();
            insert->block = "P_Description_Horizontal";
            // The insert goes in first because its attributes need its handle as their owner. The
            // pointer is empty after the move, so the insert is reached through the handle from
            // here on.
            const Handle id = db.appendToModelSpace(std::move(insert));
            for (auto [tag, text] : {std::pair{"Symbol", "P-8A"},
                                     {"Length", "Long"},
                                     {"Area", area},
                                     {"State", "Desi."}}) {
                auto attribute = std::make_unique<Attrib>();
                attribute->tag = tag;
                attribute->text = text;
                attribute->owner = id;
                const Handle a = db.add(std::move(attribute));
                // The link is kept on both sides: the attribute names its owner, and the insert
                // lists the attribute's handle.
                db.getAs<Insert>(id)->attribs.push_back(a);
            }
        }
        const std::string file = path("arrows.dxf");
        // EXPECT and not ASSERT, since ASSERT returns without a value and this function returns a
        // string.
        EXPECT_TRUE(writeDxfFile(db, file).ok);
        return file;
    }

    // The folder must be declared before the reference to its path: members are initialised in the
    // order of declaration.
    const test_support::TestFolder folder_{"wendu-schedule-e2e-"};
    const fs::path& dir_ = folder_.path;
};

TEST_F(WenduSchedule, UnusableArgumentsAndUnreadableDrawings) {
    const struct {
        std::string args;
        const char* message;
    } cases[] = {
        {"", "usage: wendu schedule DRAWING"},
        {path("missing.dxf"), "missing.dxf"},
        {drawing() + " --csv", "--csv needs a value"},
        {drawing() + " --pdf x.pdf", "unknown option --pdf"},
        {drawing() + " " + drawing(), "unexpected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome r = run(c.args);
        // Every case here must be turned down with 2, whether the fault is in the options or in
        // the drawing.
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST_F(WenduSchedule, DescriptionsItCannotCountAreListedAndTheFilesStillWritten) {
    const Outcome r = run(drawing() + " --csv " + path("s.csv") + " --json " + path("s.json") +
                          " --xlsx " + path("s.xlsx"));
    // The status is 1 because of the one spoilt description, although the table is printed and all
    // three files are written. A script can tell an incomplete count from a full one by it.
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("| P-8A "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("not counted: handle "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Area \"1,59 m2\" is not a number"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("1 description(s) could not be counted"), std::string::npos) << r.err;
    for (const char* file : {"s.csv", "s.json", "s.xlsx"})
        EXPECT_TRUE(fs::exists(path(file))) << file;
    // Inside the JSON string the quotes around the area are escaped, so the text looked for holds
    // backslashes that the console message above does not.
    EXPECT_NE(slurp(path("s.json")).find("\"problem\": \"Area \\\"1,59 m2\\\" is not a number"),
              std::string::npos);
}

TEST_F(WenduSchedule, AFileThatCannotBeWrittenLeavesTheOldOneAndSaysWhy) {
    const std::string file = drawing();
    // A workbook in a folder that does not exist; a CSV over a file that is a folder.
    fs::create_directories(path("taken.csv"));
    // Both outputs fail in the same run and both must be named: one failure may not hide the
    // other.
    const Outcome r = run(file + " --xlsx " + path("none/s.xlsx") + " --csv " + path("taken.csv"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("none/s.xlsx"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("taken.csv: cannot be replaced"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_directory(path("taken.csv")));
    // No temporary file may stay beside the target when replacing it fails.
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().string().find(".wendu-tmp"), std::string::npos) << entry.path();
}

}  // namespace
}  // namespace wendu::host
