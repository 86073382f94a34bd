// The drawings of the installation folder that are made in files of their own; each writer
// creates its folder and returns false when a drawing could not be saved.
#pragma once

#include <filesystem>

namespace wendu::data {

// Swiatla/: the signal heads, one drawing per head.
bool writeSignalHeads(const std::filesystem::path& folder);
// Templates/Elevation/: the elevation markers, each with the attribute "Poziom".
bool writeElevationMarkers(const std::filesystem::path& folder);
// Templates/Slope/: the slope symbol "Spadek" with the attribute "Spadek".
bool writeSlopeSymbol(const std::filesystem::path& folder);
// Ikony/: the icons of the line-marking and arrow lists, one drawing per icon number, the
// lines painted with the patterns of the line-type file.
bool writeMarkingIcons(const std::filesystem::path& folder, const std::filesystem::path& linetypes);

}  // namespace wendu::data
