#include "markings/line_command.h"

#include "markings/line_dialog.h"
#include "records/dialog_memory.h"

namespace wendu {

void W_Linie() {
    DialogMemory* shared = CurrentDialogMemory();
    // Before start-up (or after unload) the dialog starts from the initial values and
    // nothing is taken back.
    Linie_dlg dialog(shared ? *shared : DialogMemory{});
    dialog.doModal();
    if (!shared) return;
    shared->stateIndex = dialog.memory().stateIndex;
    shared->scaleClass = dialog.memory().scaleClass;
    shared->listRow = dialog.memory().listRow;
}

}  // namespace wendu
