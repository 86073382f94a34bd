// The command "Skarpa": scarp ticks between a top and a bottom edge.
#pragma once

namespace wendu {

void Skarpa();

}  // namespace wendu
