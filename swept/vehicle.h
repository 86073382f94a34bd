// Vehicles as chains of rigid units, and the vehicle files of the installation folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace wendu::swept {

// One rigid unit. The first unit's wheelbase runs from its front axle to its (effective) rear
// axle and its overhangs are measured from those axles; a following unit's wheelbase runs from
// its hitch (the coupling on the unit before it) to its axle, its front overhang ahead of the
// hitch (negative when the body starts behind the hitch, as a drawbar trailer's does) and its
// rear overhang behind the axle.
struct Unit {
    double wheelbase = 0;
    double frontOverhang = 0;
    double rearOverhang = 0;
    double width = 0;
    double track = 0;        // between the centres of the wheels of an axle
    double maxSteerDeg = 0;  // the first unit's steering lock; 0 when not given
    double hitchOffset = 0;  // following units: behind (+) or ahead (-) of the rear axle before
};

struct Vehicle {
    std::string name;
    std::vector<Unit> units;
    // Overall length from the first unit's front to the last unit's rear, along a straight.
    double overallLength() const;
};

// Why a vehicle cannot be driven: empty when it can.
std::string vehicleProblem(const Vehicle& v);

// Reads a vehicle file: {"name": ..., "units": [{"wheelbase": m, "front_overhang": m,
// "rear_overhang": m, "width": m, "track": m, "max_steer_deg": deg}, {"hitch_offset": m,
// "wheelbase": m, ...}]}. Empty with `why` when the text is not such a file.
std::optional<Vehicle> parseVehicle(const std::string& json, std::string& why);

}  // namespace wendu::swept
