// Placing one traffic-signal head: the head block at a picked point, turned towards a picked
// direction, with the traffic-signal description beside it or at the end of a leader, and the
// group of the three.
#pragma once

#include <string>

#include "core/host.h"

namespace wendu {

// What one insertion made; none where a step did not happen.
struct SignalInsertion {
    ObjectId head = 0;
    ObjectId leader = 0;
    ObjectId description = 0;
    ObjectId group = 0;
};

// Asks for the head's position and direction and draws the head `name` (its block found in the
// drawing, or read from the signal folder). The head is turned by the direction's angle + π/2
// about its position; the description takes the head's name in its signal attribute and
// empty texts in the others. Stops, keeping what was drawn, at the first step that fails.
SignalInsertion InsertSignalHead(const std::string& name);

}  // namespace wendu
