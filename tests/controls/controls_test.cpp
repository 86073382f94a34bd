#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "controls/file_path.h"
#include "controls/preview_picture.h"
#include "controls/ui_combo.h"
#include "controls/ui_dwg_list_ctrl.h"
#include "controls/ui_list_ctrl.h"
#include "controls/ui_tree.h"
#include "host/database/database.h"
#include "host/session/headless_host.h"

namespace wendu {
namespace {

namespace fs = std::filesystem;
using host::Database;

// ---- fixtures ------------------------------------------------------------------------------

Picture solid(int width, int height, std::uint32_t colour) {
    Picture p;
    p.width = width;
    p.height = height;
    if (width > 0 && height > 0)
        p.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), colour);
    return p;
}

std::uint32_t pixel(const Picture& p, int x, int y) {
    return p.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) +
                    static_cast<std::size_t>(x)];
}

// The headless host, with stored previews for the drawings the test names; every other
// drawing gets whatever the headless host itself finds in it.
class PreviewHost : public host::HeadlessHost {
  public:
    using HeadlessHost::HeadlessHost;
    bool drawingPreview(const std::string& path, Bitmap& out) override {
        asked.push_back(path);
        auto it = previews.find(localPath(path));
        if (it == previews.end()) return HeadlessHost::drawingPreview(path, out);
        out = it->second;
        return true;
    }
    std::map<std::string, Bitmap> previews;  // by local path
    std::vector<std::string> asked;
};

struct Session {
    explicit Session(const std::string& answers = "")
        : db(Database::makeNew()), source("test.scr", answers), host(db, source, out, {}) {
        setHost(&host);
    }
    ~Session() { setHost(nullptr); }
    Database db;
    host::ScriptSource source;
    std::ostringstream out;
    PreviewHost host;
};

// A temporary folder, removed at the end; `plugin` is its path as the plug-in writes paths.
struct TempFolder {
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "wendu_controls_XXXXXX").string();
        if (mkdtemp(pattern.data())) root = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!root.empty()) fs::remove_all(root, ec);
    }
    void folder(const std::string& relative) const { fs::create_directories(root / relative); }
    void file(const std::string& relative, const std::string& content) const {
        std::ofstream(root / relative) << content;
    }
    // root + "\" + the pieces joined with "\".
    std::string plugin(const std::string& relative = "") const {
        std::string p = root.string();
        if (!relative.empty()) p += "\\" + relative;
        return p;
    }
    fs::path root;
};

// The sign catalogue folder of the drawing-list and file-path tests: subfolders whose names
// sort after the drawings, a folder with a dot, a drawing the host has a preview for, one it
// cannot read, and a file that is no drawing.
struct Catalogue : TempFolder {
    Catalogue() {
        folder("Wzory/Zakazu/B-1");
        folder("Wzory/Nakazu");
        folder("Wzory/E-4.old");
        folder("Empty");
        file("Wzory/A-7.dxf", "this is no drawing");
        file("Wzory/P-1A.dxf", "0\nEOF\n");
        file("Wzory/notes.txt", "not listed");
    }
};

// A dialog with the controls the tests attach to.
class KitDialog : public Dialog {
  public:
    static constexpr int kTree = 10, kList = 11, kState = 12, kSize = 13, kIrradiation = 14,
                         kMounting = 15, kName = 16;
    KitDialog() : Dialog("Kit", 200) {
        addControl(makeControl(kTree, ControlKind::Tree, "", "Folders"));
        addControl(makeControl(kList, ControlKind::List, "", "Drawings"));
        addControl(makeControl(kState, ControlKind::Combo, "", "State"));
        addControl(makeControl(kSize, ControlKind::Combo, "", "Size"));
        addControl(makeControl(kIrradiation, ControlKind::Combo, "", "Irradiation"));
        addControl(makeControl(kMounting, ControlKind::Combo, "", "Stand")).items = {{"Słupek"}};
        addControl(makeControl(kName, ControlKind::Edit, "", "Name"));
        addControl(makeControl(kIdOk, ControlKind::Button, "OK"));
    }
    bool onChange(int id) override {
        if (id == kTree) drawings.showFolder(tree.itemPath(tree.selectedItem()));
        return true;
    }
    UI_Tree tree;
    UI_DwgListCtrl drawings;
};

