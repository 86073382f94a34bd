// UI_Tree: the folder tree; the signs dialog's catalogue tree derives from it. Every item
// carries a data record with the path of its folder. The record's items are the tree's items
// depth first, each shown as the captions from its root down joined with "/"
// ("Wendu 1.5/B/B-1"); the record's selection is the selected item.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "controls/item_data.h"
#include "controls/ui_control.h"

namespace wendu {

// An item of the tree; kNoTreeItem is none (and, as a parent, the top level).
using TreeItem = int;
inline constexpr TreeItem kNoTreeItem = 0;
// Where an item goes among its siblings, instead of after a given sibling.
inline constexpr TreeItem kTreeFirst = -1;
inline constexpr TreeItem kTreeLast = -2;
inline constexpr TreeItem kTreeSort = -3;  // before the first sibling whose caption sorts after

// Key codes the tree keeps from its dialog.
inline constexpr int kKeyReturn = 0x0D;
inline constexpr int kKeyEscape = 0x1B;
inline constexpr int kKeyLeftControl = 0xA2;

class UI_Tree : public UI_Control {
  public:
    UI_Tree();

    // Inserts a text item under `parent` (kNoTreeItem: at the top level) after the sibling
    // `after` or at kTreeFirst, kTreeLast or kTreeSort, with a new data record whose path is
    // empty. None when the parent is not an item, `after` is not one of its children, or the
    // tree has no record.
    TreeItem insertItem(const std::string& caption, TreeItem parent = kNoTreeItem,
                        TreeItem after = kTreeLast);
    // Removes an item with everything under it; false when it is not an item.
    bool deleteItem(TreeItem item);
    void deleteAllItems();

    bool isItem(TreeItem item) const { return nodes_.count(item) != 0; }
    int itemCount() const { return static_cast<int>(nodes_.size()); }
    // Empty, or none, for something that is not an item.
    std::string itemText(TreeItem item) const;
    bool setItemText(TreeItem item, const std::string& caption);
    UI_ItemData* itemData(TreeItem item);
    const UI_ItemData* itemData(TreeItem item) const;
    std::string itemPath(TreeItem item) const;
    bool setItemPath(TreeItem item, const std::string& path);
    // The text the host shows for the item: the captions from its root down, joined by "/".
    std::string shownText(TreeItem item) const;

    TreeItem parent(TreeItem item) const;
    // The children in their order; of kNoTreeItem, the top-level items.
    std::vector<TreeItem> children(TreeItem item) const;

    bool expand(TreeItem item);
    bool isExpanded(TreeItem item) const;

    // The selected item, or none.
    TreeItem selectedItem() const;
    // kNoTreeItem clears the selection; false for something that is not an item.
    bool selectItem(TreeItem item);

    // A key pressed while the tree has the focus, before the dialog sees it: Enter, Escape
    // and the left Ctrl key become 0, so that they do not end the dialog; other keys pass.
    // A desktop host calls this from its key-message hook; clicks and double clicks on items
    // get the standard handling.
    static int filterKey(int keyCode);

  protected:
    // A tree attached to a dialog starts empty.
    void onAttach(Control& record) override;

  private:
    struct Node {
        std::string caption;
        TreeItem parent = kNoTreeItem;
        std::vector<TreeItem> children;
        UI_ItemData data;
        bool expanded = false;
    };
    std::vector<TreeItem>* siblingsOf(TreeItem parent);
    void collect(TreeItem item, std::vector<TreeItem>& out) const;
    // The record's items from the nodes, the selection kept on its item.
    void publish(TreeItem selected);

    std::map<TreeItem, Node> nodes_;
    std::vector<TreeItem> roots_;
    std::vector<TreeItem> order_;  // the items as the record lists them
    TreeItem next_ = 1;
};

}  // namespace wendu
