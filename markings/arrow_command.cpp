#include "markings/arrow_command.h"

#include "markings/arrow_dialog.h"
#include "records/dialog_memory.h"

namespace wendu {

void W_Strzalki() {
    DialogMemory* shared = CurrentDialogMemory();
    // Before start-up (or after unload) the dialog starts from the initial values and
    // nothing is taken back.
    Arrows_dlg dialog(shared ? *shared : DialogMemory{});
    dialog.doModal();
    if (!shared) return;
    shared->stateIndex = dialog.memory().stateIndex;
    shared->scaleClass = dialog.memory().scaleClass;
}

}  // namespace wendu
