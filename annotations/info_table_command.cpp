#include "annotations/info_table_command.h"

#include "annotations/info_table_dialog.h"

namespace wendu {

void W_InfoTab() {
    // Every run starts from the defaults: nothing is remembered.
    WiteTab_dlg dialog;
    dialog.doModal();
}

}  // namespace wendu
