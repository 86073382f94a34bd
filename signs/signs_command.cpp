#include "signs/signs_command.h"

namespace wendu {

void Znaki() {}

}  // namespace wendu
