// The command "Znaki": the signs dialog and the placement of signs on posts.
#pragma once

namespace wendu {

void Znaki();

}  // namespace wendu
