// A growable list of reals: the curve parameters the scarp and island commands collect, with
// the few list operations they need.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <vector>

namespace wendu {

class UI_DoubleArray {
  public:
    UI_DoubleArray() = default;
    UI_DoubleArray(std::initializer_list<double> values);

    // Appends the value. A value that is not a finite number is not taken (false), so that
    // sorting and comparing stay well defined.
    bool add(double value);
    // The element at `index`; none past the end.
    std::optional<double> at(std::size_t index) const;
    std::size_t count() const { return values_.size(); }
    bool empty() const { return values_.empty(); }
    const std::vector<double>& values() const { return values_; }
    void clear() { values_.clear(); }

    // Ascending order.
    void sort();
    // Keeps the first of every run of exactly equal values, wherever the copies stand; the
    // kept elements stay in their order.
    void removeDuplicates();
    // removeDuplicates() and then sort(), without a set of the values seen: for the long
    // lists of a scarp's stations.
    void sortWithoutDuplicates();
    // The smallest and the largest element; none for an empty list.
    std::optional<double> minimum() const;
    std::optional<double> maximum() const;

    // Merges this list and `other` into `out`, over the range both cover:
    // - this list has at most one element: `out` becomes a copy of `other`;
    // - else `other` has at most one element: this list's elements are appended to `out`;
    // - else, with lo the larger of the two minima and hi the smaller of the two maxima, this
    //   list's and then the other list's elements in [lo, hi] are appended to `out`, each list
    //   in its order.
    void overlap(const UI_DoubleArray& other, UI_DoubleArray& out) const;

  private:
    std::vector<double> values_;
};

}  // namespace wendu
