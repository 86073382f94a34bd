// Preview pictures of drawing files, as the drawing lists of the dialogs show them.
#pragma once

#include "core/host.h"
#include "host/database/database.h"

namespace wendu::host {

// A picture of `size` × `size` pixels of the drawing's model space drawn by the renderer, its
// extents fitted with a margin and the aspect kept. False for a drawing with nothing in model
// space.
bool renderPreview(const Database& db, int size, Host::Bitmap& out);

// The preview of a drawing: its stored thumbnail fitted to `size` × `size` when it has one that
// can be read, else `renderPreview`.
bool drawingPreview(const Database& db, int size, Host::Bitmap& out);

}  // namespace wendu::host
