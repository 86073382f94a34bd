#include "markings/areal/element_row.h"

#include <cmath>

namespace wendu {

namespace {

// A span that is whole elements to within a tenth of a millimetre takes the last one too.
constexpr double kFitTolerance = 1e-4;
// More elements than this in one row is no road marking; the row is refused.
constexpr double kMostElements = 100000;

}  // namespace

std::vector<Element> CentredRow(double span, double width, double gap) {
    if (!std::isfinite(span) || !std::isfinite(width) || !std::isfinite(gap) || !(width > 0) ||
        gap < 0 || !(span > 0))
        return {};
    const double count = std::floor((span + gap + kFitTolerance) / (width + gap));
    if (count < 1 || count > kMostElements) return {};
    const int n = static_cast<int>(count);
    const double used = n * width + (n - 1) * gap;
    const double start = (span - used) / 2;
    std::vector<Element> row;
    for (int i = 0; i < n; ++i) {
        const double from = start + i * (width + gap);
        row.push_back({from, from + width});
    }
    return row;
}

}  // namespace wendu
