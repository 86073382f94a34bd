// The command "W_Wspolrzedne": a leader labelled with the coordinates of its start.
#pragma once

#include <string>

#include "core/host.h"

namespace wendu {

void W_Wspolrzedne();

// The label of a point given in the user coordinate system: "X=" and "Y=" with four decimals,
// on two lines of a multi-line text.
std::string CoordinateLabelText(const Point3& ucsPoint);

}  // namespace wendu
