#include "signals/signals_command.h"

namespace wendu {

void W_Swiatla() {}

}  // namespace wendu