// ---- the 64 x 64 picture -------------------------------------------------------------------

struct FitCase {
    const char* name;
    int width, height;
    // Where the scaled bitmap lands in the picture.
    int left, top, right, bottom;
};

TEST(ControlsPicture, ScalesIntoTheMiddleOfAWhitePicture) {
    const FitCase cases[] = {
        {"wide", 200, 100, 0, 16, 64, 48},       {"tall", 100, 200, 16, 0, 48, 64},
        {"tiny, enlarged", 2, 1, 0, 16, 64, 48}, {"one pixel", 1, 1, 0, 0, 64, 64},
        {"odd height", 3, 2, 0, 10, 64, 53},     {"a hair line", 1000, 1, 0, 31, 64, 32},
        {"same size", 64, 64, 0, 0, 64, 64},     {"large square", 300, 300, 0, 0, 64, 64},
    };
    // The bits above the colour are not the picture's.
    constexpr std::uint32_t kColour = 0xFF3366CC;
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Picture picture = FitPicture(solid(c.width, c.height, kColour));
        ASSERT_EQ(picture.width, kPictureSize);
        ASSERT_EQ(picture.height, kPictureSize);
        ASSERT_EQ(picture.pixels.size(), 64u * 64u);
        int wrong = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                if (pixel(picture, x, y) != (inside ? 0x3366CCu : kPictureWhite)) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(ControlsPicture, KeepsOrientationAndAveragesWhenShrinking) {
    // Four quarters of different colours: the picture keeps each in its place.
    Picture quarters = solid(200, 100, 0);
    const std::uint32_t colours[2][2] = {{0xFF0000, 0x00FF00}, {0x0000FF, 0x000000}};
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            quarters.pixels[static_cast<std::size_t>(y * 200 + x)] = colours[y / 50][x / 100];
    Picture picture = FitPicture(quarters);
    int wrong = 0;
    for (int y = 16; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            if (pixel(picture, x, y) != colours[(y - 16) / 16][x / 32]) ++wrong;
    EXPECT_EQ(wrong, 0);

    // A fine black and white checkerboard halved: every pixel covers two of each, so grey.
    Picture board = solid(128, 128, 0);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            board.pixels[static_cast<std::size_t>(y * 128 + x)] = (x + y) % 2 ? 0xFFFFFF : 0;
    picture = FitPicture(board);
    EXPECT_EQ(pixel(picture, 0, 0), 0x808080u);
    EXPECT_EQ(pixel(picture, 63, 63), 0x808080u);
}

TEST(ControlsPicture, AnEmptyOrBrokenBitmapGivesAnEmptyPicture) {
    Picture short_ = solid(4, 4, 0x123456);
    short_.pixels.pop_back();
    Picture sizeOnly;
    sizeOnly.width = 10;
    sizeOnly.height = 10;
    const Picture cases[] = {solid(0, 0, 0), solid(10, 0, 0), solid(-3, 5, 0), short_, sizeOnly};
    for (const Picture& source : cases) {
        Picture picture = FitPicture(source);
        EXPECT_EQ(picture.width, 0);
        EXPECT_EQ(picture.height, 0);
        EXPECT_TRUE(picture.pixels.empty());
    }
}

// ---- file paths ----------------------------------------------------------------------------

TEST(ControlsFilePath, NamesOfAPath) {
    struct Case {
        std::string text, normalised, fileName, extension;
        bool folder;
        std::string title;
    };
    const Case cases[] = {
        {"C:\\Wzory\\P-1A.dwg", "C:\\Wzory\\P-1A.dwg", "P-1A.dwg", "dwg", false, "P-1A"},
        {"C:\\Wzory\\E-4.old", "C:\\Wzory\\E-4.old", "E-4.old", "old", false, "E-4"},
        {"C:\\Wzory\\Zakazu", "C:\\Wzory\\Zakazu", "Zakazu", "", true, "Zakazu"},
        {"C:\\Wzory\\B.1.dwg", "C:\\Wzory\\B.1.dwg", "B.1.dwg", "dwg", false, "B.1"},
        {"C:\\A\\B\\..", "C:\\A", "A", "", true, "A"},
        {"C:\\A.x\\B\\..\\", "C:\\A.x\\B\\..\\", "", "", true, ""},
        {"/data/Wzory\\P-1A.dwg", "/data/Wzory\\P-1A.dwg", "P-1A.dwg", "dwg", false, "P-1A"},
        {"/data.d/Wzory", "/data.d/Wzory", "Wzory", "", true, "Wzory"},
        {"Słupek.dwg", "Słupek.dwg", "Słupek.dwg", "dwg", false, "Słupek"},
        {"", "", "", "", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FilePath p(c.text);
        EXPECT_EQ(p.text(), c.normalised);
        EXPECT_EQ(p.fileName(), c.fileName);
        EXPECT_EQ(p.extension(), c.extension);
        EXPECT_EQ(p.isFolder(), c.folder);
        EXPECT_EQ(p.title(), c.title);
    }
}

TEST(ControlsFilePath, MadeFromParts) {
    struct Case {
        std::string folder, name, extension, text;
    };
    const Case cases[] = {
        {"C:\\Wzory", "P-1A", ".dwg", "C:\\Wzory\\P-1A.dwg"},
        {"C:\\Wzory\\", "P-1A", ".dwg", "C:\\Wzory\\P-1A.dwg"},
        {"C:\\Wzory\\Zakazu", "..", "", "C:\\Wzory"},
        {"C:\\Wzory", "Zakazu", "", "C:\\Wzory\\Zakazu"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilePath(c.folder, c.name, c.extension).text(), c.text) << c.folder << c.name;
}

TEST(ControlsFilePath, FileSystemQueriesWithBackslashes) {
    Catalogue cat;
    Session s;
    const std::string wzory = cat.plugin("Wzory");

    struct Case {
        std::string path;
        bool exists;
        std::string folder;
    };
    const Case cases[] = {
        {wzory + "\\P-1A.dxf", true, wzory + "\\"},
        {wzory + "\\Missing.dxf", false, ""},
        {wzory, true, wzory},
        {wzory + "\\Zakazu\\B-1", true, wzory + "\\Zakazu\\B-1"},
        {wzory + "\\Zakazu\\B-1\\..", true, wzory + "\\Zakazu"},
        {cat.plugin("Nowhere"), false, cat.plugin("Nowhere")},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FilePath p(c.path);
        EXPECT_EQ(p.exists(), c.exists);
        EXPECT_EQ(p.folder(), c.folder);
    }

    EXPECT_EQ(FilePath(wzory).subfolders(),
              (std::vector<std::string>{"E-4.old", "Nakazu", "Zakazu"}));
    EXPECT_EQ(FilePath(wzory).fileTitles(".dxf"), (std::vector<std::string>{"A-7", "P-1A"}));
    EXPECT_EQ(FilePath(wzory).fileTitles(".txt"), (std::vector<std::string>{"notes"}));
    EXPECT_TRUE(FilePath(cat.plugin("Nowhere")).subfolders().empty());
    EXPECT_TRUE(FilePath(cat.plugin("Nowhere")).fileTitles(".dxf").empty());
    EXPECT_TRUE(FilePath(cat.plugin("Empty")).subfolders().empty());
}

TEST(ControlsFilePath, BrowseTakesThePickedFolderOnly) {
    Catalogue cat;
    Session s(cat.root.string() + "/Wzory\n\n");
    FilePath p("C:\\Old");
    EXPECT_TRUE(p.browse());
    EXPECT_EQ(p.text(), cat.root.string() + "/Wzory");
    EXPECT_FALSE(p.browse()) << "Enter picks nothing";
    EXPECT_EQ(p.text(), cat.root.string() + "/Wzory");
}

// ---- the drawing list ----------------------------------------------------------------------

TEST(ControlsDrawingList, ShowsSubfoldersThenDrawingsWithTheirPictures) {
    Catalogue cat;
    Session s;
    const std::string wzory = cat.plugin("Wzory");
    s.host.previews[(cat.root / "Wzory/P-1A.dxf").string()] = solid(200, 100, 0xCC0000);

    UI_DwgListCtrl list;
    list.showFolder(wzory);

    enum class Shown { Folder, Preview, Empty };
    struct Item {
        std::string caption, path;
        Shown picture;
    };
    const Item expected[] = {
        // A folder with a dot in its name counts as a drawing: no folder picture for it, and
        // as it holds no preview, an empty one.
        {"E-4.old", wzory + "\\E-4.old", Shown::Empty},
        {"Nakazu", wzory + "\\Nakazu", Shown::Folder},
        {"Zakazu", wzory + "\\Zakazu", Shown::Folder},
        // The host cannot read this one: it is listed with an empty picture.
        {"A-7", wzory + "\\A-7.dxf", Shown::Empty},
        {"P-1A", wzory + "\\P-1A.dxf", Shown::Preview},
    };
    ASSERT_EQ(list.itemCount(), static_cast<int>(std::size(expected)));
    ASSERT_EQ(list.record()->items.size(), std::size(expected));
    for (int i = 0; i < list.itemCount(); ++i) {
        const Item& e = expected[i];
        SCOPED_TRACE(e.caption);
        EXPECT_EQ(list.itemCaption(i), e.caption);
        EXPECT_EQ(list.record()->items[static_cast<std::size_t>(i)],
                  std::vector<std::string>{e.caption});
        ASSERT_NE(list.itemData(i), nullptr);
        EXPECT_EQ(list.itemData(i)->path, e.path);
        const Picture& picture = *list.itemPicture(i);
        switch (e.picture) {
            case Shown::Folder:
                EXPECT_EQ(picture.pixels, FolderPicture().pixels);
                break;
            case Shown::Preview:
                ASSERT_EQ(picture.pixels.size(), 64u * 64u);
                EXPECT_EQ(pixel(picture, 0, 15), kPictureWhite);
                EXPECT_EQ(pixel(picture, 0, 16), 0xCC0000u);
                EXPECT_EQ(pixel(picture, 63, 47), 0xCC0000u);
                EXPECT_EQ(pixel(picture, 63, 48), kPictureWhite);
                break;
            case Shown::Empty:
                EXPECT_TRUE(picture.pixels.empty());
                break;
        }
    }
    // Folders are never asked for a preview, unless their name has a dot.
    EXPECT_EQ(s.host.asked, (std::vector<std::string>{wzory + "\\E-4.old", wzory + "\\A-7.dxf",
                                                      wzory + "\\P-1A.dxf"}));
}

TEST(ControlsDrawingList, SelectionByPath) {
    Catalogue cat;
    Session s;
    const std::string wzory = cat.plugin("Wzory");
    UI_DwgListCtrl list;
    list.showFolder(wzory);
    EXPECT_EQ(list.selectedPath(), "");

    struct Case {
        std::string path;
        bool found;
        std::string selected;  // afterwards
    };
    const Case cases[] = {
        {wzory + "\\P-1A.dxf", true, wzory + "\\P-1A.dxf"},
        {wzory + "\\p-1a.dxf", false, wzory + "\\P-1A.dxf"},  // exact text only
        {wzory + "\\P-1A", false, wzory + "\\P-1A.dxf"},
        {wzory + "\\Zakazu", true, wzory + "\\Zakazu"},
        {"", false, wzory + "\\Zakazu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(list.selectByPath(c.path), c.found);
        EXPECT_EQ(list.selectedPath(), c.selected);
        EXPECT_EQ(list.record()->value, FilePath(c.selected).title());
    }
}

TEST(ControlsDrawingList, EmptyMissingAndBlankFolders) {
    Catalogue cat;
    Session s;
    UI_DwgListCtrl list;
    for (const std::string& folder : {cat.plugin("Empty"), cat.plugin("Nowhere"), std::string()}) {
        SCOPED_TRACE(folder);
        list.showFolder(cat.plugin("Wzory"));
        list.selectByPath(cat.plugin("Wzory\\P-1A.dxf"));
        list.showFolder(folder);
        EXPECT_EQ(list.itemCount(), 0);
        EXPECT_TRUE(list.record()->items.empty());
        EXPECT_EQ(list.selectedItem(), -1);
        EXPECT_EQ(list.selectedPath(), "");
    }
    // Items added by hand: a path without an extension gets the folder picture.
    EXPECT_EQ(list.addItem("Root", cat.plugin("Wzory")), 0);
    EXPECT_EQ(list.itemPicture(0)->pixels, FolderPicture().pixels);
    EXPECT_EQ(list.itemData(1), nullptr);
}

// ---- the folder tree -----------------------------------------------------------------------

TEST(ControlsTree, ItemsAreShownAsCaptionPathsDepthFirst) {
    UI_Tree tree;
    TreeItem root = tree.insertItem("Wzory");
    tree.setItemPath(root, "C:\\W\\Wzory");
    TreeItem b = tree.insertItem("B", root);
    TreeItem a = tree.insertItem("A", root, kTreeFirst);
    TreeItem c = tree.insertItem("C", root, a);  // after A, before B
    TreeItem b1 = tree.insertItem("B-1", b);
    tree.setItemPath(b1, "C:\\W\\Wzory\\B\\B-1");
    TreeItem sorted = tree.insertItem("c-2", c, kTreeSort);
    tree.insertItem("C-1", c, kTreeSort);
    tree.insertItem("C-3", c, kTreeSort);
    TreeItem added = tree.insertItem("D:\\Moje");
    tree.insertItem("Sub", added);

    // The built-in root gets its caption after its folders are in: they follow it.
    tree.setItemText(root, "Wendu 1.5");
    const std::vector<std::vector<std::string>> shown = {
        {"Wendu 1.5"},       {"Wendu 1.5/A"},     {"Wendu 1.5/C"}, {"Wendu 1.5/C/C-1"},
        {"Wendu 1.5/C/c-2"}, {"Wendu 1.5/C/C-3"}, {"Wendu 1.5/B"}, {"Wendu 1.5/B/B-1"},
        {"D:\\Moje"},        {"D:\\Moje/Sub"},
    };
    EXPECT_EQ(tree.record()->items, shown);
    EXPECT_EQ(tree.children(kNoTreeItem), (std::vector<TreeItem>{root, added}));
    EXPECT_EQ(tree.parent(sorted), c);

    // Each item keeps its own data record; new ones have an empty path.
    EXPECT_EQ(tree.itemPath(root), "C:\\W\\Wzory");
    EXPECT_EQ(tree.itemPath(b1), "C:\\W\\Wzory\\B\\B-1");
    EXPECT_EQ(tree.itemPath(a), "");
    ASSERT_NE(tree.itemData(b), nullptr);
    EXPECT_EQ(tree.itemData(b)->path, "");

    // What cannot be inserted gives none and changes nothing.
    EXPECT_EQ(tree.insertItem("X", 999), kNoTreeItem);
    EXPECT_EQ(tree.insertItem("X", root, b1), kNoTreeItem) << "B-1 is not a child of the root";
    EXPECT_EQ(tree.record()->items, shown);
}

TEST(ControlsTree, SelectionStaysOnItsItem) {
    UI_Tree tree;
    TreeItem root = tree.insertItem("Wzory");
    TreeItem a = tree.insertItem("A", root);
    TreeItem b = tree.insertItem("B", root);
    TreeItem b1 = tree.insertItem("B-1", b);
    tree.setItemPath(b1, "C:\\W\\B\\B-1");

    // The host selects by the shown index; the tree answers with the item and its record.
    tree.record()->selected = 3;
    EXPECT_EQ(tree.selectedItem(), b1);
    EXPECT_EQ(tree.itemPath(tree.selectedItem()), "C:\\W\\B\\B-1");

    // Items inserted above it move its index, not the selection.
    tree.insertItem("0", root, kTreeFirst);
    EXPECT_EQ(tree.selectedItem(), b1);
    EXPECT_EQ(tree.record()->value, "Wzory/B/B-1");

    // Removing another branch keeps it; removing its own branch clears it, with its data.
    EXPECT_TRUE(tree.deleteItem(a));
    EXPECT_EQ(tree.selectedItem(), b1);
    EXPECT_TRUE(tree.deleteItem(b));
    EXPECT_EQ(tree.selectedItem(), kNoTreeItem);
    EXPECT_EQ(tree.record()->selected, -1);
    EXPECT_EQ(tree.itemData(b1), nullptr);
    EXPECT_FALSE(tree.selectItem(b1));
    EXPECT_EQ(tree.record()->items,
              (std::vector<std::vector<std::string>>{{"Wzory"}, {"Wzory/0"}}));
}

TEST(ControlsTree, EnterEscapeAndLeftCtrlDoNotReachTheDialog) {
    const std::pair<int, int> keys[] = {
        {kKeyReturn, 0}, {kKeyEscape, 0}, {kKeyLeftControl, 0},
        {'A', 'A'},      {0x09, 0x09},    {0x26, 0x26},  // letters, Tab, arrow up pass
    };
    for (auto [key, passed] : keys) EXPECT_EQ(UI_Tree::filterKey(key), passed) << key;
}

// ---- the row list --------------------------------------------------------------------------

TEST(ControlsList, AClickAnywhereInARowSelectsTheRow) {
    UI_ListCtrl list;
    list.insertColumn(0, "Symbol", 80);
    list.insertColumn(1, "Description", 250);
    list.addRow({"P-1A", "single broken line"});
    list.addRow({"P-2A", "double line"});
    list.addRow({"P-3A", "edge line"});

    struct Click {
        int row, column;
        bool twice;
        int selected;  // afterwards, also returned by a double click
    };
    const Click clicks[] = {
        {1, 1, false, 1}, {2, 0, false, 2},
        {0, 1, true, 0},  {-1, 1, false, -1},  // beside the rows: nothing selected
        {2, 1, true, 2},  {7, 0, true, -1},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        if (c.twice) {
            EXPECT_EQ(list.onDoubleClick(c.row, c.column), c.selected);
        } else {
            list.onLeftButtonDown(c.row, c.column);
            list.onLeftButtonUp(c.row, c.column);
        }
        EXPECT_EQ(list.selectedRow(), c.selected);
        EXPECT_EQ(list.record()->value, list.itemText(c.selected, 0));
    }
}

TEST(ControlsList, SelectionFollowsItsRow) {
    struct Case {
        const char* name;
        std::function<void(UI_ListCtrl&)> change;
        int selected;
        std::string value;
    };
    const Case cases[] = {
        {"row inserted above", [](UI_ListCtrl& l) { l.insertRow(0, {"P-0"}); }, 2, "P-2A"},
        {"row appended", [](UI_ListCtrl& l) { l.addRow({"P-4"}); }, 1, "P-2A"},
        {"row above removed", [](UI_ListCtrl& l) { l.deleteRow(0); }, 0, "P-2A"},
        {"selected row removed", [](UI_ListCtrl& l) { l.deleteRow(1); }, -1, ""},
        {"row below removed", [](UI_ListCtrl& l) { l.deleteRow(2); }, 1, "P-2A"},
        {"first column renamed", [](UI_ListCtrl& l) { l.setItemText(1, 0, "P-2B"); }, 1, "P-2B"},
        {"missing row removed", [](UI_ListCtrl& l) { EXPECT_FALSE(l.deleteRow(3)); }, 1, "P-2A"},
        {"missing row selected", [](UI_ListCtrl& l) { EXPECT_FALSE(l.selectRow(3)); }, 1, "P-2A"},
        {"all removed", [](UI_ListCtrl& l) { l.deleteAllRows(); }, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UI_ListCtrl list;
        for (const char* code : {"P-1A", "P-2A", "P-3A"}) list.addRow({code, "text"});
        ASSERT_TRUE(list.selectRow(1));
        c.change(list);
        EXPECT_EQ(list.selectedRow(), c.selected);
        EXPECT_EQ(list.record()->value, c.value);
    }
}

TEST(ControlsList, FramesTheSelectedRowOnThePage) {
    UI_ListCtrl list;
    for (int i = 0; i < 20; ++i) list.addRow({"row " + std::to_string(i)});
    list.selectRow(5);
    struct Page {
        int top, rows;
        std::vector<int> framed;
    };
    const Page pages[] = {
        {0, 10, {5}}, {5, 1, {5}}, {3, 2, {}}, {6, 10, {}}, {0, 0, {}},
    };
    for (const Page& p : pages)
        EXPECT_EQ(list.rowsToFrame(p.top, p.rows), p.framed) << p.top << "+" << p.rows;

    ListRect frame = UI_ListCtrl::frameRect({10, 40, 200, 56});
    EXPECT_EQ(frame.left, 12);
    EXPECT_EQ(frame.right, 198);
    EXPECT_EQ(frame.top, 40);
    EXPECT_EQ(frame.bottom, 56);
}

// ---- self-filling lists --------------------------------------------------------------------

TEST(ControlsCombo, ListsFillThemselvesOnceWhenAttached) {
    KitDialog dialog;
    W_ComboState state;
    W_ComboSize size;
    W_ComboIrradiation irradiation;
    struct Case {
        UIS_Combo* combo;
        int id;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {&state, KitDialog::kState, {"Designed", "Templorary", "Existing", "Deleted"}},
        {&size, KitDialog::kSize, {"Huge", "Large", "Medium", "Small", "Mini"}},
        {&irradiation,
         KitDialog::kIrradiation,
         {"I Generation", "II Generation", "III Generation"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts.front());
        // Attached twice: the texts are there once.
        for (int attach = 0; attach < 2; ++attach) {
            ASSERT_TRUE(c.combo->attach(dialog, c.id));
            std::vector<std::vector<std::string>> items;
            for (const std::string& t : c.texts) items.push_back({t});
            EXPECT_EQ(dialog.control(c.id)->items, items);
            EXPECT_EQ(c.combo->selectedIndex(), 0);
            EXPECT_EQ(dialog.control(c.id)->value, c.texts.front());
            // The dialog then sets its remembered choice.
            EXPECT_TRUE(c.combo->select(static_cast<int>(c.texts.size()) - 1));
            EXPECT_EQ(c.combo->selectedText(), c.texts.back());
            EXPECT_FALSE(c.combo->select(static_cast<int>(c.texts.size())));
            EXPECT_EQ(c.combo->selectedText(), c.texts.back());
        }
    }

    // A plain drop-down list keeps what its dialog gave it.
    UIS_Combo mounting;
    ASSERT_TRUE(mounting.attach(dialog, KitDialog::kMounting));
    EXPECT_EQ(mounting.count(), 1);
    EXPECT_EQ(mounting.selectedIndex(), -1);

    // No control of that id or of that kind: the list stays on its own, unfilled.
    W_ComboState loose;
    EXPECT_FALSE(loose.attach(dialog, 99));
    EXPECT_FALSE(loose.attach(dialog, KitDialog::kName));
    EXPECT_FALSE(loose.attachedToDialog());
    EXPECT_EQ(loose.count(), 0);
}

// ---- the kit in a dialog run by the headless host ------------------------------------------

TEST(ControlsKit, TheHostSelectsThroughTheRecords) {
    Catalogue cat;
    Session s(
        "Folders = Wendu 1.5/Zakazu\n"  // a tree item by its caption path
        "Folders = wendu 1.5\n"
        "Drawings = P-1A\n"
        "State = #2\n"
        "press OK\n");
    KitDialog dialog;
    W_ComboState state;
    ASSERT_TRUE(dialog.tree.attach(dialog, KitDialog::kTree));
    ASSERT_TRUE(dialog.drawings.attach(dialog, KitDialog::kList));
    ASSERT_TRUE(state.attach(dialog, KitDialog::kState));
    // Controls added after attaching move the dialog's records; the controls find them again.
    for (int id = 100; id < 140; ++id)
        dialog.controls().push_back(makeControl(id, ControlKind::Label, ""));

    TreeItem root = dialog.tree.insertItem("Wzory");
    dialog.tree.setItemPath(root, cat.plugin("Wzory"));
    for (const std::string& name : FilePath(cat.plugin("Wzory")).subfolders()) {
        TreeItem item = dialog.tree.insertItem(name, root);
        dialog.tree.setItemPath(item, FilePath(cat.plugin("Wzory"), name, "").text());
    }
    dialog.tree.setItemText(root, "Wendu 1.5");
    dialog.tree.expand(root);

    EXPECT_EQ(dialog.doModal(), Dialog::kIdOk) << s.out.str();
    EXPECT_EQ(dialog.tree.selectedItem(), root);
    EXPECT_EQ(dialog.drawings.selectedPath(), cat.plugin("Wzory\\P-1A.dxf"));
    EXPECT_EQ(state.selectedIndex(), 2);
    EXPECT_EQ(state.selectedText(), "Existing");
    EXPECT_NE(s.out.str().find("* #3 Wendu 1.5/Zakazu"), std::string::npos) << s.out.str();
}

}  // namespace
}  // namespace wendu
