#include "signals/signals_dialog.h"

#include <string>

#include "resources/string_table.h"
#include "signals/signal_catalogue.h"

namespace wendu {

namespace {

constexpr int kTitleText = 64029;   // "Signs"
constexpr int kInsertText = 64012;  // "Insert"
constexpr int kCloseText = 64002;   // "Close"

}  // namespace

Swiatla_dlg::Swiatla_dlg(DialogMemory& memory)
    : Dialog(LoadText(kTitleText), kTemplateId), memory_(memory) {
    // Template 64040, 316 x 183 dialog units.
    Control& list = addControl(makeControl(kHeadList, ControlKind::List, "", "Signal head"));
    list.x = 7, list.y = 7, list.width = 302, list.height = 150;
    Control& state = addControl(makeControl(kStateCombo, ControlKind::Combo, "", "State"));
    state.x = 7, state.y = 162, state.width = 100, state.height = 60;
    state.visible = false;
    Control& insert =
        addControl(makeControl(kInsertButton, ControlKind::Button, LoadText(kInsertText)));
    insert.x = 7, insert.y = 162, insert.width = 50, insert.height = 14;
    Control& close =
        addControl(makeControl(kCloseButton, ControlKind::Button, LoadText(kCloseText)));
    close.x = 259, close.y = 162, close.width = 50, close.height = 14;
}

void Swiatla_dlg::onInit() {
    // The catalogue lives as long as the dialog window: made afresh when it is created.
    catalogue_ = BuildSignalCatalogue();
    list_.attach(*this, kHeadList);
    list_.deleteAllRows();
    if (list_.columns().empty()) list_.insertColumn(0, "", kIconSpacing);
    // One item per head, labelled with its name; a desktop host shows the item's icon
    // (catalogue()[row].iconNumber) and arranges the items on the icon grid.
    for (const W_RoadSign& head : catalogue_) list_.addRow({head.name});
    // Each head's icon is the picture of its drawing in the installation folder.
    if (Control* c = control(kHeadList)) {
        c->icons.clear();
        for (const W_RoadSign& head : catalogue_)
            c->icons.push_back(SignalFolder() + head.name + currentHost().drawingExtension());
    }
    list_.clearSelection();
    states_.attach(*this, kStateCombo);
    states_.select(memory_.stateIndex);
}

void Swiatla_dlg::onOk() {
    insert();
}

void Swiatla_dlg::onCancel() {
    endDialog(kIdCancel);
}

void Swiatla_dlg::insert() {
    beginEditorCommand();
    const std::string name = list_.itemText(list_.selectedRow(), 0);
    last_ = name.empty() ? SignalInsertion{} : InsertSignalHead(name);
    completeEditorCommand();
}

}  // namespace wendu
