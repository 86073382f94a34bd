// The catalogue of line markings: the 22 longitudinal and transverse markings "P-1A" to "P-25"
// with their line types, widths and painted area per running metre. The dash patterns,
// triangles and rectangles are not drawn here: they are line types of the same names in the
// installation's line-type file.
#pragma once

#include <string>
#include <vector>

namespace wendu {

inline constexpr char kContinuousLinetype[] = "Continuous";

// One catalogue row. Lengths and widths in drawing units (metres).
struct W_Linetype {
    std::string code;                                  // also the line type of single markings
    std::string description;                           // shown in the list, from the string table
    double areaPerMetre = 1.0;                         // painted m² per running metre
    std::string firstLinetype = kContinuousLinetype;   // of the marking polyline
    std::string secondLinetype = kContinuousLinetype;  // of the dashed line of P-3A and P-3B
    int icon = 0;                                      // the 32x32 picture shown in the list
    double firstWidth = 0;                             // constant width of the marking polyline
    double secondWidth = 0;                            // of the second line of a double marking

    bool operator==(const W_Linetype&) const = default;
};

// The 22 rows in their fixed order; a list row index is a catalogue index.
using LineMarkingCatalogue = std::vector<W_Linetype>;
LineMarkingCatalogue BuildLineMarkingCatalogue();

// How a code is built (see the marking construction in line_markings.h).
bool IsDoubleMarking(const std::string& code);  // P-3A, P-3B, P-4, P-5
bool HasDashedSide(const std::string& code);    // P-3A, P-3B
bool HasLimitedSide(const std::string& code);   // P-13, P-25

}  // namespace wendu
