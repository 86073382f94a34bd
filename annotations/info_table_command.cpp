#include "annotations/info_table_command.h"

namespace wendu {

void W_InfoTab() {}

}  // namespace wendu
