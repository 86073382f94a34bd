// Handles in the order they came, kept as runs of consecutive handles. A command appends its
// entities one after another and the database numbers them so, so two million appended lines
// cost one run (16 bytes), not a hash node each, until the spatial index next measures them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/database/database.h"

namespace wendu::host {

class HandleRuns {
  public:
    void push(Handle h) {
        if (!runs_.empty() && runs_.back().first + runs_.back().count == h)
            ++runs_.back().count;
        else
            runs_.push_back({h, 1});
        ++size_;
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() {
        runs_ = {};
        size_ = 0;
    }
    // Every handle in the order pushed.
    template <class F>
    void forEach(F&& f) const {
        for (const Run& run : runs_)
            for (std::uint64_t i = 0; i < run.count; ++i) f(run.first + i);
    }
    Handle highest() const {
        Handle top = 0;
        for (const Run& run : runs_)
            if (run.first + run.count - 1 > top) top = run.first + run.count - 1;
        return top;
    }

  private:
    struct Run {
        Handle first;
        std::uint64_t count;
    };
    std::vector<Run> runs_;
    std::size_t size_ = 0;
};

}  // namespace wendu::host
