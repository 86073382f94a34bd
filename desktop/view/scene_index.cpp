#include "desktop/view/scene_index.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "host/database/ocs.h"

namespace wendu::desktop {

using host::Box;

SceneIndex::SceneIndex(host::HeadlessHost& host) : host_(host) {
    rebuild();
}

bool SceneIndex::shown(const Entity& e) const {
    const host::Database& db = host_.database();
    auto* layer = db.record<Layer>(host::TableId::Layer, e.layer);
    return !(layer && (layer->frozen() || layer->off()));
}

void SceneIndex::rebuild() {
    const host::Database& db = host_.database();
    auto* space = db.getAs<BlockRecord>(db.modelSpace());
    seenCount_ = space ? space->entities.size() : 0;
    seenLast_ = seenCount_ ? space->entities[seenCount_ - 1] : 0;
}

SceneIndex::Changes SceneIndex::sync(const std::set<Handle>& changed) {
    Changes changes;
    const host::Database& db = host_.database();
    auto* space = db.getAs<BlockRecord>(db.modelSpace());
    const std::vector<Handle> none;
    const std::vector<Handle>& now = space ? space->entities : none;
    // Model space grew at its end (the usual case): only the new entities are drawn. An erasure
    // shortens it or moves its entities down, so the entity last seen is no longer in its
    // place.
    bool appendedOnly =
        now.size() >= seenCount_ && (seenCount_ == 0 || now[seenCount_ - 1] == seenLast_);
    // Entities made since the last look are drawn whole on top, however the command changed
    // them after making them (its attributes and vertices too).
    std::unordered_set<Handle> fresh;
    if (appendedOnly)
        fresh.insert(now.begin() + static_cast<std::ptrdiff_t>(seenCount_), now.end());
    for (Handle h : changed) {
        const Object* o = db.get(h);
        if (o && (fresh.count(h) || fresh.count(o->owner))) continue;
        // Gone, an entity anywhere (of model space, of a block it draws, an attribute or a
        // vertex), a layer, a line type, a style or a block: the picture may look different.
        if (!o || isEntityKind(o->kind) || o->kind == Kind::Layer || o->kind == Kind::Linetype ||
            o->kind == Kind::TextStyle || o->kind == Kind::BlockRecord) {
            changes.redraw = true;
            break;
        }
    }
    if (!appendedOnly) {
        changes.redraw = true;
    } else if (!changes.redraw) {
        changes.added.assign(now.begin() + static_cast<std::ptrdiff_t>(seenCount_), now.end());
    }
    rebuild();
    return changes;
}

std::vector<Handle> SceneIndex::inBox(const Box& box) const {
    return index().query(box);
}

Handle SceneIndex::entityAt(const Vec3& p, double radius) const {
    return index().nearest(p, radius, [this](const Entity& e) { return shown(e); }).handle;
}

std::vector<SceneIndex::Near> SceneIndex::snapCandidates(const Vec3& p, double radius) const {
    std::vector<Near> out;
    if (!(radius >= 0)) return out;
    Box near;
    near.add({p.x - radius, p.y - radius, 0});
    near.add({p.x + radius, p.y + radius, 0});
    const host::Database& db = host_.database();
    host::SpatialIndex& index = this->index();
    std::vector<Handle> found = index.query(near);
    for (Handle h : found) {
        auto* e = db.getAs<Entity>(h);
        if (!e || !shown(*e)) continue;
        out.push_back({h, host::distanceToEntityOutline(db, *e, p, &host_.textMetrics()),
                       index.bounds(h).value_or(Box{})});
    }
    // Block references drawn away from their insertion points: near by that point, so that a
    // crowd thinned to the nearest keeps them.
    std::sort(found.begin(), found.end());
    for (Handle h : index.anchoredIn(near)) {
        auto* insert = db.getAs<Insert>(h);
        if (!insert || !shown(*insert) || std::binary_search(found.begin(), found.end(), h))
            continue;
        const Vec3 at = host::ocsToWcs(insert->position, insert->normal);
        const double outlineDistance =
            host::distanceToEntityOutline(db, *insert, p, &host_.textMetrics());
        out.push_back({h, std::min(outlineDistance, std::hypot(at.x - p.x, at.y - p.y)),
                       index.bounds(h).value_or(Box{})});
    }
    // Nearest first; among equally near ones the drawing order stays.
    std::stable_sort(out.begin(), out.end(),
                     [](const Near& a, const Near& b) { return a.distance < b.distance; });
    return out;
}

std::vector<Handle> SceneIndex::inWindow(const Box& window, bool crossing) const {
    return index().select(window, crossing);
}

std::vector<host::Chain> SceneIndex::outline(Handle h) const {
    const host::Database& db = host_.database();
    auto* e = db.getAs<Entity>(h);
    return e ? host::entityOutline(db, *e, &host_.textMetrics()) : std::vector<host::Chain>{};
}

Box SceneIndex::extents() const {
    return index().extents();
}

std::size_t SceneIndex::size() const {
    return index().size();
}

}  // namespace wendu::desktop
