// The signs dialog "Znaki_dlg" ("Signs"): the sign catalogue as a folder tree and a picture
// list, the list of the signs for one post (top to bottom) with its + /\ \/ x buttons, the
// mounting, state, size and irradiation lists, the two check boxes and the three placement
// buttons. Each placement hides the dialog while the user picks in the drawing and brings it
// back with the signs list emptied. Close (also Escape) stores the choices in the dialog
// memory it was given and in the last mounting.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controls/ui_combo.h"
#include "controls/ui_dwg_list_ctrl.h"
#include "controls/ui_list_ctrl.h"
#include "controls/ui_tree.h"
#include "core/host.h"
#include "records/dialog_memory.h"

namespace wendu {

// The catalogue tree: folders only, each item carrying its folder's path.
class W_Signs_Tree : public UI_Tree {};

// The picture list of a catalogue folder: its subfolders and its drawings.
class W_Sign_List : public UI_DwgListCtrl {};

// The signs for the post: the sign code shown, the drawing's path in a hidden column.
class W_SelSigns : public UI_ListCtrl {};

class Znaki_dlg : public Dialog {
  public:
    static constexpr int kTemplateId = 64116;
    static constexpr int kLoadButton = 64096;
    static constexpr int kTree = 64088;
    static constexpr int kPictureList = 64107;
    static constexpr int kStandGroup = 64133;
    static constexpr int kMountingCombo = 64132;
    static constexpr int kSignsList = 64089;
    static constexpr int kAddButton = 64090;
    static constexpr int kUpButton = 64091;
    static constexpr int kDownButton = 64092;
    static constexpr int kRemoveButton = 64093;
    static constexpr int kStateGroup = 64100;
    static constexpr int kSizeGroup = 64101;
    static constexpr int kIrradiationGroup = 64102;
    static constexpr int kStateCombo = 64099;
    static constexpr int kSizeCombo = 64103;
    static constexpr int kIrradiationCombo = 64104;
    static constexpr int kGreyCheck = 64098;
    static constexpr int kParallelCheck = 64097;
    static constexpr int kInsertButton = kIdOk;
    static constexpr int kPlainBlockButton = 64106;
    static constexpr int kAddSignButton = 64095;
    static constexpr int kCloseButton = kIdCancel;

    // The dialog works on the caller's memory, which must outlive it.
    explicit Znaki_dlg(DialogMemory& memory);

    void onInit() override;
    bool onChange(int controlId) override;
    void onButton(int controlId) override;
    void onOk() override;      // "Insert", the default button: does not close
    void onCancel() override;  // "Close", Escape
    // A double click on a tree folder shows it; on a picture, opens the folder or adds the sign.
    void onDoubleClick(int controlId, int item) override;

    // What a desktop host reports as double clicks: on the selected tree item, and on an
    // item of the picture list.
    void onTreeDoubleClick();
    void onPictureDoubleClick(int index);

    // "Load": a folder from the folder browser becomes a new catalogue root.
    void loadRoot();
    // "+", "x", "/\", "\/" on the signs list.
    void addSelectedDrawing();
    void removeSelectedSign();
    void moveSelectedSignUp();
    void moveSelectedSignDown();

    enum class Placement { NewMounting, ExistingSign, PlainBlocks };
    void place(Placement how);

    // The signs to place, bottom row first; the drawing selected in the picture list when the
    // signs list is empty; none when neither has one.
    std::vector<std::string> signFiles() const;

    W_Signs_Tree& tree() { return tree_; }
    W_Sign_List& pictures() { return pictures_; }
    W_SelSigns& signs() { return signs_; }

  private:
    // Inserts the folder as an item under `parent` with all its subfolders, depth first.
    TreeItem insertFolder(const std::string& path, const std::string& caption, TreeItem parent);
    void showSelectedFolder();
    // Check boxes to the variables and back, as dialog data exchange does.
    void readChecks();
    void writeChecks();
    void addSign(const std::string& path);

    DialogMemory& memory_;
    std::int32_t insertParallel_ = 0;
    std::int32_t greyFill_ = 0;
    W_Signs_Tree tree_;
    W_Sign_List pictures_;
    W_SelSigns signs_;
    UIS_Combo mountings_;
    W_ComboState states_;
    W_ComboSize sizes_;
    W_ComboIrradiation irradiations_;
    TreeItem builtInRoot_ = kNoTreeItem;
};

}  // namespace wendu
