// Low-speed, no-slip kinematics of a chain of rigid units guided along a path.
//
// Forwards, the first unit's front axle centre follows the path and every (effective) axle
// follows the tractrix of the point that tows it: theta' = sin(chi - theta) / L for the first
// unit, and for a following unit the sideways speed of its hitch over its wheelbase. Backwards,
// the rearmost axle is guided (guiding the front backwards is unstable) and the units ahead
// follow their hitches.
//
// The first unit forwards is solved in closed form on every straight and arc (exact, no
// steps); trailers, and the units ahead when reversing, are integrated with a fourth-order
// Runge-Kutta whose steps are halved until two half steps agree with one whole one.
#pragma once

#include <vector>

#include "swept/guide_path.h"
#include "swept/vehicle.h"

namespace wendu::swept {

struct UnitPose {
    double heading = 0;    // of the unit's axis, front direction
    Vec2 axle;             // the (rear) axle centre
    Vec2 front;            // first unit: front axle centre; others: the hitch
    double axleSpeed = 0;  // of the axle centre per metre of guide travel (signed)
    double turnRate = 0;   // heading change per metre of guide travel
};

struct Pose {
    double s = 0;      // guide travel: the distance along the path of the guided point
    double steer = 0;  // of the first unit's front wheels, radians, positive to the left
    bool lockExceeded = false;
    std::vector<UnitPose> units;
};

struct DriveOptions {
    bool reverse = false;
    bool stopAtLock = false;  // end the run where the lock is first exceeded
    double sampleStep = 0.1;  // metres of guide travel between the poses returned
    double tolerance = 1e-9;  // of the integrated headings, radians
    // After the path's end the guided point goes on straight until every unit is straight again
    // (headings within this of each other), at most `runOutFactor` overall lengths.
    double straightTolerance = 1e-4;
    double runOutFactor = 10;
};

struct Drive {
    std::vector<Pose> poses;
    double pathLength = 0;  // the poses past it are the run-out
    bool stoppedAtLock = false;
};

// Drives the vehicle along the path, starting aligned with it. The vehicle must be sound
// (vehicleProblem empty) and the path not empty.
Drive drive(const Vehicle& vehicle, const GuidePath& path, const DriveOptions& options);

// The first unit's heading after `s` metres of a piece of curvature `k`, from `phi0` = chi -
// theta at its start (closed form of phi' = k - sin(phi) / L); returns phi.
double rigidUnitAngle(double phi0, double k, double wheelbase, double s);

}  // namespace wendu::swept
