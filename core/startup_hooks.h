// Start-up and unload steps that belong to the drawing services and the sign dialogs: the
// entry point calls them at the right moment of its start-up and unload orders.
#pragma once

namespace wendu {

// Makes sure the road text style "Drogowy" exists in the current drawing.
void EnsureRoadTextStyle();

// Creates the process-wide dialog memory, replacing whatever was there.
void CreateDialogMemory();

// Destroys the process-wide dialog memory, if there is one.
void DestroyDialogMemory();

}  // namespace wendu
