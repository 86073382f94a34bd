// Preview pictures of drawing files, until the renderer draws them: the drawing's model space
// as black strokes of its entity outlines on white.
#pragma once

#include "core/host.h"
#include "host/database.h"

namespace wendu::host {

// A picture of `size` × `size` pixels of the drawing's model space, its extents fitted with a
// margin and the aspect kept. False for a drawing with nothing in model space.
bool renderPreview(const Database& db, int size, Host::Bitmap& out);

}  // namespace wendu::host
