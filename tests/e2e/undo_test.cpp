// UNDO, U and REDO as a user runs them: whole commands taken back, the drawing exactly as it
// was, handles, groups and dictionaries included; cancelled commands too.
#include <gtest/gtest.h>

#include "host/dxf/dxf_writer.h"
#include "tests/support/ezdxf_check.h"
#include "tests/support/headless_session.h"
#include "tests/support/program_run.h"

namespace wendu::test_support {
namespace {

const std::string kData = std::string(WENDU_SOURCE_DIR) + "/data";

class Undo : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = freshTestFolder("wendu-undo-"); }
    void TearDown() override { fs::remove_all(dir_); }

    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return (dir_ / name).string();
    }
    // `wendu run` of a script with the shipped data, a registry of the test's own.
    ProgramRun run(const std::string& script, const std::string& drawing,
                   const std::string& out) const {
        std::string args = "run " + write(out + ".txt", script) + " --install-dir " + kData +
                           " --registry reg.ini --out " + out;
        if (!drawing.empty()) args += " --drawing " + drawing;
        return runWendu(args, dir_);
    }
    // The drawing as our writer writes it after reading it: two drawings are the same when
    // these texts are.
    std::string canonical(const std::string& name) const {
        host::Database db;
        host::ReadResult read = host::readDxfFile((dir_ / name).string(), db);
        EXPECT_TRUE(read.ok) << name << ": " << read.error;
        return host::writeDxf(db);
    }
    std::size_t modelCount(const std::string& name) const {
        host::Database db;
        EXPECT_TRUE(host::readDxfFile((dir_ / name).string(), db).ok);
        return db.getAs<BlockRecord>(db.modelSpace())->entities.size();
    }
    fs::path dir_;
};

// An example cut before the command under test: the part before makes the drawing, the rest
// is the command. One UNDO (n for n commands) leaves the drawing as it was read, handle for
// handle, with its groups, dictionaries, blocks, layers and extended data; REDO brings the
// command's work back exactly.
TEST_F(Undo, UndoGivesTheDrawingAsItWasAndRedoTheWorkAgain) {
    struct Case {
        std::string name, example, command, undo, said;
        std::string after = {};  // typed after the example's rest; a whole example when no command
    } cases[] = {
        // A whole signs placement: posts, signs, plates, descriptions, leaders, groups, blocks
        // read from the catalogue, a sign added to an existing group.
        {"signs", "signs.txt", "Znaki", "UNDO\n\n", "Undone: Znaki"},
        // Existing arrows, a head and descriptions moved to another layer, attributes changed,
        // crosses drawn over them; then a coordinate label.
        {"removal", "removal.txt", "W_Likwidacja", "UNDO 2\n",
         "Undone: W_Wspolrzedne W_Likwidacja"},
        // Chainage texts, the answers kept as extended data of the existing axis; two runs.
        {"chainage", "chainage.txt", "W_Kilometraz", "UNDO 2\n",
         "Undone: W_Kilometraz W_Kilometraz"},
        // A layer of the drawing changed: colour, locked, then current.
        {"layer", "", "-LAYER\nColor\n3\nEdges\nLock\nEdges\nSet\n0\n\n", "U\n", "Undone: -LAYER"},
        // Everything of the signs example scaled: the inserts' attributes, which are objects of
        // their own, come back with their inserts.
        {"scale", "signs.txt", "", "U\n", "Undone: SCALE", "SCALE\nall\n\n0,0\n2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string before, command;
        if (c.example.empty()) {
            before = "-LAYER\nMake\nEdges\n\nLINE\n0,0\n10,0\n\n";
            command = c.command;
        } else if (c.command.empty()) {
            before = fileText(fs::path(WENDU_SOURCE_DIR) / "examples" / c.example);
        } else {
            const std::string text = fileText(fs::path(WENDU_SOURCE_DIR) / "examples" / c.example);
            const auto cut = text.find("\n" + c.command + "\n");
            ASSERT_NE(cut, std::string::npos);
            before = text.substr(0, cut + 1);
            command = text.substr(cut + 1);
        }
        command += c.after;
        const std::string base = c.name + "-base.dxf", done = c.name + "-done.dxf";
        ASSERT_EQ(run(before, "", base).status, 0);
        ProgramRun r = run(command, base, done);
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_NE(canonical(done), canonical(base));  // the command did change the drawing

        r = run(command + c.undo, base, c.name + "-undone.dxf");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
        EXPECT_EQ(canonical(c.name + "-undone.dxf"), canonical(base));

        r = run(command + c.undo + "REDO\nREDO\n", base, c.name + "-redone.dxf");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(canonical(c.name + "-redone.dxf"), canonical(done));
    }
}

// A command cancelled half-way keeps what it drew; one UNDO takes all of it back.
TEST_F(Undo, CancelledCommandKeepsItsWorkAndOneUndoTakesItBack) {
    ProgramRun base = run("LINE\n0,-3.5\n80,-3.5\n\nLINE\n0,3.5\n80,3.5\n\n", "", "base.dxf");
    ASSERT_EQ(base.status, 0) << base.err;
    struct Case {
        std::string name, command;
        std::size_t entitiesKept;  // in model space after the cancel
    } cases[] = {
        // Two segments drawn, cancelled at the third point.
        {"line", "LINE\n0,0\n10,0\n20,5\n*cancel*\n", 4},
        // The road line turned into a polyline and a double marking drawn on it, cancelled at
        // the description leader, then the dialog closed.
        {"marking",
         "W_Linie\nMarking = P-4\nState = Designed\npress Draw\n40,3.5\n10,3.5\n40,3.5\n"
         "*cancel*\n*cancel*\n",
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun kept = run(c.command, "base.dxf", c.name + "-kept.dxf");
        ASSERT_EQ(kept.status, 0) << kept.err;
        EXPECT_EQ(modelCount(c.name + "-kept.dxf"), c.entitiesKept);
        ProgramRun undone = run(c.command + "U\n", "base.dxf", c.name + "-undone.dxf");
        ASSERT_EQ(undone.status, 0) << undone.err;
        EXPECT_EQ(canonical(c.name + "-undone.dxf"), canonical("base.dxf"));
    }
}

// Three drawing commands, UNDO 2, REDO: the first two commands' work, as an independent
// reader sees it.
TEST_F(Undo, UndoTwoThenRedoKeepsTheFirstTwoCommands) {
    ProgramRun r =
        run("LINE\n0,0\n10,0\n\nCIRCLE\n5,5\n2\nARC\n0,0\n5,5\n10,0\n"
            "UNDO 2\nREDO\n",
            "", "out.dxf");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Undone: ARC CIRCLE"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Redone: CIRCLE"), std::string::npos) << r.out;
    EzdxfRun read = readWithEzdxf(dir_ / "out.dxf",
                                  "print(sorted(e.dxftype() for e in d.modelspace()))\n"
                                  "c = d.modelspace().query('CIRCLE')[0]\n"
                                  "print(c.dxf.center, c.dxf.radius)\n");
    if (read.status == 77) GTEST_SKIP() << "ezdxf is not installed";
    ASSERT_EQ(read.status, 0) << read.output;
    EXPECT_NE(read.output.find("audit 0\n['CIRCLE', 'LINE']\n(5.0, 5.0, 0.0) 2.0"),
              std::string::npos)
        << read.output;
}

