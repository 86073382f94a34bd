// The vehicles of the installation folder (Vehicles\, one JSON file a vehicle) and a user's
// own vehicle files, which are read exactly as the shipped ones.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "swept/vehicle.h"

namespace wendu::swept {

struct VehicleEntry {
    std::string file;  // the file name in the library, or the path given
    Vehicle vehicle;
};

// The installation's vehicle folder, ending with "\".
std::string VehicleFolder();

// Reads one vehicle file; none with `why` when it cannot be read or is no vehicle.
std::optional<Vehicle> LoadVehicleFile(const std::string& path, std::string& why);

// Every vehicle of the library in file-name order; a file that is no vehicle is left out and
// named in `problems`.
std::vector<VehicleEntry> LoadVehicleLibrary(std::vector<std::string>& problems);

// A vehicle file when `nameOrFile` is one, else the library's vehicle of that name or file
// name (with or without ".json"), compared without regard to case.
std::optional<Vehicle> FindVehicle(const std::string& nameOrFile, std::string& why);

// The dimensions of a vehicle in one line: overall length and width, then each unit.
std::string VehicleDimensionsText(const Vehicle& v);

}  // namespace wendu::swept
