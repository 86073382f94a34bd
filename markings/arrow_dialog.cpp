#include "markings/arrow_dialog.h"

#include "drawing/drawing_services.h"
#include "markings/arrow_markings.h"
#include "markings/marking_icons.h"
#include "records/drawing_settings.h"
#include "resources/string_table.h"

namespace wendu {

namespace {

constexpr int kTitleText = 64048;        // "Arrows"
constexpr int kDescriptionText = 64016;  // "Description"
constexpr int kLongText = 64047;         // "Long"
constexpr int kShortText = 64046;        // "Short"
constexpr int kInsertText = 64012;       // "Insert"
constexpr int kCloseText = 64002;        // "Close"
constexpr char kSymbolCaption[] = "Symbol";
constexpr char kLongAreaCaption[] = "PowierzchniaK";
constexpr char kShortAreaCaption[] = "PowierzchniaD";
constexpr int kSymbolColumnWidth = 80;
constexpr int kDescriptionColumnWidth = 240;
constexpr int kHiddenColumnWidth = 0;
constexpr int kLongAreaColumn = 2;
constexpr int kShortAreaColumn = 3;

}  // namespace

Arrows_dlg::Arrows_dlg(const DialogMemory& memory)
    : Dialog(LoadText(kTitleText), kTemplateId), memory_(memory) {
    // Template 64027, 274 x 225 dialog units.
    Control& list = addControl(makeControl(kArrowList, ControlKind::List, "", "Arrow"));
    list.x = 7, list.y = 7, list.width = 260, list.height = 170;
    Control& form = addControl(makeControl(kFormCombo, ControlKind::Combo, "", "Form"));
    form.x = 112, form.y = 184, form.width = 70, form.height = 40;
    Control& state = addControl(makeControl(kStateCombo, ControlKind::Combo, "", "State"));
    state.x = 7, state.y = 184, state.width = 100, state.height = 60;
    Control& insert =
        addControl(makeControl(kInsertButton, ControlKind::Button, LoadText(kInsertText)));
    insert.x = 7, insert.y = 204, insert.width = 50, insert.height = 14;
    Control& close = addControl(makeControl(kIdCancel, ControlKind::Button, LoadText(kCloseText)));
    close.x = 217, close.y = 204, close.width = 50, close.height = 14;
    Control& ok = addControl(makeControl(kIdOk, ControlKind::Button, "OK"));
    ok.x = 162, ok.y = 204, ok.width = 50, ok.height = 14;
    ok.visible = false;
    ok.enabled = false;
}

void Arrows_dlg::onInit() {
    arrows_ = BuildArrowList();
    list_.attach(*this, kArrowList);
    list_.deleteAllRows();
    if (list_.columns().empty()) {
        list_.insertColumn(0, kSymbolCaption, kSymbolColumnWidth);
        list_.insertColumn(1, LoadText(kDescriptionText), kDescriptionColumnWidth);
        list_.insertColumn(kLongAreaColumn, kLongAreaCaption, kHiddenColumnWidth);
        list_.insertColumn(kShortAreaColumn, kShortAreaCaption, kHiddenColumnWidth);
    }
    for (const W_Arrow& row : arrows_)
        list_.addRow({row.code, row.description, row.longArea, row.shortArea});
    // Each row shows its icon, the installation's drawing of the arrow.
    if (Control* c = control(kArrowList)) {
        c->icons.clear();
        for (const W_Arrow& row : arrows_) c->icons.push_back(MarkingIconFile(row.icon));
    }
    // The list opens with no row marked, whatever row was marked last time.
    list_.clearSelection();

    forms_.attach(*this, kFormCombo);
    forms_.resetContent();
    forms_.addString(LoadText(kLongText));
    forms_.addString(LoadText(kShortText));
    forms_.select(kLongForm);

    states_.attach(*this, kStateCombo);
    states_.select(memory_.stateIndex);
}

bool Arrows_dlg::onChange(int controlId) {
    if (controlId == kArrowList) showFormFor(list_.selectedRow());
    return true;
}

void Arrows_dlg::showFormFor(int row) {
    if (row < 0 || row >= static_cast<int>(arrows_.size())) return;
    if (Control* form = control(kFormCombo))
        form->visible = arrows_[static_cast<std::size_t>(row)].hasTwoForms();
}

void Arrows_dlg::onButton(int controlId) {
    if (controlId == kInsertButton) {
        insert();
        return;
    }
    Dialog::onButton(controlId);
}

void Arrows_dlg::onCancel() {
    memory_.stateIndex = states_.selectedIndex();
    memory_.listRow = list_.selectedRow();
    endDialog(kIdCancel);
}

void Arrows_dlg::insert() {
    const int row = list_.selectedRow();
    if (row < 0 || row >= static_cast<int>(arrows_.size())) return;
    W_Arrow arrow = arrows_[static_cast<std::size_t>(row)];
    // The areas as the list holds them.
    arrow.longArea = list_.itemText(row, kLongAreaColumn);
    arrow.shortArea = list_.itemText(row, kShortAreaColumn);
    const int formIndex = forms_.selectedIndex();
    const int stateIndex = states_.selectedIndex();
    const std::string stateText = states_.selectedText();
    const DrawingSettings settings = ReadDrawingSettings();

    beginEditorCommand();
    InsertArrowMarking(arrow, formIndex, stateIndex, stateText, settings);
    RegenDrawing();
    completeEditorCommand();
}

}  // namespace wendu
