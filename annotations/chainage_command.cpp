#include "annotations/chainage_command.h"

namespace wendu {

void W_Kilometraz() {}

}  // namespace wendu
