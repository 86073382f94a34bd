// The command "W_Likwidacja": block references marked as to be removed. Every selected
// reference goes to the layer of deleted objects; a description block gets "Deleted" in its
// state attribute, any other block is crossed out with two red diagonals.
#pragma once

#include <string>
#include <vector>

#include "core/host.h"
#include "records/drawing_settings.h"

namespace wendu {

void W_Likwidacja();

// Puts the entity, and the attributes of a block reference, on the layer. False, with nothing
// changed, when the drawing has no such layer or the entity cannot be written.
bool PutOnLayerWithAttributes(ObjectId entity, const std::string& layer);

// Two lightweight polylines in model space along the diagonals of the reference's extents in
// drawing axes (not of its rotated outline): width 0.1 at their first vertex, red, on the
// reference's layer. Returns them; none (with a message) for a reference without extents.
std::vector<ObjectId> DrawRemovalCross(ObjectId reference);

// One selected object: moved to deletedLayer, then a description block of the settings gets
// "Deleted" in its state attribute and any other block reference is crossed out.
void MarkForRemoval(ObjectId entity, const DrawingSettings& settings);

}  // namespace wendu
