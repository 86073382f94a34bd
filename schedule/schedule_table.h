// The schedule drawn in the drawing: a table of lines and texts in the road text style, one
// block inserted once at a picked point on the current layer. Each column is as wide as its
// widest text as the host measures it, plus a margin; section titles span the whole table.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/host.h"
#include "schedule/schedule_lines.h"

namespace wendu {

// How wide a text is at the table's text height, in drawing units.
using TextWidth = std::function<double(const std::string&)>;

struct TableLayout {
    std::vector<double> columnX;  // the column boundaries from the left edge: columns + 1 values
    double rowHeight = 0;
    double margin = 0;  // between a text and its cell's side
    double width() const { return columnX.empty() ? 0 : columnX.back(); }
};

// The columns and rows for the lines at text height `height` (> 0).
TableLayout LayoutScheduleTable(const std::vector<ScheduleLine>& lines, double height,
                                const TextWidth& width);

// The width of a text in the road text style at the height, measured by the host; where the
// host cannot measure it, an estimate from its number of characters.
double RoadTextWidth(const std::string& text, double height);

// Builds the table as a new anonymous block, its top left corner at the block's origin, and
// inserts it at `at` (world coordinates) on the current layer. None when the height is not a
// positive number or the block cannot be made.
ObjectId DrawScheduleTable(const Schedule& schedule, const Point3& at, double height);

}  // namespace wendu
