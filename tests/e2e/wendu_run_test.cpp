// The `wendu` program as a user runs it: scripts in, drawings and messages out.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "host/dxf/dxf_reader.h"

namespace wendu::host {
namespace {

namespace fs = std::filesystem;

// What one run of the program left behind: its exit status and the whole text of both streams. The
// status starts at -1, which is also what run() gives for a program that did not exit normally, so
// it cannot pass for the 0, 1 or 2 the tests expect.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// Runs the program with `args` (already quoted for the shell), in a fresh folder.
class WenduRun : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name together keep tests that run at the same time in
        // separate folders.
        dir_ = fs::temp_directory_path() /
               ("wendu-e2e-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier process with the same id would bring old files along, and a
        // stale out.dxf would spoil the checks that nothing was written.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string write(const std::string& name, const std::string& text) const {
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the program is started on it.
        std::ofstream(path(name)) << text;
        return path(name);
    }
    static std::string slurp(const std::string& file) {
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs the program through the shell and waits for it. Both streams go to files in the test's
    // folder, which the next run overwrites, so they are read into the result before returning.
    Outcome run(const std::string& args) const {
        Outcome r;
        // The registry option goes after the caller's arguments, so a test that passes just "run"
        // still gives no script. Settings stay in the test's own reg.ini.
        std::string cmd = std::string(WENDU_BINARY) + " " + args + " --registry " +
                          path("reg.ini") + " >" + path("stdout") + " 2>" + path("stderr");
        // rfind with position 0 matches only at the start, so this is a prefix test. These two
        // subcommands are called without --registry; the redirections stay the same.
        if (args.rfind("commands", 0) == 0 || args.rfind("convert", 0) == 0)
            cmd = std::string(WENDU_BINARY) + " " + args + " >" + path("stdout") + " 2>" +
                  path("stderr");
        int raw = std::system(cmd.c_str());
        // system() returns a wait status, not the exit code: an exit with 2 has to be unpacked by
        // WEXITSTATUS, and an end by a signal becomes -1.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = slurp(path("stdout"));
        r.err = slurp(path("stderr"));
        return r;
    }
    fs::path dir_;
};

TEST_F(WenduRun, ExampleScriptWritesADrawing) {
    std::string script = std::string(WENDU_SOURCE_DIR) + "/examples/road_edges.txt";
    Outcome r = run("run " + script + " --out " + path("out.dxf") + " --echo --install-dir " +
                    std::string(WENDU_SOURCE_DIR) + "/data");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    Database db;
    ReadResult read = readDxfFile(path("out.dxf"), db);
    ASSERT_TRUE(read.ok) << read.error;
    // An empty repair list means our reader took the file as it stood, without having to mend
    // anything.
    EXPECT_TRUE(read.repairs.empty());
    auto* space = db.getAs<BlockRecord>(db.modelSpace());
    ASSERT_EQ(space->entities.size(), 6u);
    for (Handle h : space->entities) EXPECT_EQ(db.getAs<Entity>(h)->layer, "Edges");
    EXPECT_EQ(db.record<Layer>(TableId::Layer, "Edges")->color, 1);
    // The plug-in was loaded, its menu toggled and its macro commands sent.
    EXPECT_NE(r.out.find("Menu group \"Wendu1_5\" unloaded."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("macro TabKier is not available in this host"), std::string::npos);
}

// The numbers of a header variable or of the active viewport record, by group code.
std::map<int, double> valuesOf(const Tags& tags) {
    std::map<int, double> out;
    // emplace keeps the first value when a group code repeats, and atof turns text that is no
    // number into 0. Callers index the map with [], so an absent code reads as 0 too.
    for (const Tag& t : tags) out.emplace(t.code, std::atof(t.value.c_str()));
    return out;
}

TEST_F(WenduRun, SavedDrawingsOpenOnTheirContentAndLoadedOnesKeepTheirView) {
    // Content far from the template's square (0,0)-(100,100).
    std::string script = write("far.scr", "LINE\n412,180\n620,387.5\n\nCIRCLE\n500,300\n5\n");
    ASSERT_EQ(run("run " + script + " --out " + path("far.dxf")).status, 0);
    Database db;
    ASSERT_TRUE(readDxfFile(path("far.dxf"), db).ok);
    auto header = [&](const char* name) { return valuesOf(db.headerVar(name)->tags); };
    // The LINE alone sets these extents: the circle spans 495 to 505 by 295 to 305, inside the
    // line's box.
    EXPECT_EQ(header("$EXTMIN")[10], 412);
    EXPECT_EQ(header("$EXTMIN")[20], 180);
    EXPECT_EQ(header("$EXTMAX")[10], 620);
    EXPECT_EQ(header("$EXTMAX")[20], 387.5);
    auto view = valuesOf(db.record<Record>(TableId::VPort, "*Active")->extra());
    // The middle of the box: (412 + 620) / 2 = 516 and (180 + 387.5) / 2 = 283.75.
    EXPECT_DOUBLE_EQ(view[12], 516);
    EXPECT_DOUBLE_EQ(view[22], 283.75);
    // The whole box in the view at its aspect ratio, and not much more.
    EXPECT_GE(view[40], 207.5);
    // Code 40 is the view's height and 41 its width divided by its height, so the product is the
    // visible width. The box is 620 - 412 = 208 wide and 387.5 - 180 = 207.5 high.
    EXPECT_GE(view[40] * view[41], 208);
    // The bound adds the heights needed for the width and for the height, each with a fifth to
    // spare, so it holds whichever side decides the zoom. At an aspect of 1 it would be 249.6 +
    // 249 = 498.6.
    EXPECT_LT(view[40], 1.2 * 208 / view[41] + 1.2 * 207.5);
    // Printed to fit the paper: the box's corners land on the sheet.
    const double scale = header("$PSVPSCALE")[40];
    auto base = header("$PINSBASE");
    auto paper = header("$PLIMMAX");
    // A model coordinate lands on the sheet at base + coordinate * scale. Both ends of the box
    // must fall strictly between 0 and the paper's limit.
    for (double x : {412.0, 620.0}) {
        EXPECT_GT(base[10] + x * scale, 0);
        EXPECT_LT(base[10] + x * scale, paper[10]);
    }
    for (double y : {180.0, 387.5}) {
        EXPECT_GT(base[20] + y * scale, 0);
        EXPECT_LT(base[20] + y * scale, paper[20]);
    }

    // A loaded drawing its script adds nothing to keeps its own view and extents.
    std::string text = slurp(path("far.dxf"));
    // The group code with its padding and the value on the next line, as the writer puts them, so
    // that a bare 516.0 elsewhere is not taken for the view's centre.
    const std::string centre = " 12\n516.0\n";
    ASSERT_NE(text.find(centre), std::string::npos);
    // 123.5 is not the middle of the content, so finding it again after the run shows that the
    // view was kept and not worked out anew.
    text.replace(text.find(centre), centre.size(), " 12\n123.5\n");
    write("own.dxf", text);
    std::string nothing = write("nothing.scr", "REGEN\n");
    ASSERT_EQ(run("run " + nothing + " --drawing " + path("own.dxf") + " --out " + path("kept.dxf"))
                  .status,
              0);
    Database kept;
    ASSERT_TRUE(readDxfFile(path("kept.dxf"), kept).ok);
    EXPECT_EQ(valuesOf(kept.record<Record>(TableId::VPort, "*Active")->extra())[12], 123.5);
    // The same drawing with a line added opens on its new content.
    std::string more = write("more.scr", "LINE\n700,180\n710,190\n\n");
    ASSERT_EQ(
        run("run " + more + " --drawing " + path("own.dxf") + " --out " + path("more.dxf")).status,
        0);
    Database grown;
    ASSERT_TRUE(readDxfFile(path("more.dxf"), grown).ok);
    // The added line stretches the box from 412..620 to 412..710, so the centre moves to (412 +
    // 710) / 2 = 561 and the planted 123.5 is gone.
    EXPECT_EQ(valuesOf(grown.headerVar("$EXTMAX")->tags)[10], 710);
    EXPECT_DOUBLE_EQ(valuesOf(grown.record<Record>(TableId::VPort, "*Active")->extra())[12], 561);
}

TEST_F(WenduRun, BadAnswerStopsWithItsLineAndWritesNothing) {
    std::string script = write("bad.scr", "LINE\n0,0\n10,zero\n\n");
    Outcome r = run("run " + script + " --out " + path("out.dxf"));
    EXPECT_EQ(r.status, 1);
    // The bad point "10,zero" is the script's third line. The message starts with the script's
    // path as given, then the line number.
    EXPECT_NE(r.err.find(script + ":3: "), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(path("out.dxf")));

    std::string unknown = write("unknown.scr", "NOSUCH\n");
    r = run("run " + unknown + " --out " + path("out.dxf"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(unknown + ":1: unknown command \"NOSUCH\""), std::string::npos) << r.err;
}

TEST_F(WenduRun, ScriptEndingInsideAQuestionIsCancelledCleanly) {
    // Two points make one segment, and the script ends while LINE still asks for the next. That
    // ending is no error: the status is 0 and the segment is saved.
    std::string script = write("cut.scr", "LINE\n0,0\n5,5\n");
    Outcome r = run("run " + script + " --out " + path("out.dxf"));
    ASSERT_EQ(r.status, 0) << r.err;
    Database db;
    ASSERT_TRUE(readDxfFile(path("out.dxf"), db).ok);
    EXPECT_EQ(db.getAs<BlockRecord>(db.modelSpace())->entities.size(), 1u);
}

TEST_F(WenduRun, UnusableArgumentsAndDrawings) {
    EXPECT_EQ(run("run").status, 2);
    // The script exists and is empty, so the pick box is the only thing to object to.
    EXPECT_EQ(run("run " + write("s.scr", "") + " --pickbox -1").status, 2);
    std::string garbage = write("garbage.dxf", "this is not a drawing\n");
    Outcome r = run("run " + write("t.scr", "") + " --drawing " + garbage);
    // A drawing that cannot be read gives 2, like a bad argument; 1 is the status of a script that
    // fails while running.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("garbage.dxf"), std::string::npos);
    r = run("convert " + path("missing.dxf") + " " + path("out.dxf"));
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(fs::exists(path("out.dxf")));
}

TEST_F(WenduRun, CommandsListsTheGroup) {
    Outcome r = run("commands");
    ASSERT_EQ(r.status, 0) << r.err;
    int wendu = 0;
    std::istringstream lines(r.out);
    // The space after the name belongs to the match: a line starting with a longer word such as
    // Wendu1_5 is not counted.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Wendu ", 0) == 0) ++wendu;
    EXPECT_EQ(wendu, 55) << r.out;  // the 53 of the table, W_Ustawienia and P21
    // The spaces are part of the check: both names must stand in one row, in padded columns.
    EXPECT_NE(r.out.find("P18              P19"), std::string::npos) << r.out;
}

TEST_F(WenduRun, MissingInstallationDegradesWithMessages) {
    std::string script = write("s.scr", "W_Menu\nWenduMan\nOWendu\n");
    // The folder is new for each test and nothing creates "nowhere" in it, so the installation is
    // surely missing. The commands then answer with messages and the script still ends with 0.
    Outcome r = run("run " + script + " --install-dir " + path("nowhere"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Cannot open the menu file"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace wendu::host
