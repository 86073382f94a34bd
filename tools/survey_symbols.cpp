#include "tools/data_parts.h"

namespace wendu::data {

bool writeElevationMarkers(const std::filesystem::path&) {
    return true;
}
bool writeSlopeSymbol(const std::filesystem::path&) {
    return true;
}

}  // namespace wendu::data
