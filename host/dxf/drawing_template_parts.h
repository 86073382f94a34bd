// The sections of the new-drawing template, each as the text it has in the file (no final
// line break); newDrawingTemplate() joins them.
#pragma once

#include <string_view>

namespace wendu::host {

std::string_view templateHeaderAndClasses();
std::string_view templateTables();
std::string_view templateBlocksAndEntities();
std::string_view templateObjects();

}  // namespace wendu::host
