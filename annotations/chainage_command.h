// The command "W_Kilometraz": chainage labels beside sign posts.
#pragma once

namespace wendu {

void W_Kilometraz();

}  // namespace wendu
