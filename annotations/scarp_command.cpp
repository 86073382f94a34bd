#include "annotations/scarp_command.h"

namespace wendu {

void Skarpa() {}

}  // namespace wendu
