#include "controls/ui_dwg_list_ctrl.h"

#include "controls/file_path.h"

namespace wendu {

UI_DwgListCtrl::UI_DwgListCtrl() : UI_Control(ControlKind::List) {}

void UI_DwgListCtrl::onAttach(Control& record) {
    record.iconView = true;
    removeAllItems();
}

void UI_DwgListCtrl::removeAllItems() {
    items_.clear();
    if (Control* c = record()) c->items.clear(), c->icons.clear();
    setSelection(-1);
}

void UI_DwgListCtrl::showFolder(const std::string& folder) {
    removeAllItems();
    if (folder.empty()) return;
    // A desktop host sets the icon spacing to kIconSpacing x kIconSpacing and gives the list a
    // new 64 x 64, 24-bit image list here; the pictures below are that list's content.
    const FilePath dir(folder);
    for (const std::string& name : dir.subfolders())
        addItem(name, FilePath(dir.text(), name, "").text());
    const std::string extension = currentHost().drawingExtension();
    for (const std::string& title : dir.fileTitles(extension))
        addItem(title, FilePath(dir.text(), title, extension).text());
    // A desktop host arranges the icons on the grid here.
}

int UI_DwgListCtrl::addItem(const std::string& caption, const std::string& path) {
    const FilePath file(path);
    Item item;
    item.data.path = path;
    item.picture = file.isFolder() ? FolderPicture() : file.preview();
    items_.push_back(std::move(item));
    if (Control* c = record()) c->items.push_back({caption}), c->icons.push_back(path);
    return itemCount() - 1;
}

std::string UI_DwgListCtrl::itemCaption(int index) const {
    const Control* c = record();
    if (!c || index < 0 || index >= static_cast<int>(c->items.size())) return {};
    const auto& texts = c->items[static_cast<std::size_t>(index)];
    return texts.empty() ? std::string() : texts.front();
}

const UI_ItemData* UI_DwgListCtrl::itemData(int index) const {
    if (index < 0 || index >= itemCount()) return nullptr;
    return &items_[static_cast<std::size_t>(index)].data;
}

const Picture* UI_DwgListCtrl::itemPicture(int index) const {
    if (index < 0 || index >= itemCount()) return nullptr;
    return &items_[static_cast<std::size_t>(index)].picture;
}

int UI_DwgListCtrl::selectedItem() const {
    const Control* c = record();
    if (!c || c->selected < 0 || c->selected >= itemCount()) return -1;
    return c->selected;
}

std::string UI_DwgListCtrl::selectedPath() const {
    const UI_ItemData* data = itemData(selectedItem());
    return data ? data->path : std::string();
}

bool UI_DwgListCtrl::selectByPath(const std::string& path) {
    for (int i = 0; i < itemCount(); ++i) {
        if (items_[static_cast<std::size_t>(i)].data.path != path) continue;
        setSelection(i);
        // A desktop host scrolls the item into view here.
        return true;
    }
    return false;
}

void UI_DwgListCtrl::setSelection(int index) {
    Control* c = record();
    if (!c) return;
    c->selected = index >= 0 && index < itemCount() ? index : -1;
    c->value = c->selected >= 0 ? itemCaption(index) : std::string();
}

}  // namespace wendu
