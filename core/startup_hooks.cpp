// The start-up steps of the drawing services (the road text style) and of the dialog memory,
// called by the entry point in the order of start-up and unload.
#include "core/startup_hooks.h"

#include <memory>

#include "drawing/drawing_services.h"
#include "records/dialog_memory.h"

namespace wendu {

void EnsureRoadTextStyle() {
    EnsureTextStyle("Drogowy");
}

void CreateDialogMemory() {
    ReplaceDialogMemory(std::make_unique<DialogMemory>(BuildDialogMemory()));
}

void DestroyDialogMemory() {
    ReplaceDialogMemory(nullptr);
}

}  // namespace wendu
