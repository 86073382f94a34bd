// The objects of a database by handle. Handles are given out one after another, so nearly all
// of them index a plain array: one pointer an object instead of a hash node and a bucket (40
// bytes and more). Handles far beyond the objects held (a file may number its objects as it
// likes) go to a hash map beside it.
//
// It reads as the std::unordered_map it stands for: find, count, emplace, erase, operator[],
// iteration over (handle, owning pointer) entries, and buckets for work split over threads.
// Iteration visits the array in handle order, then the map.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/database/entities.h"

namespace wendu::host {

class ObjectMap {
    using Slot = std::unique_ptr<Object>;
    using Far = std::unordered_map<Handle, Slot>;

  public:
    // An entry as a map's would read: `first` the handle, `second` the owning pointer.
    template <bool Const>
    struct Entry {
        Handle first;
        std::conditional_t<Const, const Slot&, Slot&> second;
    };
    template <bool Const>
    struct Arrow {
        Entry<Const> entry;
        const Entry<Const>* operator->() const { return &entry; }
    };

    template <bool Const>
    class Iterator {
        using Map = std::conditional_t<Const, const ObjectMap, ObjectMap>;
        using FarIt = std::conditional_t<Const, Far::const_iterator, Far::iterator>;

      public:
        using value_type = Entry<Const>;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        Iterator(Map* map, std::size_t slot, FarIt far) : map_(map), slot_(slot), far_(far) {
            skipEmpty();
        }
        operator Iterator<true>() const requires(!Const) {
            return Iterator<true>(map_, slot_, far_);
        }
        Entry<Const> operator*() const {
            if (slot_ < map_->near_.size()) return {slot_, map_->near_[slot_]};
            return {far_->first, far_->second};
        }
        Arrow<Const> operator->() const { return {**this}; }
        Iterator& operator++() {
            if (slot_ < map_->near_.size())
                ++slot_;
            else
                ++far_;
            skipEmpty();
            return *this;
        }
        bool operator==(const Iterator& other) const {
            return slot_ == other.slot_ && (slot_ < map_->near_.size() || far_ == other.far_);
        }

      private:
        friend class ObjectMap;
        void skipEmpty() {
            while (slot_ < map_->near_.size() && !map_->near_[slot_]) ++slot_;
        }
        Map* map_ = nullptr;
        std::size_t slot_ = 0;  // in the array while below its size, else in the map
        FarIt far_{};
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    // The entries of one bucket: one slot of the array, or one bucket of the map.
    class LocalIterator {
      public:
        LocalIterator(const ObjectMap* map, std::size_t slot, Far::const_local_iterator far)
            : map_(map), slot_(slot), far_(far) {}
        Entry<true> operator*() const {
            if (slot_ != kNone) return {slot_, map_->near_[slot_]};
            return {far_->first, far_->second};
        }
        Arrow<true> operator->() const { return {**this}; }
        LocalIterator& operator++() {
            if (slot_ != kNone)
                slot_ = kDone;
            else
                ++far_;
            return *this;
        }
        bool operator==(const LocalIterator& other) const {
            return slot_ == other.slot_ && (slot_ != kNone || far_ == other.far_);
        }

      private:
        friend class ObjectMap;
        static constexpr std::size_t kNone = static_cast<std::size_t>(-1);  // in the map
        static constexpr std::size_t kDone = static_cast<std::size_t>(-2);  // slot passed
        const ObjectMap* map_;
        std::size_t slot_;
        Far::const_local_iterator far_;
    };

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

    iterator begin() { return {this, 0, far_.begin()}; }
    iterator end() { return {this, near_.size(), far_.end()}; }
    const_iterator begin() const { return {this, 0, far_.begin()}; }
    const_iterator end() const { return {this, near_.size(), far_.end()}; }

    iterator find(Handle h) {
        if (h < near_.size() && near_[h]) return {this, static_cast<std::size_t>(h), far_.end()};
        if (far_.empty()) return end();
        return {this, near_.size(), far_.find(h)};
    }
    const_iterator find(Handle h) const { return const_cast<ObjectMap*>(this)->find(h); }
    std::size_t count(Handle h) const { return get(h) ? 1 : 0; }
    // The object of a handle, or null: what most callers want, without an iterator.
    Object* get(Handle h) const {
        if (h < near_.size()) {
            if (near_[h]) return near_[h].get();
        }
        if (far_.empty()) return nullptr;
        auto it = far_.find(h);
        return it == far_.end() ? nullptr : it->second.get();
    }

    // Takes the object only when the handle is free: else it is left with the caller.
    std::pair<iterator, bool> try_emplace(Handle h, Slot&& object) {
        if (auto it = find(h); it != end()) return {it, false};
        Slot& slot = slotFor(h);
        slot = std::move(object);
        ++count_;
        return {find(h), true};
    }
    std::pair<iterator, bool> emplace(Handle h, Slot object) {
        return try_emplace(h, std::move(object));
    }
    // Puts an object under a handle, in place of the one there if any. Nothing for null.
    void put(Handle h, Slot object) {
        if (!object) return;
        if (auto it = find(h); it != end()) {
            (*it).second = std::move(object);
            return;
        }
        slotFor(h) = std::move(object);
        ++count_;
    }
    void erase(iterator it) {
        if (it.slot_ < near_.size())
            near_[it.slot_].reset();
        else
            far_.erase(it.far_);
        --count_;
    }
    // Room for the array to reach n handles without growing (a file numbers its objects
    // about as densely as it has them).
    void reserve(std::size_t n) { near_.reserve(n); }

    std::size_t bucket_count() const { return near_.size() + far_.bucket_count(); }
    LocalIterator begin(std::size_t bucket) const {
        if (bucket < near_.size()) return {this, near_[bucket] ? bucket : LocalIterator::kDone, {}};
        return {this, LocalIterator::kNone, far_.begin(bucket - near_.size())};
    }
    LocalIterator end(std::size_t bucket) const {
        if (bucket < near_.size()) return {this, LocalIterator::kDone, {}};
        return {this, LocalIterator::kNone, far_.end(bucket - near_.size())};
    }

  private:
    // Where a new handle goes: the array while it stays at most about twice the objects held,
    // so that a drawing numbered with gaps does not make a mostly empty array.
    Slot& slotFor(Handle h) {
        if (h < near_.size()) return near_[h];
        if (h < 2 * (count_ + 1) + kSmallest) {
            near_.resize(static_cast<std::size_t>(h) + 1);
            return near_[h];
        }
        return far_[h];
    }
    static constexpr Handle kSmallest = 4096;

    std::vector<Slot> near_;
    Far far_;
    std::size_t count_ = 0;
};

}  // namespace wendu::host
