// What a drawing tells a reader about where its content lies: the extents in the header
// ($EXTMIN, $EXTMAX) and the view of the active viewport ("*Active"), which readers open the
// drawing on. A drawing made from the template would otherwise claim (0,0)-(100,100) and open
// on that square wherever its content is.
#pragma once

#include <optional>

#include "core/host.h"
#include "host/database/database.h"

namespace wendu::host {

// The box of everything in model space that has extents (rays and xlines have none); none
// when model space holds nothing with extents.
std::optional<Extents> modelSpaceExtents(const Database& db);

// Sets $EXTMIN and $EXTMAX to the box and centres the active viewport's view on it, high
// enough for the whole box at the viewport's aspect ratio, with a small margin. A drawing
// without an active viewport record gets no view. With paper limits, the print scale
// ($PSVPSCALE) and the paper place of the origin ($PINSBASE) are set to print the box centred
// on the paper. False, changing nothing, for a box that is not finite.
bool fitViewTo(Database& db, const Extents& box);

// fitViewTo the model space extents; false, changing nothing, when model space is empty.
bool fitViewToModelSpace(Database& db);

}  // namespace wendu::host
