// Elevation markers: the remembered choices of the elevation dialog, the height text of a marker
// ("+ 2.3", "- 2.00") and the command flow of "Koty", which puts the chosen marker block at
// every picked point with the point's height (its Y in the user coordinate system).
#pragma once

#include <string>

#include "core/host.h"

namespace wendu {

// The accuracy buttons of the elevation dialog: whole metres, tenths, hundredths.
inline constexpr int kAccuracyWhole = 64130;
inline constexpr int kAccuracyTenths = 64132;
inline constexpr int kAccuracyHundredths = 64133;

// The elevation dialog's choices, kept from first use to the end of the process. The initial
// drawing "Kota1" is not a path, so no marker is preselected until one has been chosen.
struct ElevationMemory {
    int accuracy = kAccuracyWhole;  // the control id of the chosen accuracy button
    double textSize = 1.0;          // uniform scale of the marker block
    std::string drawing = "Kota1";  // full path of the marker drawing chosen last
};
ElevationMemory& RememberedElevation();

// One run of the command: the marker block, its scale and the attribute that shows the height.
struct ElevationRecord {
    std::string tag = "Poziom";
    double scale = 1.0;
    std::string blockName;
    std::string folder;
    std::string kind = "Kota";  // carried; changes nothing
    double heightOffset = 0;    // carried; changes nothing
    int accuracy = kAccuracyWhole;
};

// The decimals of an accuracy button: 0, 1 or 2 (0 for an unknown id).
int DecimalsOf(int accuracyButton);

// The marker text of a height: "- " below -1e-6, "+ " otherwise, then |h| with the decimals.
std::string ElevationText(double height, int decimals);

// The command flow of "Koty".
void RunElevationMarkers();

}  // namespace wendu
