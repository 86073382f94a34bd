// The arrow markings P-8A to P-9B: the eleven rows of the arrow list (code, description,
// painted areas of the long and short forms, icon) and the outlines of the 18 arrow blocks.
// The areas are the list's texts and are written into the description as they stand; they
// are not computed from the outlines.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "geometry/point.h"

namespace wendu {

// One row of the arrow list.
struct W_Arrow {
    std::string code;         // "P-8A"; without the form suffix
    std::string description;  // from the string table
    std::string longArea;     // m², as shown; the area of a one-form arrow
    std::string shortArea;    // m²; empty for the arrows with one form only
    int icon = 0;             // the 32x32 picture shown in the list

    bool hasTwoForms() const { return !shortArea.empty(); }
    bool operator==(const W_Arrow&) const = default;
};

// The eleven rows in their fixed order; a list row index is an index into it.
using ArrowList = std::vector<W_Arrow>;
ArrowList BuildArrowList();

// The form combo's items.
inline constexpr int kLongForm = 0;
inline constexpr int kShortForm = 1;

// What one insertion of a row in a form uses: the block, and the Length and Area texts of
// its description.
struct ArrowChoice {
    std::string blockName;  // code + "_D" (long) or "_K" (short); the code for one form
    std::string formText;   // "Long", "Short", or empty for one form
    std::string areaText;
};
// A form index other than the short one counts as the long form; a one-form arrow ignores it.
ArrowChoice ChooseArrow(const W_Arrow& row, int formIndex);

// The 18 block names, in the order of the list (long form before short form).
std::vector<std::string> ArrowBlockNames();

// The outline of an arrow block in block coordinates: x along the arrow from the tail (x = 0)
// to the tip, y across it, positive to the left of the direction of travel. Closed back to its
// first vertex; repeated and collinear vertices are part of it. None for another name.
std::optional<std::vector<Point2>> ArrowOutline(const std::string& blockName);

}  // namespace wendu
