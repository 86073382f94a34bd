// One swept-path run: the vehicle driven along the path with the designer's settings, and
// everything that is drawn of it, as plain geometry fitted with arcs. Nothing here touches
// the drawing; swept_drawing.h puts a run into it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "swept/arc_fit.h"
#include "swept/swept_geometry.h"

namespace wendu::swept {

// Drawn polylines stay within this of the exact curves they stand for (metres).
inline constexpr double kDrawTolerance = 0.001;
// The fit holds the samples closer than that, so that the curve between two samples (which
// bends away from the arc through them by a fraction of the step's sag) stays within it too.
inline constexpr double kFitTolerance = 0.8 * kDrawTolerance;

struct SweptSettings {
    bool reverse = false;
    double clearance = 0.3;      // margin around the body envelope; 0 draws none
    double stationSpacing = 10;  // between the body outlines drawn, metres of guide travel
    bool stopAtLock = false;     // end the run where the lock is first exceeded
};

// Why the settings cannot be used: empty when they can.
std::string settingsProblem(const SweptSettings& s);

struct SweptRun {
    Drive drive;
    SweptReport report;
    std::vector<BulgeVertex> path;  // the guide path, exact
    struct Track {
        std::size_t unit = 0;
        bool frontAxle = false, left = false;
        std::vector<BulgeVertex> vertices;
    };
    std::vector<Track> wheels;
    struct Outline {
        std::size_t unit = 0;
        double s = 0;  // guide travel of the station
        std::array<Vec2, 4> corners;
    };
    std::vector<Outline> bodies;
    std::vector<BulgeVertex> envelope;   // closed; empty when it could not be traced
    std::vector<BulgeVertex> clearance;  // closed; empty without a margin
    std::string envelopeProblem;         // why there is no envelope
    struct LockPlace {
        double s = 0;
        Vec2 at;  // the steered axle's centre where the lock is first exceeded
    };
    std::vector<LockPlace> lockPlaces;
};

// Drives the vehicle along the path and fits what is drawn. None, with `why`, when the vehicle
// or the settings cannot be used or the path is empty.
std::optional<SweptRun> runSweptPath(const Vehicle& vehicle, const GuidePath& path,
                                     const SweptSettings& settings, std::string& why);

// The guide path as polyline vertices, exact (arcs of more than a half turn are split).
std::vector<BulgeVertex> pathVertices(const GuidePath& path);

}  // namespace wendu::swept
