#include "signs/plate_commands.h"

#include "records/dialog_memory.h"
#include "signs/plate_dialog.h"

namespace wendu {

namespace {

// Runs the plate's dialog on a copy of the dialog memory and takes its choices back.
template <class PlateDialog>
void runPlateDialog() {
    DialogMemory* shared = CurrentDialogMemory();
    // Before start-up (or after unload) the dialog starts from the initial values and
    // nothing is taken back.
    PlateDialog dialog(shared ? *shared : DialogMemory{});
    dialog.doModal();
    if (!shared) return;
    const DialogMemory& chosen = dialog.memory();
    shared->stateIndex = chosen.stateIndex;
    shared->scaleClass = chosen.scaleClass;
    shared->addDescription = chosen.addDescription;
    shared->plateSide = chosen.plateSide;
    shared->insertAsSign = chosen.insertAsSign;
    shared->plateSize = chosen.plateSize;
    shared->irradiationIndex = chosen.irradiationIndex;
}

}  // namespace

void E4() {
    runPlateDialog<W_E4_dlg>();
}
void E5() {
    runPlateDialog<W_E5_dlg>();
}
void E17a() {
    runPlateDialog<W_E17a_dlg>();
}
void E18a() {
    runPlateDialog<W_E18a_dlg>();
}
void E21() {
    runPlateDialog<W_E21_dlg>();
}

}  // namespace wendu
