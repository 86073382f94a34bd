// UI_ListCtrl: the report list of the line and arrow dialogs. It selects whole rows: a click
// anywhere in a row, in any column, acts on that row. Rows are the record's items (one text
// per column); the selected row is the record's selection.
#pragma once

#include <string>
#include <vector>

#include "controls/ui_control.h"

namespace wendu {

struct ListRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

class UI_ListCtrl : public UI_Control {
  public:
    UI_ListCtrl();

    // Columns: inserted at `index` (at the end when past it); the index taken, or -1.
    int insertColumn(int index, const std::string& caption, int width);
    const std::vector<ListColumn>& columns() const { return columns_; }

    // Rows: a row of texts inserted at `index` (at the end when past it); the row taken, or -1.
    // A row inserted above the selected one moves the selection with its row.
    int insertRow(int index, std::vector<std::string> texts);
    int addRow(std::vector<std::string> texts) { return insertRow(rowCount(), std::move(texts)); }
    bool setItemText(int row, int column, const std::string& text);
    // Empty for a row or column that does not exist.
    std::string itemText(int row, int column) const;
    // Removing the selected row leaves no selection.
    bool deleteRow(int row);
    void deleteAllRows();
    int rowCount() const;

    // The selected row, or -1.
    int selectedRow() const;
    // False, and the selection stays, for a row that does not exist.
    bool selectRow(int row);
    void clearSelection();

    // The mouse, for a host that has one: the row and column under the pointer (-1 for none).
    // The column does not matter: a click in any column acts on the row. A press selects the
    // row, a press beside every row clears the selection; a double click also selects the row
    // and returns it (-1 beside the rows).
    void onLeftButtonDown(int row, int column);
    void onLeftButtonUp(int row, int column);
    int onDoubleClick(int row, int column);

    // The frames drawn after each paint: the selected rows among the `rowsPerPage` rows shown
    // from `topIndex`, and the rectangle of a row's frame (the row's rectangle, 2 pixels
    // narrower on the left and on the right).
    std::vector<int> rowsToFrame(int topIndex, int rowsPerPage) const;
    static ListRect frameRect(const ListRect& itemRect);
    // A desktop host draws the frames of rowsToFrame() with a hollow brush after the standard
    // painting and sets the rows' state-image bits; a text host has nothing to paint.
    void onPaint() {}

  protected:
    // The dialog's record gets the columns set up before it was attached.
    void onAttach(Control& record) override { record.columns = columns_; }

  private:
    bool hasRow(int row) const { return row >= 0 && row < rowCount(); }
    void setSelection(int row);

    std::vector<ListColumn> columns_;
};

}  // namespace wendu
