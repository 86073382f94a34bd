#include "annotations/slope_command.h"

#include "annotations/slope.h"

namespace wendu {

void Spadek() {
    RunSlope();
}

}  // namespace wendu
