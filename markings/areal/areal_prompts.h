// The questions the areal markings ask on the command line, each with its default in <>:
// lengths within the range the regulation allows, keywords, points and the direction of
// travel. None when the user cancels (or the input ends).
#pragma once

#include <optional>
#include <string>

#include "core/host.h"
#include "markings/areal/road_axis.h"

namespace wendu {

// A length (a number or two points); Enter takes the default. A value outside [least, most]
// is refused with a message and asked for again.
std::optional<double> AskLength(const std::string& prompt, double defaultValue, double least,
                                double most);

// A whole number in [least, most]; Enter takes the default.
std::optional<int> AskCount(const std::string& prompt, int defaultValue, int least, int most);

// One of the space-separated keywords; Enter takes the default.
std::optional<std::string> AskKeyword(const std::string& prompt, const std::string& keywords,
                                      const std::string& defaultKeyword);

// A point, in world coordinates; a rubber band from `base` when one is given.
std::optional<Point3> AskPoint(const std::string& prompt, const Point3* base = nullptr);

// The direction of travel from two points along the road, as an angle (radians). Two equal
// points give no direction: a message, and none.
std::optional<double> AskTravelDirection();

// A road line picked in the drawing (a line, arc, circle or polyline); a message and none for
// anything else.
std::optional<RoadAxis> AskRoadLine(const std::string& prompt);

}  // namespace wendu
