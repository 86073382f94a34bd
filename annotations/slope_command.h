// The command "Spadek": a slope line with its slope symbol.
#pragma once

namespace wendu {

void Spadek();

}  // namespace wendu
