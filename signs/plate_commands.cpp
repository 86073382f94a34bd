#include "signs/plate_commands.h"

namespace wendu {

void E4() {}
void E5() {}
void E17a() {}
void E18a() {}
void E21() {}

}  // namespace wendu
