// Summing the entries into the schedule: one row per code and variant (a marking's area per
// metre or size, an arrow's form, a sign's size and sheeting, a plate's size and text) and
// unit, the quantity of each state in its column, the totals of every section per unit and
// the painted area of markings and arrows together.
#pragma once

#include <string>

#include "schedule/schedule_model.h"

namespace wendu {

// The schedule of what the reader found; its problems are handed on unchanged.
Schedule BuildSchedule(const DrawingDescriptions& descriptions);

// Orders codes as people read them: runs of digits by their value ("P-4" before "P-13"),
// everything else by its characters.
bool NaturalLess(const std::string& a, const std::string& b);

}  // namespace wendu
