#include "markings/line_dialog.h"

#include "drawing/drawing_services.h"
#include "markings/line_markings.h"
#include "markings/marking_icons.h"
#include "records/drawing_settings.h"
#include "resources/string_table.h"

namespace wendu {

namespace {

constexpr int kTitleText = 64049;        // "Axis"
constexpr int kSymbolText = 64015;       // "Symbol"
constexpr int kDescriptionText = 64016;  // "Description"
constexpr int kDrawText = 64011;         // "Draw"
constexpr int kCloseText = 64002;        // "Close"
constexpr int kSymbolColumnWidth = 80;
constexpr int kDescriptionColumnWidth = 250;

}  // namespace

Linie_dlg::Linie_dlg(const DialogMemory& memory)
    : Dialog(LoadText(kTitleText), kTemplateId), memory_(memory) {
    // Template 64019, 274 x 225 dialog units.
    Control& list = addControl(makeControl(kMarkingList, ControlKind::List, "", "Marking"));
    list.x = 7, list.y = 7, list.width = 260, list.height = 170;
    Control& state = addControl(makeControl(kStateCombo, ControlKind::Combo, "", "State"));
    state.x = 7, state.y = 184, state.width = 100, state.height = 60;
    Control& draw = addControl(makeControl(kDrawButton, ControlKind::Button, LoadText(kDrawText)));
    draw.x = 7, draw.y = 204, draw.width = 50, draw.height = 14;
    Control& close = addControl(makeControl(kIdCancel, ControlKind::Button, LoadText(kCloseText)));
    close.x = 217, close.y = 204, close.width = 50, close.height = 14;
    Control& ok = addControl(makeControl(kIdOk, ControlKind::Button, "OK"));
    ok.x = 162, ok.y = 204, ok.width = 50, ok.height = 14;
    ok.visible = false;
    ok.enabled = false;
}

void Linie_dlg::onInit() {
    catalogue_ = BuildLineMarkingCatalogue();
    list_.attach(*this, kMarkingList);
    list_.deleteAllRows();
    if (list_.columns().empty()) {
        list_.insertColumn(0, LoadText(kSymbolText), kSymbolColumnWidth);
        list_.insertColumn(1, LoadText(kDescriptionText), kDescriptionColumnWidth);
    }
    for (const W_Linetype& row : catalogue_) list_.addRow({row.code, row.description});
    // Each row shows its icon, the installation's drawing of the marking.
    if (Control* c = control(kMarkingList)) {
        c->icons.clear();
        for (const W_Linetype& row : catalogue_) c->icons.push_back(MarkingIconFile(row.icon));
    }
    // A remembered row the list does not have leaves it without a mark.
    if (!list_.selectRow(memory_.listRow)) list_.clearSelection();
    states_.attach(*this, kStateCombo);
    states_.select(memory_.stateIndex);
}

void Linie_dlg::onButton(int controlId) {
    if (controlId == kDrawButton) {
        draw();
        return;
    }
    Dialog::onButton(controlId);
}

void Linie_dlg::onCancel() {
    memory_.stateIndex = states_.selectedIndex();
    memory_.listRow = list_.selectedRow();
    endDialog(kIdCancel);
}

void Linie_dlg::draw() {
    const int row = list_.selectedRow();
    if (row < 0 || row >= static_cast<int>(catalogue_.size())) return;
    const W_Linetype marking = catalogue_[static_cast<std::size_t>(row)];
    const int stateIndex = states_.selectedIndex();
    const std::string stateText = states_.selectedText();
    const DrawingSettings settings = ReadDrawingSettings();

    beginEditorCommand();
    DrawLineMarking(marking, stateIndex, stateText, settings);
    RegenDrawing();
    completeEditorCommand();
}

}  // namespace wendu
