/*
 * Picks the model space entities that can leave ink in a rectangle of the picture. The constructor
 * goes through model space once, in parallel pieces, and keeps two results: the largest reach of
 * the entities that have a bounded one, and the list of those to draw everywhere. entitiesIn maps
 * its rectangle back to the world, grows it by that reach, asks the index and merges the answer
 * with the list. It only reads the members, so the constructor has to be done before threads start
 * asking.
 */
#include "host/render/tile_culling.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <unordered_set>

#include "host/database/parallel.h"
#include "host/index/spatial_index.h"
#include "host/render/entity_reach.h"

namespace wendu::host::render {

namespace {

// The reaches are worked out in pieces of at least this many entities, one thread each.
constexpr std::size_t kEntitiesPerPiece = 2000;

Box grown(const Box& b, double grow) {
    Box out;
    out.add({b.min.x - grow, b.min.y - grow, 0});
    out.add({b.max.x + grow, b.max.y + grow, 0});
    return out;
}

}  // namespace

double inkReach(const Database& db, double pxPerMm, double thinnest) {
    int widest = 25;  // what an entity without a weight of its own gets
    for (Handle h : db.table(TableId::Layer).records)
        if (auto* layer = db.getAs<Layer>(h)) widest = std::max(widest, layer->lineweight);
    for (Handle h : db.table(TableId::BlockRecord).records) {
        auto* block = db.getAs<BlockRecord>(h);
        if (!block) continue;
        // Model space may hold millions: its entities are looked at in pieces on all cores.
        const auto& all = block->entities;
        // Each piece has a slot of its own, so no lock is needed. The slots start from the widest
        // so far, and a smaller weight, negative ones included, changes nothing.
        std::vector<int> found(workersFor(all.size(), kEntitiesPerPiece), widest);
        parallelChunks(all.size(), kEntitiesPerPiece,
                       [&](std::size_t from, std::size_t to, unsigned k) {
                           for (std::size_t i = from; i < to; ++i)
                               if (auto* entity = db.getAs<Entity>(all[i]))
                                   found[k] = std::max(found[k], entity->lineweight);
                       });
        for (int w : found) widest = std::max(widest, w);
    }
    // Weights are in hundredths of a millimetre: at 3.78 pixels a millimetre a weight of 25 gives
    // 0.945, so a thinnest line of 1 wins and the reach is 3; a weight of 200 gives 7.56 + 2 =
    // 9.56.
    return std::max(thinnest, widest / 100.0 * pxPerMm) + 2;
}

TileCulling::TileCulling(const Database& db, SpatialIndex& index, const Affine& view, double inkPx)
    : index_(index), inkPx_(inkPx) {
    double det = view.det();
    inverse_ = {view.d / det,
                -view.b / det,
                -view.c / det,
                view.a / det,
                (view.c * view.f - view.d * view.e) / det,
                (view.b * view.e - view.a * view.f) / det};
    // The flip of y makes the determinant negative, hence fabs; a view scaled by 2 has determinant
    // -4 and gives 2 pixels a unit.
    double pxPerUnit = pxPerUnit_ = std::sqrt(std::fabs(det));
    // Must come before the pieces below, which read boxes from the index on several threads.
    index.update();
    const auto* space = db.getAs<BlockRecord>(db.modelSpace());
    if (!space) return;
    // Each entity's reach, in pieces on all cores.
    const auto& all = space->entities;
    struct Piece {
        std::vector<Handle> everywhere;
        double reach = 0;
    };
    std::vector<Piece> found(workersFor(all.size(), kEntitiesPerPiece));
    parallelChunks(all.size(), kEntitiesPerPiece,
                   [&](std::size_t from, std::size_t to, unsigned k) {
                       EntityReaches reaches(db, pxPerUnit);
                       Piece& piece = found[k];
                       for (std::size_t i = from; i < to; ++i) {
                           const auto* e = db.getAs<Entity>(all[i]);
                           if (!e) continue;
                           EntityReach r = reaches.of(*e, index.boundsAsIs(all[i]));
                           if (r.everywhere)
                               piece.everywhere.push_back(all[i]);
                           else
                               piece.reach = std::max(piece.reach, r.reach);
                       }
                   });
    // Joining the pieces in their order keeps everywhere_ in drawing order, which the merge in
    // entitiesIn relies on.
    for (const Piece& piece : found) {
        everywhere_.insert(everywhere_.end(), piece.everywhere.begin(), piece.everywhere.end());
        reach_ = std::max(reach_, piece.reach);
    }
    if (everywhere_.empty()) return;
    order_.reserve(all.size());
    std::size_t position = 0;
    for (Handle h : all) order_.emplace(h, position++);
}

std::vector<Handle> TileCulling::entitiesIn(double x0, double y0, double x1, double y1) const {
    Box world;
    // All four corners are mapped because the view may flip or turn the rectangle; the box sorts
    // out the smallest and largest.
    for (Pt corner : {Pt{x0 - inkPx_, y0 - inkPx_}, Pt{x1 + inkPx_, y0 - inkPx_},
                      Pt{x0 - inkPx_, y1 + inkPx_}, Pt{x1 + inkPx_, y1 + inkPx_}}) {
        Pt w = inverse_.apply(corner);
        world.add({w.x, w.y, 0});
    }
    std::vector<Handle> found;
    // When the box is not finite the index is not asked, and only the entities drawn everywhere
    // come back.
    if (std::isfinite(world.min.x) && std::isfinite(world.min.y) && std::isfinite(world.max.x) &&
        std::isfinite(world.max.y))
        found = index_.queryAsIs(grown(world, reach_));
    if (everywhere_.empty()) return found;
    std::vector<Handle> all;
    all.reserve(found.size() + everywhere_.size());
    auto before = [&](Handle a, Handle b) { return order_.at(a) < order_.at(b); };
    // Both lists must already be in drawing order. An entity in both ends up beside itself, which
    // is what lets unique drop it: positions 2, 5, 9 and 5, 7 merge to 2, 5, 5, 7, 9 and leave 2,
    // 5, 7, 9.
    std::merge(found.begin(), found.end(), everywhere_.begin(), everywhere_.end(),
               std::back_inserter(all), before);
    // an entity the index holds may be among those drawn everywhere too
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

}  // namespace wendu::host::render
