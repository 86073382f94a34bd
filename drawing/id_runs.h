// The ids of the objects a command drew, in the order it drew them, kept as runs of ids that
// follow one another: a host gives out ids one after another, so a walk that draws two
// million ticks keeps a handful of runs instead of sixteen megabytes of ids.
//
// The spatial index keeps the handles appended since it last looked in the same way
// (host/index/handle_runs.h): the host and the plug-in share only the interface's headers.
//
// It reads as the list of ids it stands for: push_back, size, empty, clear and iteration in
// the order they were added (ids out of order or repeated are kept as they came).
#pragma once

#include <cstddef>
#include <iterator>
#include <vector>

#include "core/host.h"

namespace wendu {

class IdRuns {
    struct Run {
        ObjectId first = 0;
        std::size_t count = 0;
    };

  public:
    class Iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ObjectId;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = ObjectId;
        Iterator() = default;
        Iterator(const std::vector<Run>* runs, std::size_t run) : runs_(runs), run_(run) {}
        ObjectId operator*() const { return (*runs_)[run_].first + step_; }
        Iterator& operator++() {
            if (++step_ == (*runs_)[run_].count) {
                ++run_;
                step_ = 0;
            }
            return *this;
        }
        Iterator operator++(int) {
            Iterator was = *this;
            ++*this;
            return was;
        }
        bool operator==(const Iterator& other) const {
            return run_ == other.run_ && step_ == other.step_;
        }

      private:
        const std::vector<Run>* runs_ = nullptr;
        std::size_t run_ = 0;
        std::size_t step_ = 0;  // within the run
    };

    void push_back(ObjectId id) {
        if (!runs_.empty() && runs_.back().first + runs_.back().count == id)
            ++runs_.back().count;
        else
            runs_.push_back({id, 1});
        ++size_;
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() {
        runs_.clear();
        size_ = 0;
    }
    Iterator begin() const { return {&runs_, 0}; }
    Iterator end() const { return {&runs_, runs_.size()}; }

  private:
    std::vector<Run> runs_;
    std::size_t size_ = 0;
};

}  // namespace wendu
