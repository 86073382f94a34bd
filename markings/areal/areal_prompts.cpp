#include "markings/areal/areal_prompts.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/input.h"
#include "geometry/toolkit.h"

namespace wendu {

namespace {

constexpr char kFirstTravelPointText[] = "\nPick first point in the direction of travel:";
constexpr char kSecondTravelPointText[] = "\nPick second point in the direction of travel:";
constexpr char kNoDirectionText[] = "\nThe two points are the same: no direction of travel.";
constexpr char kNotARoadLineText[] = "\nThat is not a line, arc or polyline.";

std::string rangeText(double least, double most) {
    char text[128];
    std::snprintf(text, sizeof text, "\nThe value must be from %g to %g.", least, most);
    return text;
}

}  // namespace

std::optional<double> AskLength(const std::string& prompt, double defaultValue, double least,
                                double most) {
    for (;;) {
        const RealAnswer answer = GetDistanceWithDefault(prompt, defaultValue);
        if (answer.status != kNormal) return std::nullopt;
        if (std::isfinite(answer.value) && answer.value >= least && answer.value <= most)
            return answer.value;
        PromptText(rangeText(least, most));
    }
}

std::optional<int> AskCount(const std::string& prompt, int defaultValue, int least, int most) {
    for (;;) {
        char shown[64];
        std::snprintf(shown, sizeof shown, "<%d>: ", defaultValue);
        const TextAnswer answer = currentHost().getString(prompt + shown, false);
        if (answer.status == kNone || (answer.status == kNormal && answer.text.empty()))
            return defaultValue;
        if (answer.status != kNormal) return std::nullopt;
        char* end = nullptr;
        const long value = std::strtol(answer.text.c_str(), &end, 10);
        if (end && *end == '\0' && end != answer.text.c_str() && value >= least && value <= most)
            return static_cast<int>(value);
        PromptText(rangeText(least, most));
    }
}

std::optional<std::string> AskKeyword(const std::string& prompt, const std::string& keywords,
                                      const std::string& defaultKeyword) {
    const TextAnswer answer = GetKeyword(prompt, keywords, defaultKeyword);
    if (answer.status != kNormal) return std::nullopt;
    return answer.text;
}

std::optional<Point3> AskPoint(const std::string& prompt, const Point3* base) {
    const PointAnswer answer = GetPointWcs(prompt, base, true);
    if (answer.status != kNormal) return std::nullopt;
    return answer.point;
}

std::optional<double> AskTravelDirection() {
    const auto first = AskPoint(kFirstTravelPointText);
    if (!first) return std::nullopt;
    const auto second = AskPoint(kSecondTravelPointText, &*first);
    if (!second) return std::nullopt;
    if (std::hypot(second->x - first->x, second->y - first->y) < 1e-9) {
        PromptText(kNoDirectionText);
        return std::nullopt;
    }
    return angleOf(*first, *second);
}

std::optional<RoadAxis> AskRoadLine(const std::string& prompt) {
    PromptText(prompt);
    const ObjectId picked = PickEntity();
    if (!picked) return std::nullopt;
    auto axis = RoadAxis::Of(picked);
    if (!axis) PromptText(kNotARoadLineText);
    return axis;
}

}  // namespace wendu