// What UNDO and REDO say, and what they refuse.
TEST_F(Undo, UndoAndRedoMessages) {
    struct Case {
        std::string script;
        int status;
        std::string said;
    } cases[] = {
        {"U\n", 0, "Nothing to undo."},
        {"REDO\n", 0, "Nothing to redo."},
        {"LINE\n0,0\n1,0\n\nUNDO 5\n", 0, "Undone: LINE\nEverything has been undone."},
        {"LINE\n0,0\n1,0\n\nU\nREDO\nREDO\n", 0, "Redone: LINE\nCommand: \nNothing to redo."},
        // A new command after UNDO: nothing left to redo.
        {"LINE\n0,0\n1,0\n\nU\nCIRCLE\n0,0\n1\nREDO\n", 0, "Nothing to redo."},
        // Commands that change nothing are no steps: U takes back the LINE.
        {"LINE\n0,0\n1,0\n\nREGEN\nUCS\n\nU\n", 0, "Undone: LINE\n"},
        {"UNDO\nmany\n", 1, "is not a number of operations"},
        {"UNDO 0\n", 1, "is not a number of operations"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ProgramRun r = run(c.script, "", "out.dxf");
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE((r.out + r.err).find(c.said), std::string::npos) << r.out << r.err;
    }
}

// Picks and selections after UNDO and REDO see the drawing as it now is: an undone line cannot
// be erased, a redone one can, and a line put back by undoing its erasure is found again.
TEST_F(Undo, PicksFollowUndoAndRedo) {
    struct Case {
        const char* name;
        const char* script;
        std::size_t left;
    };
    const Case cases[] = {
        {"undone line is not picked", "LINE\n0,0\n10,0\n\nU\nERASE\n5,0\n\n", 0},
        {"redone line is picked", "LINE\n0,0\n10,0\n\nU\nREDO\nERASE\n5,0\n\n", 0},
        {"line put back is picked again",
         "LINE\n0,0\n10,0\n\nERASE\n5,0\n\nU\nLINE\n0,5\n10,5\n\nERASE\n5,0\n\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun r = run(c.script, "", "picks.dxf");
        ASSERT_EQ(r.status, 0) << r.err << r.out;
        EXPECT_EQ(modelCount("picks.dxf"), c.left) << r.out;
    }
}

}  // namespace
}  // namespace wendu::test_support
