#include "markings/marking_icons.h"

#include "core/host.h"
#include "core/install_paths.h"

namespace wendu {

std::string MarkingIconFile(int icon) {
    if (icon <= 0) return {};
    return GetInstallPaths().installFolder() + "\\Ikony\\" + std::to_string(icon) +
           currentHost().drawingExtension();
}

}  // namespace wendu
