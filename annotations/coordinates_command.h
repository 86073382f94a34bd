// The command "W_Wspolrzedne": a leader labelled with the coordinates of its start.
#pragma once

namespace wendu {

void W_Wspolrzedne();

}  // namespace wendu
