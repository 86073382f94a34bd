#include "annotations/elevation_command.h"

#include "annotations/elevation_markers.h"

namespace wendu {

void Koty() {
    RunElevationMarkers();
}

}  // namespace wendu
