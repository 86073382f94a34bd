#include "annotations/slope_command.h"

namespace wendu {

void Spadek() {}

}  // namespace wendu
