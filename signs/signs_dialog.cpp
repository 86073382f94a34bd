#include "signs/signs_dialog.h"

#include <algorithm>
#include <cctype>

#include "controls/file_path.h"
#include "drawing/drawing_services.h"
#include "records/drawing_settings.h"
#include "records/text_compare.h"
#include "resources/string_table.h"
#include "signs/catalogue_roots.h"
#include "signs/sign_catalogue.h"
#include "signs/sign_placement.h"

namespace wendu {

namespace {

constexpr int kTitleText = 64029;        // "Signs"
constexpr int kLoadText = 64142;         // "Load"
constexpr int kStandText = 64163;        // "Stand"
constexpr int kStateText = 64053;        // "State"
constexpr int kSizeText = 64052;         // "Size"
constexpr int kIrradiationText = 64054;  // "Irradiation"
constexpr int kGreyText = 64143;         // "Grey Hatches"
constexpr int kParallelText = 64144;     // "Insert paralell to axis"
constexpr int kInsertText = 64012;       // "Insert"
constexpr int kPlainBlockText = 64145;   // "Insert as block"
constexpr int kAddSignText = 64141;      // "Add Sign"
constexpr int kCloseText = 64002;        // "Close"

constexpr char kBuiltInCaption[] = "Wendu 1.5";
constexpr char kNameColumn[] = "Name";
constexpr char kPathColumn[] = "Path";
constexpr int kNameColumnWidth = 70;

Control& placed(Control& c, int x, int y, int width, int height) {
    c.x = x, c.y = y, c.width = width, c.height = height;
    return c;
}

bool beginsWithIgnoringCase(const std::string& text, const std::string& start) {
    return text.size() >= start.size() && SameTextIgnoringCase(text.substr(0, start.size()), start);
}

bool caseInsensitiveLess(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) <
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

Znaki_dlg::Znaki_dlg(DialogMemory& memory)
    : Dialog(LoadText(kTitleText), kTemplateId), memory_(memory) {
    // Template 64116, 432 x 255 dialog units. The lists come before the group boxes that
    // frame them, so that a list is found by the caption it shares with its box.
    placed(addControl(makeControl(kLoadButton, ControlKind::Button, LoadText(kLoadText))), 2, 2,
           118, 14);
    placed(addControl(makeControl(kTree, ControlKind::Tree, "", "Catalogue")), 2, 18, 118, 129);
    placed(addControl(makeControl(kPictureList, ControlKind::List, "", "Drawings")), 124, 2, 306,
           145);
    placed(addControl(makeControl(kMountingCombo, ControlKind::Combo, LoadText(kStandText),
                                  LoadText(kStandText))),
           7, 156, 105, 30);
    placed(addControl(makeControl(kStandGroup, ControlKind::Group, LoadText(kStandText))), 2, 147,
           118, 26);
    placed(addControl(makeControl(kSignsList, ControlKind::List, "", "Signs")), 2, 177, 96, 76);
    placed(addControl(makeControl(kAddButton, ControlKind::Button, "+")), 99, 177, 17, 14);
    placed(addControl(makeControl(kUpButton, ControlKind::Button, "/\\")), 99, 198, 17, 14);
    placed(addControl(makeControl(kDownButton, ControlKind::Button, "\\/")), 99, 216, 17, 14);
    placed(addControl(makeControl(kRemoveButton, ControlKind::Button, "x")), 99, 239, 17, 14);
    placed(addControl(makeControl(kStateCombo, ControlKind::Combo, LoadText(kStateText),
                                  LoadText(kStateText))),
           127, 156, 74, 30);
    placed(addControl(makeControl(kSizeCombo, ControlKind::Combo, LoadText(kSizeText),
                                  LoadText(kSizeText))),
           127, 183, 74, 30);
    placed(addControl(makeControl(kIrradiationCombo, ControlKind::Combo, LoadText(kIrradiationText),
                                  LoadText(kIrradiationText))),
           127, 208, 74, 30);
    placed(addControl(makeControl(kStateGroup, ControlKind::Group, LoadText(kStateText))), 124, 147,
           82, 26);
    placed(addControl(makeControl(kSizeGroup, ControlKind::Group, LoadText(kSizeText))), 124, 173,
           82, 26);
    placed(
        addControl(makeControl(kIrradiationGroup, ControlKind::Group, LoadText(kIrradiationText))),
        124, 199, 82, 26);
    placed(addControl(makeControl(kGreyCheck, ControlKind::Check, LoadText(kGreyText), "", "0")),
           124, 231, 82, 10);
    placed(addControl(
               makeControl(kParallelCheck, ControlKind::Check, LoadText(kParallelText), "", "0")),
           124, 243, 82, 10);
    placed(addControl(makeControl(kInsertButton, ControlKind::Button, LoadText(kInsertText))), 370,
           177, 60, 15);
    placed(
        addControl(makeControl(kPlainBlockButton, ControlKind::Button, LoadText(kPlainBlockText))),
        370, 198, 60, 14);
    placed(addControl(makeControl(kAddSignButton, ControlKind::Button, LoadText(kAddSignText))),
           370, 217, 60, 14);
    placed(addControl(makeControl(kCloseButton, ControlKind::Button, LoadText(kCloseText))), 370,
           238, 60, 15);
}

TreeItem Znaki_dlg::insertFolder(const std::string& path, const std::string& caption,
                                 TreeItem parent) {
    const TreeItem item = tree_.insertItem(caption, parent, kTreeLast);
    if (item == kNoTreeItem) return item;
    tree_.setItemPath(item, path);
    // Sorted by name, so the tree reads the same on every file system.
    std::vector<std::string> names = FilePath(path).subfolders();
    std::sort(names.begin(), names.end(), caseInsensitiveLess);
    for (const std::string& name : names) insertFolder(FilePath(path, name, "").text(), name, item);
    return item;
}

void Znaki_dlg::onInit() {
    tree_.attach(*this, kTree);
    pictures_.attach(*this, kPictureList);
    signs_.attach(*this, kSignsList);
    mountings_.attach(*this, kMountingCombo);
    states_.attach(*this, kStateCombo);
    sizes_.attach(*this, kSizeCombo);
    irradiations_.attach(*this, kIrradiationCombo);

    const std::string catalogue = BuiltInCatalogueRoot();
    builtInRoot_ = insertFolder(catalogue, FilePath(catalogue).fileName(), kNoTreeItem);
    tree_.expand(builtInRoot_);
    tree_.setItemText(builtInRoot_, kBuiltInCaption);
    for (const std::string& root : ReadLoadedRoots()) insertFolder(root, root, kNoTreeItem);

    // A sorted drop-down list: the names in order without regard to case.
    std::vector<std::string> mountings = MountingNames();
    std::stable_sort(mountings.begin(), mountings.end(), caseInsensitiveLess);
    mountings_.resetContent();
    for (const std::string& name : mountings) mountings_.addString(name);

    pictures_.showFolder(catalogue);

    if (signs_.columns().empty()) {
        signs_.insertColumn(0, kNameColumn, kNameColumnWidth);
        signs_.insertColumn(1, kPathColumn, 0);
    }
    signs_.deleteAllRows();

    irradiations_.select(memory_.irradiationIndex);
    states_.select(memory_.stateIndex);
    sizes_.select(memory_.signSize);
    insertParallel_ = memory_.insertParallel;
    greyFill_ = memory_.greyFill;
    writeChecks();

    // The remembered folder, looked for under the built-in root only.
    std::vector<TreeItem> pending{builtInRoot_};
    while (!pending.empty()) {
        const TreeItem item = pending.back();
        pending.pop_back();
        if (item == kNoTreeItem) continue;
        if (SameTextIgnoringCase(tree_.itemText(item), memory_.folderCaption)) {
            tree_.selectItem(item);
            showSelectedFolder();
            break;
        }
        const std::vector<TreeItem> children = tree_.children(item);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }

    for (int i = 0; i < mountings_.count(); ++i)
        if (beginsWithIgnoringCase(mountings_.text(i), LastMounting())) {
            mountings_.select(i);
            break;
        }
}

bool Znaki_dlg::onChange(int controlId) {
    if (controlId == kTree) showSelectedFolder();
    return true;
}

void Znaki_dlg::onButton(int controlId) {
    switch (controlId) {
        case kLoadButton:
            loadRoot();
            return;
        case kAddButton:
            addSelectedDrawing();
            return;
        case kRemoveButton:
            removeSelectedSign();
            return;
        case kUpButton:
            moveSelectedSignUp();
            return;
        case kDownButton:
            moveSelectedSignDown();
            return;
        case kPlainBlockButton:
            place(Placement::PlainBlocks);
            return;
        case kAddSignButton:
            place(Placement::ExistingSign);
            return;
        default:
            Dialog::onButton(controlId);
    }
}

void Znaki_dlg::onOk() {
    place(Placement::NewMounting);
}

void Znaki_dlg::onCancel() {
    memory_.stateIndex = states_.selectedIndex();
    memory_.irradiationIndex = irradiations_.selectedIndex();
    memory_.signSize = sizes_.selectedIndex();
    memory_.folderCaption = tree_.itemText(tree_.selectedItem());
    // As last read: at the last placement, or at opening.
    memory_.insertParallel = insertParallel_;
    memory_.greyFill = greyFill_;
    LastMounting() = mountings_.selectedText();
    endDialog(kIdCancel);
}

void Znaki_dlg::showSelectedFolder() {
    const TreeItem item = tree_.selectedItem();
    if (item != kNoTreeItem) pictures_.showFolder(tree_.itemPath(item));
}

void Znaki_dlg::onDoubleClick(int controlId, int item) {
    if (controlId == kTree) onTreeDoubleClick();
    if (controlId == kPictureList) onPictureDoubleClick(item);
}

void Znaki_dlg::onTreeDoubleClick() {
    showSelectedFolder();
}

void Znaki_dlg::onPictureDoubleClick(int index) {
    const UI_ItemData* data = pictures_.itemData(index);
    if (!data) return;
    const FilePath path(data->path);
    if (!path.exists()) return;
    if (path.isFolder()) {
        pictures_.showFolder(path.text());
    } else {
        addSign(path.text());
    }
}

void Znaki_dlg::loadRoot() {
    FilePath folder;
    if (!folder.browse()) return;
    const TreeItem root = insertFolder(folder.text(), folder.text(), kNoTreeItem);
    tree_.expand(root);
    AddLoadedRoot(folder.text());
}

void Znaki_dlg::addSign(const std::string& path) {
    const FilePath file(path);
    if (path.empty() || file.isFolder() || !file.exists()) return;
    signs_.addRow({file.title(), file.text()});
}

void Znaki_dlg::addSelectedDrawing() {
    addSign(pictures_.selectedPath());
}

void Znaki_dlg::removeSelectedSign() {
    const int row = signs_.selectedRow();
    if (row >= 0) signs_.deleteRow(row);
}

void Znaki_dlg::moveSelectedSignUp() {
    const int row = signs_.selectedRow();
    if (row <= 0) return;
    signs_.insertRow(row - 1, {signs_.itemText(row, 0), signs_.itemText(row, 1)});
    signs_.selectRow(row - 1);
    signs_.deleteRow(row + 1);
    // A desktop host gives the signs list the keyboard focus here.
}

void Znaki_dlg::moveSelectedSignDown() {
    const int row = signs_.selectedRow();
    if (row < 0 || row >= signs_.rowCount() - 1) return;
    signs_.insertRow(row + 2, {signs_.itemText(row, 0), signs_.itemText(row, 1)});
    signs_.selectRow(row + 2);
    signs_.deleteRow(row);
}

std::vector<std::string> Znaki_dlg::signFiles() const {
    std::vector<std::string> files;
    for (int row = signs_.rowCount() - 1; row >= 0; --row) files.push_back(signs_.itemText(row, 1));
    if (files.empty()) {
        const FilePath selected(pictures_.selectedPath());
        if (!selected.text().empty() && !selected.isFolder()) files.push_back(selected.text());
    }
    return files;
}

void Znaki_dlg::readChecks() {
    if (const Control* c = control(kParallelCheck)) insertParallel_ = c->value == "1" ? 1 : 0;
    if (const Control* c = control(kGreyCheck)) greyFill_ = c->value == "1" ? 1 : 0;
}

void Znaki_dlg::writeChecks() {
    if (Control* c = control(kParallelCheck)) c->value = insertParallel_ ? "1" : "0";
    if (Control* c = control(kGreyCheck)) c->value = greyFill_ ? "1" : "0";
}

void Znaki_dlg::place(Placement how) {
    readChecks();
    if (how == Placement::NewMounting) LastMounting() = mountings_.selectedText();
    SignPlacement placement;
    if (how != Placement::PlainBlocks) {
        placement.setSettings(ReadDrawingSettings());
        placement.insertParallel = insertParallel_;
        placement.greyFill = greyFill_;
        placement.irradiationText = irradiations_.selectedText();
        placement.setStateText(states_.selectedText());
        placement.sizeText = sizes_.selectedText();
    }
    placement.signFiles = signFiles();
    if (placement.signFiles.empty()) return;  // no sign: nothing is asked, nothing is placed

    beginEditorCommand();
    bool placed = true;
    switch (how) {
        case Placement::NewMounting:
            placement.insertOnNewMounting();
            break;
        case Placement::ExistingSign:
            placement.addToExistingSign();
            break;
        case Placement::PlainBlocks:
            placed = placement.insertAsPlainBlocks();
            break;
    }
    RegenDrawing();
    // The list is emptied and the check boxes written back before the dialog shows again, so
    // that it comes back as it will stay; signs that were not placed stay to be placed.
    if (placed) signs_.deleteAllRows();
    writeChecks();
    completeEditorCommand();
}

}  // namespace wendu
