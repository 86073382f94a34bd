// A set of handles that holds runs of consecutive handles in one entry each: the handles a
// step of the undo journal adds are nearly all fresh ones, given out one after another, and a
// step that draws a million entities then keeps a few runs instead of a million nodes.
#pragma once

#include <algorithm>
#include <iterator>
#include <unordered_set>
#include <vector>

#include "host/database/entities.h"

namespace wendu::host {

class HandleSet {
  public:
    void insert(Handle h) {
        if (contains(h)) return;
        if (runs_.empty() || h > runs_.back().last) {
            if (!runs_.empty() && h - 1 == runs_.back().last)
                ++runs_.back().last;
            else
                runs_.push_back({h, h});
        } else {
            others_.insert(h);  // below the runs' end: not in order
        }
    }
    bool contains(Handle h) const {
        // The runs are in increasing order, apart from one another.
        auto after = std::upper_bound(runs_.begin(), runs_.end(), h,
                                      [](Handle x, const Run& r) { return x < r.first; });
        if (after != runs_.begin() && h <= std::prev(after)->last) return true;
        return !others_.empty() && others_.count(h) != 0;
    }
    std::size_t count(Handle h) const { return contains(h) ? 1 : 0; }
    void clear() {
        runs_.clear();
        runs_.shrink_to_fit();
        others_.clear();
    }

  private:
    struct Run {
        Handle first, last;
    };
    std::vector<Run> runs_;
    std::unordered_set<Handle> others_;
};

}  // namespace wendu::host
