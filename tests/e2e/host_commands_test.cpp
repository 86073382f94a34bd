// The host commands a working drawing needs, as a script runs them: saving, opening, erasing,
// listing, help, the view and plots.
#include <gtest/gtest.h>

#include "tests/support/headless_session.h"
#include "tests/support/program_run.h"

namespace wendu::test_support {
namespace {

class HostCommands : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = freshTestFolder("wendu-hostcmd-"); }
    void TearDown() override { fs::remove_all(dir_); }
    ProgramRun run(const std::string& script, const std::string& options = "") const {
        std::ofstream(dir_ / "s.txt") << script;
        return runWendu("run s.txt --registry reg.ini --echo " + options, dir_);
    }
    std::size_t entitiesIn(const std::string& file) const {
        host::Database db;
        if (!host::readDxfFile((dir_ / file).string(), db).ok) return 999;
        return db.getAs<BlockRecord>(db.modelSpace())->entities.size();
    }
    fs::path dir_;
};

const std::string kTwoLines = "LINE\n0,0\n10,0\n\nLINE\n0,5\n10,5\n\n";

TEST_F(HostCommands, SavingOpeningAndErasing) {
    struct Case {
        std::string name, script, options;
        std::string said;
        std::map<std::string, std::size_t> files;  // file: entities in it
    } cases[] = {
        {"SAVE writes to --out",
         kTwoLines + "SAVE\n\n",
         "--out a.dxf",
         "Saved a.dxf.",
         {{"a.dxf", 2}}},
        {"SAVE asks without --out",
         kTwoLines + "SAVE\nb.dxf\n",
         "",
         "Save drawing as: b.dxf",
         {{"b.dxf", 2}}},
        {"SAVEAS on one line, then QSAVE there",
         kTwoLines + "SAVEAS c.dxf\nERASE\n5,0\n\nQSAVE\n",
         "",
         "1 erased.",
         {{"c.dxf", 1}}},
        {"SAVEAS into a missing folder says so and saves nothing",
         kTwoLines + "SAVEAS nowhere/d.dxf\n",
         "",
         "The drawing was not saved: ",
         {}},
        {"OPEN asks about unsaved changes",
         kTwoLines + "SAVEAS e.dxf\nLINE\n0,9\n1,9\n\n"
                     "OPEN e.dxf\nNo\nERASE\nall\n\nQSAVE\n",
         "",
         "Save changes to e.dxf? [Yes/No/Cancel] <Yes>: No",
         {{"e.dxf", 0}}},
        {"UNDO after OPEN has nothing to undo",
         kTwoLines + "SAVEAS f.dxf\nOPEN f.dxf\nU\n",
         "",
         "Nothing to undo.",
         {{"f.dxf", 2}}},
        {"QUIT with No saves nothing, not even --out",
         kTwoLines + "QUIT\nNo\nLINE\n",
         "--out g.dxf",
         "Save changes to g.dxf?",
         {}},
        {"QUIT with Yes saves to --out",
         kTwoLines + "QUIT\n\n",
         "--out h.dxf",
         "Saved h.dxf.",
         {{"h.dxf", 2}}},
        {"QUIT Cancel goes on",
         kTwoLines + "QUIT\nCancel\nERASE\nall\n\n",
         "--out i.dxf",
         "2 erased.",
         {{"i.dxf", 0}}},
        {"ERASE leaves locked layers alone",
         "-LAYER\nMake\nL\n\nLINE\n0,0\n1,0\n\n-LAYER\nLock\nL\nSet\n0\n\nLINE\n0,2\n1,2\n\n"
         "ERASE\nall\n\n",
         "--out j.dxf",
         "1 erased. 1 on a locked layer.",
         {{"j.dxf", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& f : fs::directory_iterator(dir_)) fs::remove_all(f.path());
        ProgramRun r = run(c.script, c.options);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
        for (const auto& [file, count] : c.files) EXPECT_EQ(entitiesIn(file), count) << file;
        std::size_t dxf = 0;
        for (auto& f : fs::directory_iterator(dir_)) dxf += f.path().extension() == ".dxf";
        EXPECT_EQ(dxf, c.files.size());  // nothing else written
    }
}

TEST_F(HostCommands, ListHelpZoomAndPlot) {
    struct Case {
        std::string script;
        std::vector<std::string> said;
    } cases[] = {
        {"LINE\n0,0\n3,4\n\nLIST\n1.5,2\n",
         {"LINE\n  layer: 0\n  handle: ",
          "from: 0.0000,0.0000\n  to: 3.0000,4.0000\n  length: 5.0000"}},
        {"CIRCLE\n1,1\n2\nLIST 3,1\n", {"CIRCLE", "centre: 1.0000,1.0000", "radius: 2.0000"}},
        {"HELP\n",
         {"Commands of this host:", "\n  UNDO ", "\n  -PLOT ",
          "Commands of group Wendu:", "\n  W_Linie ", "line markings P-1A to P-25"}},
        {"? SAVEAS\n", {"SAVEAS: saves the drawing to another file", "asks: file name"}},
        {"HELP NOSUCH\n", {"Unknown command \"NOSUCH\"."}},
        {"LINE\n0,0\n100,0\n\nZOOM\n0,-10\n50,10\n-PLOT\nz.png\n\n", {"Plotted z.png."}},
        {"-PLOT\nz.bmp\n", {"unknown picture format"}},
        {"-PLOT\nz.png\n\n", {"Not plotted: the drawing is empty"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ProgramRun r = run(c.script);
        EXPECT_EQ(r.status, 0) << r.err;
        for (const std::string& s : c.said)
            EXPECT_NE(r.out.find(s), std::string::npos) << s << "\n" << r.out;
    }
}

}  // namespace
}  // namespace wendu::test_support
