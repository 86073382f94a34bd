// Which entities lie near a place: what picks, hover, snaps and culling by the view ask.
// Entities are numbered in drawing order (their place in model space); the index answers
// with those numbers. A uniform grid of boxes; entities much larger than a cell stay in a list
// of their own that every query looks at.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "host/geometry/entity_outline.h"

namespace wendu::desktop {

class SpatialIndex {
  public:
    virtual ~SpatialIndex() = default;
    // Forgets everything; `extents` sizes the cells for about `count` entities.
    virtual void reset(const host::Box& extents, std::size_t count) = 0;
    virtual void insert(std::uint32_t item, const host::Box& box) = 0;
    // Items whose cells meet `box` (each once, ascending). Callers check the boxes themselves:
    // an item moved by an edit may still be listed where it was.
    virtual std::vector<std::uint32_t> query(const host::Box& box) const = 0;
};

class GridIndex : public SpatialIndex {
  public:
    void reset(const host::Box& extents, std::size_t count) override;
    void insert(std::uint32_t item, const host::Box& box) override;
    std::vector<std::uint32_t> query(const host::Box& box) const override;

  private:
    std::int64_t cellOf(double v, double origin) const;
    static std::uint64_t key(std::int64_t ix, std::int64_t iy) {
        return (static_cast<std::uint64_t>(ix) << 32) ^ static_cast<std::uint32_t>(iy);
    }
    double ox_ = 0, oy_ = 0, cell_ = 1;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells_;
    std::vector<std::uint32_t> large_;
};

}  // namespace wendu::desktop
