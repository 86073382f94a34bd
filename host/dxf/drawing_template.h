// The minimal drawing new drawings start from.
#pragma once

#include <string_view>

namespace wendu::host {

// The template as the text of an ASCII drawing file.
std::string_view newDrawingTemplate();

}  // namespace wendu::host
