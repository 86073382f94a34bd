// The plate commands: direction and information plates with a user text.
#pragma once

namespace wendu {

void E4();
void E5();
void E17a();
void E18a();
void E21();

}  // namespace wendu
