#include "tools/data_parts.h"

namespace wendu::data {

bool writeSignalHeads(const std::filesystem::path&) {
    return true;
}

}  // namespace wendu::data
