#include "resources/string_table.h"

#include <algorithm>

namespace wendu {

namespace {

// Sorted by number. 64070 is present with an empty text: the axis pick passes it so that only
// the pick prompt shows. The texts are kept exactly as the users know them, misspellings
// included ("Templorary", "Paralell", "desription", "begining", "linie", "Stright", "Giude").
constexpr StringTableEntry kEntries[] = {
    {64001, "Cancel"},
    {64002, "Close"},
    {64003, "Width"},
    {64004, "Height"},
    {64005, "Text color"},
    {64006, "Table color"},
    {64007, "Text size"},
    {64008, "Text height must be numeric value"},
    {64009, "WENDU"},
    {64011, "Draw"},
    {64012, "Insert"},
    {64014, "\nSelect point on dashed side:"},
    {64015, "Symbol"},
    {64016, "Description"},
    {64017, "\nPick first point:"},
    {64019, "\nPick next point of description line, or press ENTER to end:"},
    {64020, "\nPick second point:"},
    {64023, "\nPick insertion point"},
    {64025, "\nSelect direction"},
    {64026, "\nPick first point parallel to road axis:"},
    {64027, "\nPick second point parallel to road axis:"},
    {64029, "Signs"},
    {64030, "Roundabout radius"},
    {64031, "Island width"},
    {64032, "Island length"},
    {64033, "Island slant"},
    {64034, "Inlet width"},
    {64035, "Outlet width"},
    {64036, "Road width"},
    {64037, "Length after pedestrian crossing"},
    {64038, "Pedestrian crossing width"},
    {64039, "Rounding radius"},
    {64040, "Inlet rounding radius"},
    {64041, "Outlet rounding radius"},
    {64042, "Rounding radius of roadway edge"},
    {64043, "Triangle"},
    {64044, "Paralell"},
    {64046, "Short"},
    {64047, "Long"},
    {64048, "Arrows"},
    {64049, "Axis"},
    {64050, "Pick first point for desription line"},
    {64051, "Symbol"},
    {64052, "Size"},
    {64053, "State"},
    {64054, "Irradiation"},
    {64055, "Area"},
    {64056, "Length"},
    {64057, "Area_of_rm"},
    {64058, "Islands"},
    {64059, "Stright arrow"},
    {64060, "Left arrow"},
    {64061, "Diversion arrow"},
    {64062, "Right arrow"},
    {64063, "Stright or left arrow"},
    {64064, "Stright or right arrow"},
    {64065, "Left or right arrow"},
    {64066, "Stright left or right arrow"},
    {64067, "Stright or diversion arrow"},
    {64068, "Guide left arrow"},
    {64069, "Giude right arrow"},
    {64070, ""},
    {64071, "Existing"},
    {64072, "Designed"},
    {64073, "Deleted"},
    {64074, "Templorary"},
    {64075, "Single dashed - long"},
    {64076, "Single dashed - short"},
    {64077, "Single dashed - isolating"},
    {64078, "Single dashed leading tight"},
    {64079, "Single dashed leading wide"},
    {64080, "Single continuous - tight"},
    {64081, "Single continuous - wide"},
    {64082, "One side passing - long"},
    {64083, "One side passing - short"},
    {64084, "Double continuous"},
    {64085, "Double dashed"},
    {64086, "Warning line"},
    {64087, "Edge line - dashed wide"},
    {64088, "Edge line - continuous wide"},
    {64089, "Edge line - dashed tight"},
    {64090, "Edge line - continuous tight"},
    {64091, "Stopping place line"},
    {64092, "\nPick point on edge of first road:"},
    {64093, "\nPick point on edge of second road:"},
    {64094, "\nPick point on intersection of road edges:"},
    {64095, "\nSelect object"},
    {64096, "Left"},
    {64097, "Right"},
    {64099, "I Generation"},
    {64100, "Huge"},
    {64101, "II Generation"},
    {64102, "\nWrite middle radius of basket curve:"},
    {64103, "III Generation"},
    {64104, "Large"},
    {64105, "Medium"},
    {64106, "Small"},
    {64107, "Insert as roadsign"},
    {64108, "Add description"},
    {64109, "Line of absolute stop"},
    {64110, "Line of conditional stop made up of triangles"},
    {64112, "Speed breaker"},
    {64113, "Additional"},
    {64114, "Sygnalizator"},
    {64115, "Sygnalization_group"},
    {64116, "Attended_group"},
    {64117, "Light_type"},
    {64118, "Lens_diameter"},
    {64119, "Light_source"},
    {64120, "P_Description_Vertical"},
    {64121, "P_Description_Horizontal"},
    {64122, "P_Description_Light"},
    {64123, "\nPlease write begining kilometrage:"},
    {64124, "\nIs line direction consistent with road axis:"},
    {64125, "Yes"},
    {64126, "No"},
    {64128, "Line of conditional stop made up of rectangles"},
    {64129, "Warning leading line"},
    {64139, "Mini"},
    {64141, "Add Sign"},
    {64142, "Load"},
    {64143, "Grey Hatches"},
    {64144, "Insert paralell to axis"},
    {64145, "Insert as block"},
    {64146, "of sign mounting"},
    {64147, "\nStart point of description linie:"},
    {64149, "\nSelect top edge"},
    {64150, "\nSelect bottom edge"},
    {64151, "\nSlope direction not set"},
    {64152, "Scarp"},
    {64153, "Long lines [%]"},
    {64154, "Short lines [%]"},
    {64155, "Group elements"},
    {64156, "Slopes"},
    {64157, "Slope height"},
    {64158, "Horizontal distance"},
    {64159, "Elevation markings"},
    {64160, "Accuracy"},
    {64161, "Symbol size"},
    {64162, "\nSelect roundabout edge"},
    {64163, "Stand"},
    {64164, "\nSelect point on limited side"},
    {64165, "\nPut value for attribute: "},
};

const StringTableEntry* findEntry(int id) {
    const auto* end = std::end(kEntries);
    const auto* it = std::lower_bound(
        std::begin(kEntries), end, id,
        [](const StringTableEntry& entry, int wanted) { return entry.id < wanted; });
    return (it != end && it->id == id) ? it : nullptr;
}

}  // namespace

std::string LoadText(int id) {
    const StringTableEntry* entry = findEntry(id);
    return entry ? std::string(entry->text) : std::string();
}

bool HasText(int id) {
    return findEntry(id) != nullptr;
}

std::span<const StringTableEntry> StringTableEntries() {
    return kEntries;
}

}  // namespace wendu

// Numbers in 64001..64165 without a text; LoadText gives an empty text for them:
// 64010, 64013, 64018, 64021, 64022, 64024, 64028, 64045, 64098, 64111, 64127, 64130,
// 64131, 64132, 64133, 64134, 64135, 64136, 64137, 64138, 64140, 64148.
