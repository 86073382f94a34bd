// The command "W_Likwidacja": block references marked as to be removed.
#pragma once

namespace wendu {

void W_Likwidacja();

}  // namespace wendu
