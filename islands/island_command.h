// The command "W_Wyspy": a traffic island at a roundabout arm with the road edges of the arm.
#pragma once

namespace wendu {

// Opens the island dialog, takes the roundabout edge and the arm's direction, and draws the
// island of the chosen shape (see Wyspa).
void W_Wyspy();

}  // namespace wendu
