// The command "W_Swiatla": traffic-signal heads from the signal catalogue.
#pragma once

namespace wendu {

void W_Swiatla();

}  // namespace wendu
