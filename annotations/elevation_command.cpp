#include "annotations/elevation_command.h"

namespace wendu {

void Koty() {}

}  // namespace wendu
