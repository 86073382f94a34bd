#include "controls/ui_list_ctrl.h"

#include <algorithm>
#include <utility>

namespace wendu {

UI_ListCtrl::UI_ListCtrl() : UI_Control(ControlKind::List) {}

int UI_ListCtrl::insertColumn(int index, const std::string& caption, int width) {
    if (index < 0) return -1;
    const int at = std::min(index, static_cast<int>(columns_.size()));
    columns_.insert(columns_.begin() + at, ListColumn{caption, std::max(0, width)});
    if (Control* c = record()) c->columns = columns_;  // what a host shows
    return at;
}

int UI_ListCtrl::rowCount() const {
    const Control* c = record();
    return c ? static_cast<int>(c->items.size()) : 0;
}

int UI_ListCtrl::insertRow(int index, std::vector<std::string> texts) {
    Control* c = record();
    if (!c || index < 0) return -1;
    const int at = std::min(index, rowCount());
    if (texts.empty()) texts.emplace_back();
    const int selected = selectedRow();
    c->items.insert(c->items.begin() + at, std::move(texts));
    if (selected >= at) setSelection(selected + 1);
    return at;
}

bool UI_ListCtrl::setItemText(int row, int column, const std::string& text) {
    Control* c = record();
    const int columnCount = std::max<int>(1, static_cast<int>(columns_.size()));
    if (!c || !hasRow(row) || column < 0 || column >= columnCount) return false;
    auto& texts = c->items[static_cast<std::size_t>(row)];
    if (texts.size() <= static_cast<std::size_t>(column))
        texts.resize(static_cast<std::size_t>(column) + 1);
    texts[static_cast<std::size_t>(column)] = text;
    if (row == selectedRow()) setSelection(row);  // the shown value follows the first column
    return true;
}

std::string UI_ListCtrl::itemText(int row, int column) const {
    const Control* c = record();
    if (!c || !hasRow(row) || column < 0) return {};
    const auto& texts = c->items[static_cast<std::size_t>(row)];
    return static_cast<std::size_t>(column) < texts.size() ? texts[static_cast<std::size_t>(column)]
                                                           : std::string();
}

bool UI_ListCtrl::deleteRow(int row) {
    Control* c = record();
    if (!c || !hasRow(row)) return false;
    const int selected = selectedRow();
    c->items.erase(c->items.begin() + row);
    if (selected == row) {
        setSelection(-1);
    } else if (selected > row) {
        setSelection(selected - 1);
    }
    return true;
}

void UI_ListCtrl::deleteAllRows() {
    if (Control* c = record()) c->items.clear();
    setSelection(-1);
}

int UI_ListCtrl::selectedRow() const {
    const Control* c = record();
    if (!c || !hasRow(c->selected)) return -1;
    return c->selected;
}

bool UI_ListCtrl::selectRow(int row) {
    if (!hasRow(row)) return false;
    setSelection(row);
    return true;
}

void UI_ListCtrl::clearSelection() {
    setSelection(-1);
}

void UI_ListCtrl::setSelection(int row) {
    Control* c = record();
    if (!c) return;
    c->selected = hasRow(row) ? row : -1;
    c->value = c->selected >= 0 ? itemText(row, 0) : std::string();
}

void UI_ListCtrl::onLeftButtonDown(int row, int /*column*/) {
    // The press acts at the row's first column, where the standard list finds the row. A
    // desktop host also gives the list the keyboard focus here.
    if (hasRow(row)) {
        setSelection(row);
    } else {
        clearSelection();
    }
}

void UI_ListCtrl::onLeftButtonUp(int /*row*/, int /*column*/) {
    // The standard handling of a release changes no selection.
}

int UI_ListCtrl::onDoubleClick(int row, int column) {
    onLeftButtonDown(row, column);
    return selectedRow();
}

std::vector<int> UI_ListCtrl::rowsToFrame(int topIndex, int rowsPerPage) const {
    std::vector<int> rows;
    const int first = std::max(0, topIndex);
    const int end = std::min(rowCount(), std::max(0, topIndex) + std::max(0, rowsPerPage));
    const int selected = selectedRow();
    for (int row = first; row < end; ++row)
        if (row == selected) rows.push_back(row);
    return rows;
}

ListRect UI_ListCtrl::frameRect(const ListRect& itemRect) {
    return {itemRect.left + 2, itemRect.top, itemRect.right - 2, itemRect.bottom};
}

}  // namespace wendu
