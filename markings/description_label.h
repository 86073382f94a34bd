// The description label of a horizontal marking: a leader picked point by point, the
// horizontal description block at its end with the marking's texts in its attributes, and the
// anonymous group that ties the marking, the leader and the block together. The line markings
// and the arrow markings draw it alike and differ only in the values they hand in.
#pragma once

#include <string>
#include <vector>

#include "core/host.h"
#include "drawing/drawing_services.h"

namespace wendu {

// The entities one drawing step made, in the order they were made: what its group holds.
using DrawnEntities = std::vector<ObjectId>;

// Puts the entity on the layer. The entity keeps its layer when the drawing has no layer of
// that name or the entity cannot be written (its layer is locked); false then.
bool PutOnLayer(ObjectId entity, const std::string& layer);

// The state as a description writes it: its first four characters and a full stop ("Desi.").
std::string StateAbbreviation(const std::string& stateText);

struct DescriptionLabel {
    std::string layer;    // of the leader and the block: the object state's layer
    double rotation = 0;  // of the block, radians
    double scale = 1;     // uniform scale of the block
    // The texts by attribute tag, in the order the tags are compared: an attribute takes the
    // text of the first tag equal to its own without regard to case; the others keep their
    // default text.
    TagValueTable texts;
};

// Asks for the leader (DrawPolylineByPicks) and inserts the horizontal description block
// (EnsureDescriptionBlock) at its end point with the label's rotation, scale and texts; both
// go on the label's layer and are appended to `drawn`. False, with nothing drawn, when no
// leader was picked (no first point, or Enter at the second). A block that cannot be found or
// inserted leaves the leader alone: still true.
bool DrawDescriptionLabel(const DescriptionLabel& label, DrawnEntities& drawn);

// Ties the entities into one selectable anonymous group ("*"). None when there is nothing to
// group or the group cannot be made.
ObjectId GroupDrawnEntities(const DrawnEntities& drawn);

}  // namespace wendu
