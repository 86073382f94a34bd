#include "drawing/double_array.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace wendu {

UI_DoubleArray::UI_DoubleArray(std::initializer_list<double> values) {
    for (double v : values) add(v);
}

bool UI_DoubleArray::add(double value) {
    if (!std::isfinite(value)) return false;
    values_.push_back(value);
    return true;
}

std::optional<double> UI_DoubleArray::at(std::size_t index) const {
    if (index >= values_.size()) return std::nullopt;
    return values_[index];
}

void UI_DoubleArray::sort() {
    std::sort(values_.begin(), values_.end());
}

void UI_DoubleArray::removeDuplicates() {
    // 0.0 and -0.0 are equal and hash alike, as exact comparison wants.
    std::unordered_set<double> seen;
    seen.reserve(values_.size());
    std::erase_if(values_, [&seen](double v) { return !seen.insert(v).second; });
}

void UI_DoubleArray::sortWithoutDuplicates() {
    // Equal values keep their order, so the first of them stays (0.0 or -0.0, as it came).
    std::stable_sort(values_.begin(), values_.end());
    values_.erase(std::unique(values_.begin(), values_.end()), values_.end());
}

std::optional<double> UI_DoubleArray::minimum() const {
    if (values_.empty()) return std::nullopt;
    return *std::min_element(values_.begin(), values_.end());
}

std::optional<double> UI_DoubleArray::maximum() const {
    if (values_.empty()) return std::nullopt;
    return *std::max_element(values_.begin(), values_.end());
}

void UI_DoubleArray::overlap(const UI_DoubleArray& other, UI_DoubleArray& out) const {
    if (count() <= 1) {
        if (&out != &other) out.values_ = other.values_;
        return;
    }
    if (other.count() <= 1) {
        const std::vector<double> mine = values_;  // `out` may be this list itself
        out.values_.insert(out.values_.end(), mine.begin(), mine.end());
        return;
    }
    const double lo = std::max(*minimum(), *other.minimum());
    const double hi = std::min(*maximum(), *other.maximum());
    std::vector<double> merged;
    for (const std::vector<double>* list : {&values_, &other.values_})
        for (double v : *list)
            if (v >= lo && v <= hi) merged.push_back(v);
    out.values_.insert(out.values_.end(), merged.begin(), merged.end());
}

}  // namespace wendu
