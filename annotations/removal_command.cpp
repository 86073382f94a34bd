#include "annotations/removal_command.h"

namespace wendu {

void W_Likwidacja() {}

}  // namespace wendu
