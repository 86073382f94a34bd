// UI_DwgListCtrl: the icon list of a folder's content, used by the elevation dialog and, by
// way of its derived class, the signs dialog. It shows the folder's subfolders and then its
// drawing files, each as a 64 x 64 picture with its caption, and every item carries its full
// path. The record's items are the captions; the record's selection is the selection mark.
#pragma once

#include <string>
#include <vector>

#include "controls/item_data.h"
#include "controls/preview_picture.h"
#include "controls/ui_control.h"

namespace wendu {

class UI_DwgListCtrl : public UI_Control {
  public:
    // The grid of the icons, pixels.
    static constexpr int kIconSpacing = 100;

    UI_DwgListCtrl();

    // Removes every item; for an empty path that is all. Otherwise lists the folder's
    // subfolders and then its drawing files (the host's drawing extension), each in the order
    // the file system gives them, with a fresh set of pictures. A folder that does not exist
    // gives an empty list.
    void showFolder(const std::string& folder);

    // Appends an item with its caption and a data record holding `path`. A path without an
    // extension is a folder and gets the folder picture; any other path gets the drawing's
    // preview, an empty picture when the drawing has none. The item's index.
    int addItem(const std::string& caption, const std::string& path);

    void removeAllItems();
    int itemCount() const { return static_cast<int>(items_.size()); }
    // Empty, or none, for an item that does not exist. Pointers stay valid until the items
    // change.
    std::string itemCaption(int index) const;
    const UI_ItemData* itemData(int index) const;
    const Picture* itemPicture(int index) const;

    // The item at the selection mark, or -1; its path, empty when there is none.
    int selectedItem() const;
    std::string selectedPath() const;
    // Selects the first item whose path equals `path` exactly and brings it into view; false,
    // and the selection stays as it was, when no item has that path.
    bool selectByPath(const std::string& path);

  protected:
    // A list attached to a dialog starts empty.
    void onAttach(Control& record) override;

  private:
    struct Item {
        UI_ItemData data;
        Picture picture;
    };
    // The captions in the record, the selection kept on its item.
    void setSelection(int index);

    std::vector<Item> items_;
};

}  // namespace wendu
