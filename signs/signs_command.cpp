#include "signs/signs_command.h"

#include "records/dialog_memory.h"
#include "signs/signs_dialog.h"

namespace wendu {

void Znaki() {
    // Before start-up (or after unload) the dialog works on a record of its own, and what it
    // remembers is dropped with it.
    DialogMemory* shared = CurrentDialogMemory();
    DialogMemory local;
    Znaki_dlg dialog(shared ? *shared : local);
    dialog.doModal();
}

}  // namespace wendu
