// What the spatial index keeps of each entity of model space, by handle. A database gives its
// handles out one after another, so nearly all of them index a plain array of small entries
// (40 bytes: the XY box and the order with the flags packed beside it) instead of a hash node
// and a bucket each; handles far beyond the entries held (a file numbers its objects as it
// likes) go to a hash map beside the array, as host/database/object_map.h does for objects.
//
// Pointers to entries are good until the next add().
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "host/database/database.h"
#include "host/geometry/entity_outline.h"

namespace wendu::host {

struct IndexEntry {
    // The box of the outline (XY only: outline boxes have z 0), meaningful when `boxed`.
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    std::uint64_t order : 60 = 0;     // position in model space, kept while the entity lives
    std::uint64_t indexed : 1 = 0;    // the slot holds an entity
    std::uint64_t boxed : 1 = 0;      // its box is in the tree (it has something to outline)
    std::uint64_t exactOnly : 1 = 0;  // its outline has points that are not finite
    std::uint64_t dirty : 1 = 0;      // marked: its box is measured again at the next question

    Box box() const {
        Box b;
        if (!boxed) return b;
        b.min = {minX, minY, 0};
        b.max = {maxX, maxY, 0};
        b.empty = false;
        return b;
    }
    void setBox(const Box& b) {
        boxed = b.empty ? 0 : 1;
        minX = b.min.x, minY = b.min.y, maxX = b.max.x, maxY = b.max.y;
    }
};

class IndexEntries {
  public:
    IndexEntry* find(Handle h) {
        if (h < near_.size() && near_[h].indexed) return &near_[h];
        if (far_.empty()) return nullptr;
        auto it = far_.find(h);
        return it == far_.end() ? nullptr : &it->second;
    }
    const IndexEntry* find(Handle h) const { return const_cast<IndexEntries*>(this)->find(h); }

    // A fresh entry for a handle that has none.
    IndexEntry& add(Handle h) {
        IndexEntry& e = slotFor(h);
        e = IndexEntry{};
        e.indexed = 1;
        ++count_;
        return e;
    }
    void erase(Handle h) {
        if (h < near_.size() && near_[h].indexed) {
            near_[h] = IndexEntry{};
            --count_;
        } else if (far_.erase(h)) {
            --count_;
        }
    }
    void clear() {
        near_ = {};
        far_ = {};
        count_ = 0;
    }
    // Room for entries of these handles without growing the array step by step (each step
    // would hold the old array and the new one at once).
    void reserveFor(const std::vector<Handle>& handles) {
        const Handle limit = nearLimit(count_ + handles.size());
        Handle highest = 0;
        for (Handle h : handles)
            if (h < limit && h > highest) highest = h;
        if (highest >= near_.capacity()) near_.reserve(static_cast<std::size_t>(highest) + 1);
    }
    std::size_t size() const { return count_; }

  private:
    // The array while it stays at most about twice the entries held, so that a drawing
    // numbered with wide gaps does not make a mostly empty array.
    static Handle nearLimit(std::size_t count) { return 2 * (count + 1) + kSmallest; }
    IndexEntry& slotFor(Handle h) {
        if (h < near_.size()) return near_[h];
        if (h < nearLimit(count_)) {
            near_.resize(static_cast<std::size_t>(h) + 1);
            return near_[h];
        }
        return far_[h];
    }
    static constexpr Handle kSmallest = 4096;

    std::vector<IndexEntry> near_;
    std::unordered_map<Handle, IndexEntry> far_;
    std::size_t count_ = 0;
};

}  // namespace wendu::host
