#include "markings/areal/marking_state_dialog.h"

#include "records/dialog_memory.h"
#include "resources/string_table.h"

namespace wendu {

namespace {

constexpr int kStateText = 64053;  // "State"

}  // namespace

MarkingStateDialog::MarkingStateDialog(const std::string& title, int stateIndex)
    : Dialog(title, kTemplateId), initialState_(stateIndex) {
    Control& state =
        addControl(makeControl(kStateCombo, ControlKind::Combo, "", LoadText(kStateText)));
    state.x = 7, state.y = 7, state.width = 120, state.height = 60;
    Control& ok = addControl(makeControl(kIdOk, ControlKind::Button, "OK"));
    ok.x = 7, ok.y = 28, ok.width = 50, ok.height = 14;
    Control& cancel = addControl(makeControl(kIdCancel, ControlKind::Button, "Cancel"));
    cancel.x = 77, cancel.y = 28, cancel.width = 50, cancel.height = 14;
}

void MarkingStateDialog::onInit() {
    states_.attach(*this, kStateCombo);
    if (!states_.select(initialState_)) states_.select(0);
}

void MarkingStateDialog::onOk() {
    chosen_.index = states_.selectedIndex() < 0 ? 0 : states_.selectedIndex();
    chosen_.text = states_.text(chosen_.index);
    endDialog(kIdOk);
}

std::optional<MarkingState> AskMarkingState(const std::string& title) {
    DialogMemory* memory = CurrentDialogMemory();
    MarkingStateDialog dialog(title, memory ? memory->stateIndex : 0);
    if (dialog.doModal() != Dialog::kIdOk) return std::nullopt;
    if (memory) memory->stateIndex = dialog.chosen().index;
    return dialog.chosen();
}

}  // namespace wendu
