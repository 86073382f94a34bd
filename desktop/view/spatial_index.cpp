#include "desktop/view/spatial_index.h"

#include <algorithm>
#include <cmath>

namespace wendu::desktop {

namespace {
// An entity over more cells than this is kept in the list of large ones.
constexpr std::int64_t kMaxCells = 64;
}  // namespace

void GridIndex::reset(const host::Box& extents, std::size_t count) {
    cells_.clear();
    large_.clear();
    ox_ = extents.empty ? 0 : extents.min.x;
    oy_ = extents.empty ? 0 : extents.min.y;
    double w = extents.empty ? 1 : extents.max.x - extents.min.x;
    double h = extents.empty ? 1 : extents.max.y - extents.min.y;
    // About four entities per cell when they are spread evenly.
    double area = std::max(w, 1e-9) * std::max(h, 1e-9);
    cell_ = std::sqrt(area * 4 / static_cast<double>(std::max<std::size_t>(count, 1)));
    if (!std::isfinite(cell_) || !(cell_ > 0)) cell_ = 1;
}

std::int64_t GridIndex::cellOf(double v, double origin) const {
    double c = std::floor((v - origin) / cell_);
    return static_cast<std::int64_t>(std::clamp(c, -1e9, 1e9));
}

void GridIndex::insert(std::uint32_t item, const host::Box& box) {
    if (box.empty) return;
    std::int64_t x0 = cellOf(box.min.x, ox_), x1 = cellOf(box.max.x, ox_);
    std::int64_t y0 = cellOf(box.min.y, oy_), y1 = cellOf(box.max.y, oy_);
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCells) {
        large_.push_back(item);
        return;
    }
    for (std::int64_t ix = x0; ix <= x1; ++ix)
        for (std::int64_t iy = y0; iy <= y1; ++iy) cells_[key(ix, iy)].push_back(item);
}

std::vector<std::uint32_t> GridIndex::query(const host::Box& box) const {
    std::vector<std::uint32_t> out(large_);
    if (!box.empty) {
        std::int64_t x0 = cellOf(box.min.x, ox_), x1 = cellOf(box.max.x, ox_);
        std::int64_t y0 = cellOf(box.min.y, oy_), y1 = cellOf(box.max.y, oy_);
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > static_cast<std::int64_t>(cells_.size())) {
            // A window larger than the occupied cells: visit those instead.
            for (const auto& [k, items] : cells_) {
                std::int64_t ix = static_cast<std::int32_t>(k >> 32);
                std::int64_t iy = static_cast<std::int32_t>(k & 0xFFFFFFFFu);
                if (ix >= x0 && ix <= x1 && iy >= y0 && iy <= y1)
                    out.insert(out.end(), items.begin(), items.end());
            }
        } else {
            for (std::int64_t ix = x0; ix <= x1; ++ix)
                for (std::int64_t iy = y0; iy <= y1; ++iy)
                    if (auto it = cells_.find(key(ix, iy)); it != cells_.end())
                        out.insert(out.end(), it->second.begin(), it->second.end());
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace wendu::desktop
