// Slopes in cross-sections and profiles: the remembered values of the slope dialog, the slope
// text ("1:20", "12%", "5") read into a slope and its label, the slope line through the first
// point with the symbol's place on it, and the command flow of "Spadek".
#pragma once

#include <optional>
#include <string>

#include "core/host.h"

namespace wendu {

// The slope dialog's values, kept from first use to the end of the process.
struct SlopeMemory {
    std::string slopeText;          // as the user writes it: "x:y" or "x%"
    double horizontalDistance = 0;  // horizontal length of the slope line
    double symbolSize = 1.0;        // uniform scale of the slope symbol
};
SlopeMemory& RememberedSlope();

// A slope text read: the slope (rise over run) and the label the symbol shows.
struct SlopeValue {
    double slope = 0;
    std::string label;
};

// Why a slope text gives no slope.
enum class SlopeRefusal { None, ZeroDivisor, NotFinite };

// Reads a slope text. Two pieces around ":" (empty pieces dropped, blanks trimmed) are a ratio
// of decimal numbers, labelled as typed. Anything else is a percentage: the number at the start
// of the text (its first character a digit, "." or ","; a comma is a decimal point) times 0.01,
// 0 when it starts otherwise; labelled as typed with "%" appended when it has none. An empty
// text is slope 0 with an empty label. A ratio whose second number is 0, or a slope that is not
// a finite number, is refused and `refusal` says why.
std::optional<SlopeValue> ParseSlopeText(const std::string& text, SlopeRefusal* refusal = nullptr);

// The values the command measures from the two picks and offers in the dialog: the slope text
// "%d%%" of the whole percent of |dy / dx| and the horizontal distance |4 × ceil(dx / 4)|.
// None when dx or dy is too small to give a direction or the slope is not finite.
struct MeasuredSlope {
    std::string slopeText;
    double horizontalDistance = 0;
};
std::optional<MeasuredSlope> MeasureSlope(const Point3& first, const Point3& second);

// The slope line from the first pick: as long horizontally as the distance, towards the side of
// the second pick, rising or falling as the picks do by the slope; the symbol at its middle,
// turned towards the end with the larger x (the far end when both have the same).
struct SlopeLine {
    Point3 start, end;
    Point3 middle;
    double symbolRotation = 0;  // radians
};
// None when the picks give no direction, the distance is not positive or a value is not finite.
std::optional<SlopeLine> SlopeLineOf(const Point3& first, const Point3& second,
                                     double horizontalDistance, double slope);

// The number an edit field of the survey dialogs holds: the whole text (blanks around it
// allowed) a finite decimal number with an optional sign, "." or "," as its decimal point.
std::optional<double> ParseFieldNumber(const std::string& text);
// A field's text for a value: up to 15 significant digits, no trailing zeros ("12", "0.5").
std::string FieldText(double value);

// The command flow of "Spadek".
void RunSlope();

}  // namespace wendu
