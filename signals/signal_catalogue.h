// The catalogue of the traffic-signal command: the thirty signal heads in their fixed order,
// each a W_RoadSign record with only its name (the head's name, its block name and the title
// of its drawing in the signal folder) and the resource number of its 32x32 icon.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "signs/road_sign.h"

namespace wendu {

inline constexpr int kSignalHeadCount = 30;

struct SignalHeadRow {
    const char* name;
    std::int32_t icon;
};

// The thirty heads, "s_a1" to "s_p1", with their icons; "s_c4" and "s_c5" share an icon.
std::span<const SignalHeadRow> SignalHeadRows();

// The catalogue as the dialog holds it: a record per row, in order.
std::vector<W_RoadSign> BuildSignalCatalogue();

// The folder of the signal-head drawings: the installation folder followed by "\Swiatla\".
std::string SignalFolder();

}  // namespace wendu
