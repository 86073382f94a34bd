// Inserting one arrow marking: the user picks two points along the road that give the
// direction of travel and the point where the arrow's tail lies; the arrow block goes there,
// turned to the direction, followed by the description label with the arrow's code, form,
// painted area and state, and everything is grouped.
#pragma once

#include <optional>
#include <string>

#include "core/host.h"
#include "markings/arrow_catalogue.h"
#include "markings/description_label.h"
#include "records/drawing_settings.h"

namespace wendu {

// What one press of Insert made.
struct ArrowMarkingResult {
    ObjectId arrow = 0;      // the reference to the arrow block; none when it failed
    bool described = false;  // a leader (and the description block, if it could be inserted)
    ObjectId group = 0;
};

// The insertion procedure after the dialog is hidden, for the row in the form of `formIndex`
// (ignored by the one-form arrows). The settings are those read at this press of Insert;
// `stateText` is the state as the dialog shows it. None, with nothing drawn, when a point is
// not given. Without an arrow no description is drawn; the grouping still runs on what was
// made.
std::optional<ArrowMarkingResult> InsertArrowMarking(const W_Arrow& row, int formIndex,
                                                     int stateIndex, const std::string& stateText,
                                                     const DrawingSettings& settings);

}  // namespace wendu
