// The 256-colour palette of drawings.
#pragma once

#include <cstdint>

namespace wendu::host {

// The 256 colours of the palette as 0xRRGGBB.
std::uint32_t paletteColor(int index);

}  // namespace wendu::host
