// The signs dialog "Znaki": run from the command table with dialog lines and picks in the
// headless host, or opened directly to look at its controls; placements are read back from
// the saved drawing.
#include "signs/signs_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "signs/catalogue_roots.h"
#include "records/dialog_memory.h"
#include "tests/signs/signs_fixture.h"

namespace wendu::signs_test {
namespace {

constexpr double kEps = 1e-9;

// A plug-in path ("\" separators) as this system writes it.
std::string slashed(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

// Picks of an Insert: a horizontal axis, the post at (5, 5), a leader straight up to (5, 8).
constexpr char kInsertPicks[] = "press Insert\n0,0\n10,0\n5,5\n5,8\n\n";

class SignsDialog : public SignsFixture {
  protected:
    // Runs "Znaki" with the dialog lines; the drawing's settings put signs at scale 1.
    void run(const std::string& lines) {
        ASSERT_TRUE(runScript("Znaki\n" + lines, [] { unitScaleSettings(); }))
            << host->error() << out.str();
    }
    // A dialog opened on the current host, as the command opens it, but kept for looking at.
    std::unique_ptr<Znaki_dlg> open(DialogMemory& memory) {
        auto dialog = std::make_unique<Znaki_dlg>(memory);
        dialog->onInit();
        return dialog;
    }
    static std::vector<std::string> rows(Znaki_dlg& dialog) {
        std::vector<std::string> out;
        for (int r = 0; r < dialog.signs().rowCount(); ++r)
            out.push_back(dialog.signs().itemText(r, 0));
        return out;
    }
    static int pictureIndex(Znaki_dlg& dialog, const std::string& caption) {
        for (int i = 0; i < dialog.pictures().itemCount(); ++i)
            if (dialog.pictures().itemCaption(i) == caption) return i;
        return -1;
    }
};

TEST_F(SignsDialog, BottomRowIsPlacedFirstAndTopRowEndsOnTop) {
    // Rows A-30 (top), A-7, A-1 (bottom).
    run("Catalogue = Wendu 1.5/Warning\n"
        "Drawings = A-30\npress +\nDrawings = A-7\npress +\nDrawings = A-1\npress +\n" +
        std::string(kInsertPicks) + "press Close\n");
    const Saved s = saved();
    const auto signs = s.signs();
    ASSERT_EQ(signs.size(), 3u);
    const char* order[] = {"A-1", "A-7", "A-30"};
    const double ys[] = {8, 10, 13};  // heights 2, 3
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(signs[i]->block, order[i]);
        EXPECT_NEAR(signs[i]->position.x, 5, kEps);
        EXPECT_NEAR(signs[i]->position.y, ys[i], kEps);
    }
    // The dialog took the texts it shows into the descriptions, and regenerated afterwards.
    const auto descriptions = s.inserts(kDescriptionBlock);
    ASSERT_EQ(descriptions.size(), 3u);
    EXPECT_EQ(s.texts(*descriptions[0]).at("Size"), "Huge");
    EXPECT_EQ(s.texts(*descriptions[0]).at("Irradiation"), "I Generation");
    EXPECT_EQ(s.texts(*descriptions[0]).at("State"), "Desi.");
    EXPECT_NE(out.str().find("Regenerating"), std::string::npos);
}

TEST_F(SignsDialog, EmptyListPlacesThePictureListSelectionOrNothing) {
    struct Case {
        const char* name;
        const char* lines;
        std::vector<std::string> placed;
    } cases[] = {
        {"a drawing selected", "Catalogue = Wendu 1.5/Warning\nDrawings = A-7\n", {"A-7"}},
        {"nothing selected", "Catalogue = Wendu 1.5/Warning\n", {}},
        {"a folder selected", "Drawings = Warning\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a sign the picks are never asked for: the script's next line goes to the
        // dialog, which refuses a point, so the no-sign cases press Close at once.
        const std::string picks = c.placed.empty() ? "press Insert\n" : kInsertPicks;
        ReplaceDialogMemory(std::make_unique<DialogMemory>());
        run(std::string(c.lines) + picks + "press Close\n");
        const Saved s = saved();
        std::vector<std::string> placed;
        for (const Insert* sign : s.signs()) placed.push_back(sign->block);
        EXPECT_EQ(placed, c.placed);
        if (c.placed.empty()) {
            EXPECT_TRUE(s.model().empty());
            EXPECT_EQ(out.str().find("Pick first point"), std::string::npos);
        }
    }
}

TEST_F(SignsDialog, SignsListButtonsAddMoveAndRemoveRows) {
    start("");
    DialogMemory memory;
    auto dialog = open(memory);
    ASSERT_TRUE(dialog->tree().selectItem(dialog->tree().children(kNoTreeItem).front()));
    dialog->onChange(Znaki_dlg::kTree);
    // The built-in root shows its category folders: "+" on a folder adds nothing.
    const int folder = pictureIndex(*dialog, "Warning");
    ASSERT_GE(folder, 0);
    dialog->onPictureDoubleClick(folder);  // opens the folder in the picture list
    for (const char* code : {"A-1", "A-7", "A-30"}) {
        const int i = pictureIndex(*dialog, code);
        ASSERT_GE(i, 0) << code;
        dialog->pictures().record()->selected = i;
        dialog->addSelectedDrawing();
    }
    EXPECT_EQ(rows(*dialog), (std::vector<std::string>{"A-1", "A-7", "A-30"}));
    EXPECT_EQ(slashed(dialog->signs().itemText(0, 1)), signPath("A-1"));

    struct Step {
        int select;  // row selected before the button
        void (Znaki_dlg::*button)();
        std::vector<std::string> rows;
        int selectedAfter;
    } steps[] = {
        {0, &Znaki_dlg::moveSelectedSignUp, {"A-1", "A-7", "A-30"}, 0},    // first: nothing
        {2, &Znaki_dlg::moveSelectedSignDown, {"A-1", "A-7", "A-30"}, 2},  // last: nothing
        {2, &Znaki_dlg::moveSelectedSignUp, {"A-1", "A-30", "A-7"}, 1},
        {0, &Znaki_dlg::moveSelectedSignDown, {"A-30", "A-1", "A-7"}, 1},
        {1, &Znaki_dlg::moveSelectedSignDown, {"A-30", "A-7", "A-1"}, 2},
        {1, &Znaki_dlg::removeSelectedSign, {"A-30", "A-1"}, -1},
        {-1, &Znaki_dlg::removeSelectedSign, {"A-30", "A-1"}, -1},  // no row: nothing
    };
    for (const Step& step : steps) {
        if (step.select >= 0) {
            ASSERT_TRUE(dialog->signs().selectRow(step.select));
        } else {
            dialog->signs().clearSelection();
        }
        (dialog.get()->*step.button)();
        EXPECT_EQ(rows(*dialog), step.rows);
        EXPECT_EQ(dialog->signs().selectedRow(), step.selectedAfter);
    }
    // The paths move with their rows, and the placement takes the bottom row first.
    std::vector<std::string> files = dialog->signFiles();
    for (std::string& file : files) file = slashed(file);
    EXPECT_EQ(files, (std::vector<std::string>{signPath("A-1"), signPath("A-30")}));

    // Double clicks in the picture list: a drawing is added, a path that is gone is not.
    dialog->signs().deleteAllRows();
    const int sign = pictureIndex(*dialog, "A-7");
    dialog->onPictureDoubleClick(sign);
    EXPECT_EQ(rows(*dialog), std::vector<std::string>{"A-7"});
    fs::remove(signPath("A-7"));
    dialog->onPictureDoubleClick(sign);
    dialog->pictures().record()->selected = sign;
    dialog->addSelectedDrawing();
    EXPECT_EQ(rows(*dialog), std::vector<std::string>{"A-7"});
}

TEST_F(SignsDialog, ChoicesSurviveTheNextOpening) {
    // The first opening: state, size, irradiation, mounting, folder, both boxes; one
    // placement as blocks reads the boxes.
    run("State = Deleted\nSize = Small\nIrradiation = III Generation\nStand = Wysięgnik\n"
        "Catalogue = Wendu 1.5/Prohibition\nDrawings = B-1\n"
        "Grey Hatches = on\nInsert paralell to axis = on\n"
        "press Insert as block\n0,0\n\n"
        "press Close\n");
    DialogMemory* memory = CurrentDialogMemory();
    ASSERT_TRUE(memory);
    EXPECT_EQ(memory->stateIndex, 3);
    EXPECT_EQ(memory->signSize, 3);
    EXPECT_EQ(memory->irradiationIndex, 2);
    EXPECT_EQ(memory->folderCaption, "Prohibition");
    EXPECT_EQ(memory->greyFill, 1);
    EXPECT_EQ(memory->insertParallel, 1);
    EXPECT_EQ(LastMounting(), "Wysięgnik");
    EXPECT_EQ(saved().inserts("B-1").size(), 1u);

    // The second opening shows them.
    start("");
    auto dialog = open(*memory);
    auto selected = [&](int id) { return dialog->control(id)->value; };
    EXPECT_EQ(selected(Znaki_dlg::kStateCombo), "Deleted");
    EXPECT_EQ(selected(Znaki_dlg::kSizeCombo), "Small");
    EXPECT_EQ(selected(Znaki_dlg::kIrradiationCombo), "III Generation");
    EXPECT_EQ(selected(Znaki_dlg::kMountingCombo), "Wysięgnik");
    EXPECT_EQ(selected(Znaki_dlg::kGreyCheck), "1");
    EXPECT_EQ(selected(Znaki_dlg::kParallelCheck), "1");
    EXPECT_EQ(dialog->tree().itemText(dialog->tree().selectedItem()), "Prohibition");
    EXPECT_GE(pictureIndex(*dialog, "B-33"), 0);  // the folder is shown
    LastMounting() = kPost;
}

TEST_F(SignsDialog, CheckBoxesAreRememberedAsAtTheLastPlacement) {
    struct Case {
        const char* name;
        const char* lines;
        int greyFill;
    } cases[] = {
        {"ticked, nothing placed", "Grey Hatches = on\npress Close\n", 0},
        {"ticked and placed",
         "Grey Hatches = on\nCatalogue = Wendu 1.5/Warning\nDrawings = A-1\n"
         "press Insert as block\n0,0\n\npress Close\n",
         1},
        {"ticked, placed, unticked",
         "Grey Hatches = on\nCatalogue = Wendu 1.5/Warning\nDrawings = A-1\n"
         "press Insert as block\n0,0\n\nGrey Hatches = off\npress Close\n",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplaceDialogMemory(std::make_unique<DialogMemory>());
        run(c.lines);
        EXPECT_EQ(CurrentDialogMemory()->greyFill, c.greyFill);
    }
}

TEST_F(SignsDialog, InsertTakesTheMountingAndTheListIsEmptiedAfterEachPlacement) {
    // After the Insert the list is empty, so the second Insert places the picture-list
    // selection alone: A-30 twice in all would show the list was not emptied.
    run("Catalogue = Wendu 1.5/Warning\nDrawings = A-30\npress +\nDrawings = A-7\npress +\n" +
        std::string(kInsertPicks) + "Stand = Wysięgnik\n" + kInsertPicks + "press Close\n");
    const Saved s = saved();
    EXPECT_EQ(s.inserts("A-30").size(), 1u);
    EXPECT_EQ(s.inserts("A-7").size(), 2u);
    EXPECT_EQ(s.inserts(kPost).size(), 1u);
    EXPECT_EQ(s.inserts("Wysięgnik").size(), 1u);
    LastMounting() = kPost;
}

TEST_F(SignsDialog, LoadedRootsAreShownButTheirFoldersAreNotReselected) {
    const fs::path extra = dir / "Extra";
    fs::create_directories(extra / "Prohibition");
    fs::create_directories(extra / "Local");
    // "Load" adds the folder as a root and to the registry value.
    run("press Load\n" + extra.string() + "\npress Close\n");
    start("");
    EXPECT_EQ(ReadLoadedRoots(), std::vector<std::string>{extra.string()});

    DialogMemory memory;
    memory.folderCaption = "Local";  // only under the added root
    auto dialog = open(memory);
    const std::vector<TreeItem> roots = dialog->tree().children(kNoTreeItem);
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(dialog->tree().itemText(roots[0]), "Wendu 1.5");
    EXPECT_TRUE(dialog->tree().isExpanded(roots[0]));
    EXPECT_EQ(dialog->tree().itemText(roots[1]), extra.string());
    EXPECT_FALSE(dialog->tree().isExpanded(roots[1]));
    EXPECT_EQ(dialog->tree().children(roots[1]).size(), 2u);
    EXPECT_EQ(dialog->tree().selectedItem(), kNoTreeItem);

    // A caption found under both roots selects the built-in one.
    memory.folderCaption = "PROHIBITION";
    dialog = open(memory);
    const TreeItem selected = dialog->tree().selectedItem();
    ASSERT_NE(selected, kNoTreeItem);
    EXPECT_EQ(dialog->tree().parent(selected), dialog->tree().children(kNoTreeItem)[0]);
}

}  // namespace
}  // namespace wendu::signs_test
