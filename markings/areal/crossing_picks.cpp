#include "markings/areal/crossing_picks.h"

#include <cmath>

#include "core/input.h"
#include "markings/areal/areal_prompts.h"

namespace wendu {

namespace {

constexpr char kAxisText[] = "\nSelect the road axis:";
constexpr char kFirstEdgeText[] = "\nPick the crossing's point on one edge of the carriageway:";
constexpr char kSecondEdgeText[] = "\nPick its point on the other edge:";
constexpr char kNoSpanText[] = "\nBoth points are the same distance from the axis: no carriageway.";

}  // namespace

std::optional<CrossingPicks> AskCrossingPicks() {
    auto axis = AskRoadLine(kAxisText);
    if (!axis) return std::nullopt;
    const auto first = AskPoint(kFirstEdgeText);
    if (!first) return std::nullopt;
    const auto second = AskPoint(kSecondEdgeText, &*first);
    if (!second) return std::nullopt;
    const auto a = axis->stationOf(*first);
    const auto b = axis->stationOf(*second);
    if (!a || !b) return std::nullopt;
    CrossingEdges edges{*a, *b};
    if (!(edges.span() > 1e-6)) {
        PromptText(kNoSpanText);
        return std::nullopt;
    }
    const auto direction = axis->directionAt(edges.middleStation());
    if (!direction) return std::nullopt;
    return CrossingPicks{*axis, edges, std::atan2(direction->y, direction->x)};
}

}  // namespace wendu
