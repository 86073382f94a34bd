// A set of handles that holds runs of consecutive handles in one entry each: the handles a
// step of the undo journal adds, or the members a command puts in a group as it draws them,
// are nearly all fresh ones, given out one after another, and a million of them then keep a
// few runs instead of a million nodes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <unordered_set>
#include <vector>

#include "host/database/entities.h"

namespace wendu::host {

class HandleSet {
  public:
    void insert(Handle h) {
        if (inRuns(h)) {
            if (!holes_.empty() && holes_.erase(h)) ++size_;
            return;
        }
        if (runs_.empty() || h > runs_.back().last) {
            // Above every run: nothing below the runs' end is in the others, so h is new.
            if (!runs_.empty() && h - 1 == runs_.back().last)
                ++runs_.back().last;
            else
                runs_.push_back({h, h});
            ++size_;
        } else if (others_.insert(h).second) {  // below the runs' end: not in order
            ++size_;
        }
    }
    // A handle erased from a run stays inside the run's bounds as a hole: erasing never moves
    // runs, so it takes no longer than a look-up.
    void erase(Handle h) {
        if (!others_.empty() && others_.erase(h)) {
            --size_;
        } else if (inRuns(h) && holes_.insert(h).second) {
            --size_;
        }
    }
    bool contains(Handle h) const {
        if (inRuns(h)) return holes_.empty() || holes_.count(h) == 0;
        return !others_.empty() && others_.count(h) != 0;
    }
    std::size_t count(Handle h) const { return contains(h) ? 1 : 0; }
    std::size_t size() const { return size_; }
    void clear() {
        runs_.clear();
        runs_.shrink_to_fit();
        others_.clear();
        holes_.clear();
        size_ = 0;
    }

  private:
    struct Run {
        Handle first, last;
    };
    // Within the bounds of a run, whether held or a hole.
    bool inRuns(Handle h) const {
        // The runs are in increasing order, apart from one another.
        auto after = std::upper_bound(runs_.begin(), runs_.end(), h,
                                      [](Handle x, const Run& r) { return x < r.first; });
        return after != runs_.begin() && h <= std::prev(after)->last;
    }
    std::vector<Run> runs_;
    std::unordered_set<Handle> others_;  // never within a run's bounds
    std::unordered_set<Handle> holes_;   // within a run's bounds, erased
    std::size_t size_ = 0;
};

}  // namespace wendu::host
