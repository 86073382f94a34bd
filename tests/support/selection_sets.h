// The selection sets a test host hands out: the objects of each set, by the set's name.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "core/host.h"

namespace wendu::test_support {

class SelectionSets {
  public:
    explicit SelectionSets(SelectionSet first = 1) : next_(first) {}

    // A new set of the objects; its name.
    SelectionSet add(std::vector<ObjectId> objects) {
        const SelectionSet set = next_++;
        sets_[set] = std::move(objects);
        return set;
    }
    // The host's answers: kError for a set it did not hand out, 0 for an index outside it.
    int length(SelectionSet set, std::int64_t& length) const {
        auto it = sets_.find(set);
        if (it == sets_.end()) return kError;
        length = static_cast<std::int64_t>(it->second.size());
        return kNormal;
    }
    ObjectId item(SelectionSet set, std::int64_t index) const {
        auto it = sets_.find(set);
        if (it == sets_.end() || index < 0 || index >= static_cast<std::int64_t>(it->second.size()))
            return 0;
        return it->second[static_cast<std::size_t>(index)];
    }
    void free(SelectionSet set) { sets_.erase(set); }

  private:
    std::map<SelectionSet, std::vector<ObjectId>> sets_;
    SelectionSet next_;
};

}  // namespace wendu::test_support
