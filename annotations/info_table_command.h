// The command "W_InfoTab": a free information table with a typed text.
#pragma once

namespace wendu {

void W_InfoTab();

}  // namespace wendu
