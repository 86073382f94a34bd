// The start-up steps of the drawing services and of the dialog memory. Their owners fill these
// in; until then they do nothing, so start-up and unload run in full.
#include "core/startup_hooks.h"

#include "drawing/drawing_services.h"

namespace wendu {

void EnsureRoadTextStyle() {
    EnsureTextStyle("Drogowy");
}

void CreateDialogMemory() {}

void DestroyDialogMemory() {}

}  // namespace wendu
