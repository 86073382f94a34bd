#include "signals/signals_command.h"

#include "signals/signals_dialog.h"
#include "records/dialog_memory.h"

namespace wendu {

void W_Swiatla() {
    DialogMemory* shared = CurrentDialogMemory();
    // Before start-up (or after unload) the dialog works on a record of its own.
    DialogMemory own;
    DialogMemory& memory = shared ? *shared : own;
    Swiatla_dlg dialog(memory);
    dialog.doModal();
    // The dialog changes neither; they are written back as they are.
    memory.stateIndex = dialog.memory().stateIndex;
    memory.scaleClass = dialog.memory().scaleClass;
}

}  // namespace wendu
