// Reading the schedule's entries from a drawing: the description blocks the marking, sign,
// plate and signal commands put beside their work, and the mounting references of the sign
// posts. The block names and attribute tags are those of the drawing's settings record, so a
// drawing whose settings rename them is read by its own names.
//
// A description that cannot be counted - a value that is no number, a missing attribute, a
// state that is none of the four - is not skipped: it goes to the problems with its handle.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/host.h"
#include "records/drawing_settings.h"
#include "schedule/schedule_model.h"

namespace wendu {

// The entities of model space, in drawing order.
std::vector<ObjectId> ModelSpaceEntities();

// The entries of the description blocks and mounting references among `entities`; every other
// entity is passed over. A mounting is a reference of a block named in `mountingNames`
// (compared without regard to case); its state is that of its layer.
DrawingDescriptions ReadDescriptions(const std::vector<ObjectId>& entities,
                                     const DrawingSettings& settings,
                                     const std::vector<std::string>& mountingNames);

// A quantity as a description holds it: a finite number of at least 0, "." or "," as the
// decimal point, blanks around it allowed. None for anything else.
std::optional<double> DescriptionNumber(const std::string& text);

// The state index a description's state text names: the state's text or a beginning of it of
// at least four letters, with or without a full stop after it ("Desi.", "Dele", "Deleted"),
// without regard to case. None for anything else.
std::optional<int> DescriptionState(const std::string& text);

}  // namespace wendu
