// DialogMemory: the last choices made in the dialogs (object state, sizes, check boxes), one
// record for the whole process from start-up to unload; the dialog commands hand it to their
// dialogs and take the choices back. Beside it, lastMounting: the mounting drawing chosen last
// in the signs dialog.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace wendu {

struct DialogMemory {
    std::int32_t stateIndex = 0;        // into the object-state list
    std::int32_t scaleClass = 0;        // 0, 1 or 2 from the unit factor (ScaleClassOf)
    std::int32_t listRow = 0;           // selected row of the line-marking list
    std::int32_t addDescription = 1;    // plates: "Add description"
    std::int32_t plateSide = 1;         // plates: 1 right, 0 left
    std::int32_t insertAsSign = 1;      // plates: "Insert as roadsign"
    std::int8_t plateSize = 0;          // plates: index 0 to 3 of the plate sizes
    std::int32_t irradiationIndex = 0;  // into the irradiation list
    std::string folderCaption;          // signs dialog: the catalogue folder selected last
    std::int32_t signSize = 0;          // signs dialog: into the sign size list
    std::int32_t insertParallel = 0;    // signs dialog: "Insert paralell to axis"
    std::int32_t greyFill = 0;          // signs dialog: "Grey Hatches"

    bool operator==(const DialogMemory&) const = default;
};

// The scale class of a unit factor: 0 for exactly 0.001, 1 for exactly 0.002, 2 for anything
// else (also a value that differs from those only by rounding).
std::int32_t ScaleClassOf(double unitFactor);

// A record with the initial values; the scale class comes from the settings of the current
// drawing, read once.
DialogMemory BuildDialogMemory();

// The process-wide record; null before start-up and after unload.
DialogMemory* CurrentDialogMemory();

// Puts the record in the process-wide slot, destroying the one it held; null empties it.
void ReplaceDialogMemory(std::unique_ptr<DialogMemory> memory);

// The name of the mounting drawing chosen last: "Słupek" (post) until the signs dialog
// changes it. Made on first use and kept to the end of the process.
std::string& LastMounting();

}  // namespace wendu
