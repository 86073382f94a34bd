// Chainage labels beside sign posts: the chainage record a road axis carries (its start
// chainage and whether it runs against the chainage), the label text "km K+MMM.CC" and the
// command flow that selects the axis and the posts and writes one label per post.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/host.h"
#include "records/drawing_settings.h"

namespace wendu {

// The fixed post name offered beside the mounting drawings.
inline constexpr char kExtraPostName[] = "Slupek1";
// The kind texts of the stored record: the axis runs against the chainage, or with it.
inline constexpr char kAxisReversed[] = "t";
inline constexpr char kAxisForward[] = "n";

// The chainage record of one axis for one run; stored on the axis as extended data of
// "Wendu": the kind text ("t" or "n") and the start chainage in metres.
struct AxisChainage {
    ObjectId axis = 0;
    const DrawingSettings* settings = nullptr;  // the record in force, once read
    bool reversed = false;
    double startChainage = 0;
};

// The record stored on the axis; none when the axis carries no data of "Wendu". Items that are
// missing or of another kind keep the fresh values (forward, 0).
std::optional<AxisChainage> ReadAxisChainage(ObjectId axis);
// Replaces the axis's data of "Wendu" with the record. False when it cannot be written.
bool WriteAxisChainage(const AxisChainage& record);

// The chainage label: "km ", whole kilometres, "+", the metres within the kilometre in three
// digits, ".", the hundredths in two digits. Every field is truncated, never rounded; a
// negative chainage is written from its magnitude with "-" in front of the kilometres
// ("km -0+012.50"). None for a value that is not finite.
std::optional<std::string> ChainageLabel(double chainage);

// The chainage of a point at distance `along` the axis of length `length`.
double ChainageAt(const AxisChainage& record, double along, double length);

// The names of the post blocks: the titles of the mounting drawings, then "Slupek1".
std::vector<std::string> PostBlockNames();

// The command flow: the axis, the posts, the start chainage and the direction (offered from
// the axis's record), the record written back, and one label below each post.
void RunChainage();

}  // namespace wendu
