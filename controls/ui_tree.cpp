#include "controls/ui_tree.h"

#include <algorithm>
#include <cctype>

namespace wendu {

namespace {

// Caption order of kTreeSort: without regard to case, then by the bytes.
bool sortsBefore(const std::string& a, const std::string& b) {
    auto lower = [](unsigned char c) { return static_cast<char>(std::tolower(c)); };
    std::string la(a.size(), ' '), lb(b.size(), ' ');
    std::transform(a.begin(), a.end(), la.begin(), lower);
    std::transform(b.begin(), b.end(), lb.begin(), lower);
    return la != lb ? la < lb : a < b;
}

}  // namespace

UI_Tree::UI_Tree() : UI_Control(ControlKind::Tree) {}

void UI_Tree::onAttach(Control& /*record*/) {
    deleteAllItems();
}

std::vector<TreeItem>* UI_Tree::siblingsOf(TreeItem parent) {
    if (parent == kNoTreeItem) return &roots_;
    auto it = nodes_.find(parent);
    return it == nodes_.end() ? nullptr : &it->second.children;
}

TreeItem UI_Tree::insertItem(const std::string& caption, TreeItem parent, TreeItem after) {
    if (!record()) return kNoTreeItem;
    std::vector<TreeItem>* siblings = siblingsOf(parent);
    if (!siblings) return kNoTreeItem;
    std::size_t at = siblings->size();
    if (after == kTreeFirst) {
        at = 0;
    } else if (after == kTreeSort) {
        at = 0;
        while (at < siblings->size() && !sortsBefore(caption, nodes_.at((*siblings)[at]).caption))
            ++at;
    } else if (after != kTreeLast) {
        auto it = std::find(siblings->begin(), siblings->end(), after);
        if (it == siblings->end()) return kNoTreeItem;
        at = static_cast<std::size_t>(it - siblings->begin()) + 1;
    }
    const TreeItem selected = selectedItem();
    const TreeItem item = next_++;
    Node node;
    node.caption = caption;
    node.parent = parent;
    nodes_.emplace(item, std::move(node));
    siblings->insert(siblings->begin() + static_cast<std::ptrdiff_t>(at), item);
    publish(selected);
    return item;
}

bool UI_Tree::deleteItem(TreeItem item) {
    auto it = nodes_.find(item);
    if (it == nodes_.end()) return false;
    const TreeItem selected = selectedItem();  // dropped by publish when it goes
    std::vector<TreeItem> gone;
    collect(item, gone);
    std::vector<TreeItem>* siblings = siblingsOf(it->second.parent);
    siblings->erase(std::find(siblings->begin(), siblings->end(), item));
    for (TreeItem g : gone) nodes_.erase(g);
    publish(selected);
    return true;
}

void UI_Tree::deleteAllItems() {
    nodes_.clear();
    roots_.clear();
    publish(kNoTreeItem);
}

std::string UI_Tree::itemText(TreeItem item) const {
    auto it = nodes_.find(item);
    return it == nodes_.end() ? std::string() : it->second.caption;
}

bool UI_Tree::setItemText(TreeItem item, const std::string& caption) {
    auto it = nodes_.find(item);
    if (it == nodes_.end()) return false;
    it->second.caption = caption;
    publish(selectedItem());
    return true;
}

UI_ItemData* UI_Tree::itemData(TreeItem item) {
    auto it = nodes_.find(item);
    return it == nodes_.end() ? nullptr : &it->second.data;
}

const UI_ItemData* UI_Tree::itemData(TreeItem item) const {
    auto it = nodes_.find(item);
    return it == nodes_.end() ? nullptr : &it->second.data;
}

std::string UI_Tree::itemPath(TreeItem item) const {
    const UI_ItemData* data = itemData(item);
    return data ? data->path : std::string();
}

bool UI_Tree::setItemPath(TreeItem item, const std::string& path) {
    UI_ItemData* data = itemData(item);
    if (!data) return false;
    data->path = path;
    return true;
}

std::string UI_Tree::shownText(TreeItem item) const {
    std::string text;
    for (auto it = nodes_.find(item); it != nodes_.end(); it = nodes_.find(it->second.parent))
        text = text.empty() ? it->second.caption : it->second.caption + "/" + text;
    return text;
}

TreeItem UI_Tree::parent(TreeItem item) const {
    auto it = nodes_.find(item);
    return it == nodes_.end() ? kNoTreeItem : it->second.parent;
}

std::vector<TreeItem> UI_Tree::children(TreeItem item) const {
    if (item == kNoTreeItem) return roots_;
    auto it = nodes_.find(item);
    return it == nodes_.end() ? std::vector<TreeItem>() : it->second.children;
}

bool UI_Tree::expand(TreeItem item) {
    auto it = nodes_.find(item);
    if (it == nodes_.end()) return false;
    it->second.expanded = true;
    return true;
}

bool UI_Tree::isExpanded(TreeItem item) const {
    auto it = nodes_.find(item);
    return it != nodes_.end() && it->second.expanded;
}

TreeItem UI_Tree::selectedItem() const {
    const Control* c = record();
    if (!c || c->selected < 0 || c->selected >= static_cast<int>(order_.size())) return kNoTreeItem;
    return order_[static_cast<std::size_t>(c->selected)];
}

bool UI_Tree::selectItem(TreeItem item) {
    if (item != kNoTreeItem && !isItem(item)) return false;
    publish(item);
    return true;
}

int UI_Tree::filterKey(int keyCode) {
    if (keyCode == kKeyReturn || keyCode == kKeyEscape || keyCode == kKeyLeftControl) return 0;
    return keyCode;
}

void UI_Tree::collect(TreeItem item, std::vector<TreeItem>& out) const {
    out.push_back(item);
    for (TreeItem child : nodes_.at(item).children) collect(child, out);
}

void UI_Tree::publish(TreeItem selected) {
    order_.clear();
    for (TreeItem root : roots_) collect(root, order_);
    Control* c = record();
    if (!c) return;
    c->items.clear();
    c->selected = -1;
    c->value.clear();
    for (std::size_t i = 0; i < order_.size(); ++i) {
        c->items.push_back({shownText(order_[i])});
        if (order_[i] == selected) {
            c->selected = static_cast<int>(i);
            c->value = c->items.back().front();
        }
    }
}

}  // namespace wendu
