// Scarp ticks: the remembered dialog values, the record of one run, the stations that split
// the top edge into stretches, and the walk along the top edge that draws the ticks.
#pragma once

#include <cstddef>
#include <vector>

#include "core/host.h"
#include "drawing/double_array.h"
#include "drawing/id_runs.h"
#include "drawing/picked_curve.h"

namespace wendu {

// The scarp dialog's values, kept for the rest of the process and never stored anywhere.
struct ScarpMemory {
    int shortPercent = 50;  // a short tick, in percent of the slope width
    int longPercent = 100;  // a long tick
    int group = 1;          // tie the ticks into one group
};

// The process-wide record, made with the initial values on first use.
ScarpMemory& RememberedScarpMemory();
// Drops the record so that the next use starts from the initial values (for tests).
void ForgetScarpMemory();

// One run of the command.
struct ScarpRecord {
    IdRuns tickIds;           // in the order drawn
    UI_DoubleArray stations;  // top-edge parameters, ascending, no repeats
    PickedCurve top, bottom;
    double longFactor = 0.8;
    double shortFactor = 0.4;
    bool nextIsLong = true;
    bool group = false;
    double step = -1;  // negative until the first stretch is measured
    std::size_t stretchIndex = 0;
};

// The most loop passes a walk makes beyond one per station: a guard against slopes far
// longer than they are wide, not a limit any drawn scarp comes near.
inline constexpr std::size_t kMostScarpTicks = 1'000'000;

// Stations or ticks asked about at once (see WalkScarp): enough to keep all cores busy, a few
// megabytes of answers.
inline constexpr std::size_t kScarpBatch = 65536;

// Fills the record's stations from its two edges: the top edge's and the bottom edge's
// characteristic points and the points where the edges cross, as top-edge parameters over
// the stretch both edges cover. False when fewer than two stations remain.
bool BuildScarpStations(ScarpRecord& record);

struct ScarpWalk {
    std::size_t passes = 0;  // loop passes made
    std::size_t bound = 0;   // the most passes the walk allowed itself
    bool guardStopped = false;
};

// Walks the top edge from the first station to the last and draws the ticks, recording them.
// Every pass either moves the walk forward along the current stretch or passes on to the next
// station; a stretch with no forward step (both ends on the bottom edge, no bottom edge across
// an end, a step too small to move the walk) is passed over. The walk stops, with a message,
// after stations + `mostTicks` passes.
// The host is asked about `batch` stations, and about `batch` ticks' points and feet, at once:
// it may answer them on all cores, and the walk holds no more than a batch of either.
ScarpWalk WalkScarp(ScarpRecord& record, std::size_t mostTicks = kMostScarpTicks,
                    std::size_t batch = kScarpBatch);

// An anonymous selectable group of the recorded ticks (none when there are none).
ObjectId GroupScarpTicks(const ScarpRecord& record);

}  // namespace wendu
