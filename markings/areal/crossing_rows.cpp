#include "markings/areal/crossing_rows.h"

#include <algorithm>
#include <cmath>

#include "markings/areal/element_row.h"

namespace wendu {

double CrossingEdges::span() const {
    return std::fabs(second.offset - first.offset);
}

double CrossingEdges::middleStation() const {
    return (first.station + second.station) / 2;
}

std::vector<PaintOutline> CrossingRow(const RoadAxis& axis, const CrossingEdges& edges,
                                      double across, double gap, double along, double shift) {
    const double low = std::min(edges.first.offset, edges.second.offset);
    const double span = edges.span();
    // The station where the line between the picked points reaches an offset.
    auto stationAt = [&](double offset) {
        if (!(span > 0)) return edges.middleStation();
        const double t = (offset - edges.first.offset) / (edges.second.offset - edges.first.offset);
        return edges.first.station + t * (edges.second.station - edges.first.station);
    };
    std::vector<PaintOutline> outlines;
    for (const Element& e : CentredRow(span, across, gap)) {
        const double from = low + e.from, to = low + e.to;
        const auto patch = axis.patch(stationAt((from + to) / 2) + shift, along, from, to);
        if (!patch) return {};
        outlines.push_back(*patch);
    }
    return outlines;
}

}  // namespace wendu
