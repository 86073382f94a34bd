#include "annotations/chainage_command.h"

#include "annotations/chainage.h"

namespace wendu {

void W_Kilometraz() {
    RunChainage();
}

}  // namespace wendu
