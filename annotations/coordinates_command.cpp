#include "annotations/coordinates_command.h"

namespace wendu {

void W_Wspolrzedne() {}

}  // namespace wendu
