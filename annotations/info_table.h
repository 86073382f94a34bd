// The information table: a typed multi-line text in the road text style on a rounded panel with
// a frame, whose size follows the text. The table is an anonymous block inserted once at a
// picked point, scaled like a road sign; it is not put on a state layer, grouped or described.
#pragma once

#include <string>

#include "core/host.h"
#include "drawing/drawing_services.h"

namespace wendu {

// What the dialog hands to the block builder.
struct InfoTableInput {
    std::string text;
    int textHeight = 102;
    int width = 900;   // not used by the drawing
    int height = 500;  // not used by the drawing
    Color tableColour = Color::ofRgb(0xFFFFFF);
    Color textColour = Color::ofRgb(0x000000);
};

// The text height typed in the height box: the digits up to the first other character (after
// leading blanks and an optional sign); 0 when the text does not begin with a number. Values
// beyond the range of int are held at its ends.
int ParseTextHeight(const std::string& typed);

// The panel box and the text location for a text whose extents are w wide and h high.
struct InfoTableLayout {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Point3 textLocation;
};
InfoTableLayout InfoTableLayoutFor(double textWidth, double textHeight);

inline constexpr double kInfoTableCornerRadius = 30;
inline constexpr double kInfoTableBorder = 5;
inline constexpr double kInfoTableGap = 20;

// Builds the table as a new anonymous block: the panel and the text. Returns the block's name
// (empty when it cannot be made).
std::string BuildInfoTableBlock(const InfoTableInput& input);

// Inserts the table block at the point with rotation 0 and the scale of sign blocks from the
// drawing settings. Returns the reference, or none.
ObjectId InsertInfoTable(const std::string& blockName, const Point3& at);

}  // namespace wendu
