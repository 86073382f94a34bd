// A row of equal painted elements with equal gaps across a given span: the stripes of a
// pedestrian crossing across the carriageway, the squares of a cycle crossing, the zigzag's
// teeth along a kerb. Only whole elements are painted, and the row is centred in the span.
#pragma once

#include <vector>

namespace wendu {

struct Element {
    double from = 0, to = 0;  // measured from the start of the span
};

// As many whole elements of width `width` with gaps `gap` as fit into `span`, the row centred
// in it. Empty when not one fits or a value is not a positive number (a gap may be 0).
std::vector<Element> CentredRow(double span, double width, double gap);

}  // namespace wendu
