#include "desktop/view/scene_index.h"

#include <algorithm>
#include <cmath>

namespace wendu::desktop {

using host::Box;

namespace {

bool meets(const Box& a, const Box& b) {
    return !a.empty && !b.empty && a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y &&
           b.min.y <= a.max.y;
}

bool finiteBox(const Box& b) {
    return !b.empty && std::isfinite(b.min.x) && std::isfinite(b.min.y) && std::isfinite(b.max.x) &&
           std::isfinite(b.max.y);
}

}  // namespace

SceneIndex::SceneIndex(const host::Database& db, host::TextMetrics* metrics,
                       std::unique_ptr<SpatialIndex> index)
    : db_(db), metrics_(metrics), index_(std::move(index)) {
    rebuild();
}

Box SceneIndex::measure(Handle h) const {
    auto* e = db_.getAs<Entity>(h);
    if (!e) return {};
    Box b = host::outlineBox(host::entityOutline(db_, *e, metrics_));
    // Rays and lines without end reach everywhere: the index keeps what is finite.
    return finiteBox(b) ? b : Box{};
}

bool SceneIndex::visible(const Entity& e) const {
    if (auto* layer = db_.record<Layer>(host::TableId::Layer, e.layer);
        layer && (layer->frozen() || layer->off()))
        return false;
    return true;
}

void SceneIndex::rebuild() {
    items_.clear();
    numbers_.clear();
    auto* space = db_.getAs<BlockRecord>(db_.modelSpace());
    Box all;
    if (space)
        for (Handle h : space->entities) {
            Item item{h, measure(h)};
            if (!item.box.empty) all.add(item.box.min), all.add(item.box.max);
            numbers_[h] = static_cast<std::uint32_t>(items_.size());
            items_.push_back(item);
        }
    indexed_ = all;
    index_->reset(all, items_.size());
    for (std::uint32_t i = 0; i < items_.size(); ++i) index_->insert(i, items_[i].box);
}

SceneIndex::Changes SceneIndex::sync(const std::set<Handle>& changed) {
    Changes changes;
    auto* space = db_.getAs<BlockRecord>(db_.modelSpace());
    const std::vector<Handle> none;
    const std::vector<Handle>& now = space ? space->entities : none;
    // Model space grew at its end (the usual case): only the new entities are measured.
    bool appendedOnly = now.size() >= items_.size();
    std::size_t seen = 0;
    for (; appendedOnly && seen < items_.size(); ++seen)
        if (now[seen] != items_[seen].handle) appendedOnly = false;
    if (!appendedOnly) {
        rebuild();
        changes.redraw = true;
        return changes;
    }
    for (Handle h : changed) {
        auto it = numbers_.find(h);
        if (it == numbers_.end()) continue;  // not in model space (a block's entity, a vertex)
        Item& item = items_[it->second];
        item.box = measure(h);
        index_->insert(it->second, item.box);
        changes.redraw = true;
    }
    for (Handle h : changed) {
        if (numbers_.count(h)) continue;
        const Object* o = db_.get(h);
        if (!o) continue;
        if (auto it = numbers_.find(o->owner); it != numbers_.end()) {
            // An attribute or vertex changes its owner's picture.
            items_[it->second].box = measure(o->owner);
            index_->insert(it->second, items_[it->second].box);
            changes.redraw = true;
        } else if (o->kind == Kind::Layer || o->kind == Kind::Linetype ||
                   o->kind == Kind::TextStyle || o->kind == Kind::BlockRecord ||
                   isEntityKind(o->kind)) {
            // A layer, a line type, a style or a block's contents: whatever uses it looks new.
            changes.redraw = true;
        }
    }
    for (std::size_t k = seen; k < now.size(); ++k) {
        Handle h = now[k];
        Item item{h, measure(h)};
        auto number = static_cast<std::uint32_t>(items_.size());
        numbers_[h] = number;
        items_.push_back(item);
        index_->insert(number, item.box);
        changes.added.push_back(h);
    }
    return changes;
}

std::vector<Handle> SceneIndex::inBox(const Box& box) const {
    std::vector<Handle> out;
    for (std::uint32_t n : index_->query(box)) {
        const Item& item = items_[n];
        if (meets(item.box, box)) out.push_back(item.handle);
    }
    return out;
}

Handle SceneIndex::entityAt(const Vec3& p, double radius) const {
    Box near;
    near.add({p.x - radius, p.y - radius, 0});
    near.add({p.x + radius, p.y + radius, 0});
    Handle best = 0;
    double bestDistance = radius;
    for (std::uint32_t n : index_->query(near)) {
        const Item& item = items_[n];
        if (!meets(item.box, near)) continue;
        auto* e = db_.getAs<Entity>(item.handle);
        if (!e || !visible(*e)) continue;
        double d = host::distanceToOutline(host::entityOutline(db_, *e, metrics_), p);
        if (d <= bestDistance) {  // drawing order ascends: the later one wins a tie
            bestDistance = d;
            best = item.handle;
        }
    }
    return best;
}

std::vector<Handle> SceneIndex::inWindow(const Box& window, bool crossing) const {
    std::vector<Handle> out;
    for (std::uint32_t n : index_->query(window)) {
        const Item& item = items_[n];
        if (!meets(item.box, window)) continue;
        auto* e = db_.getAs<Entity>(item.handle);
        if (!e) continue;
        auto chains = host::entityOutline(db_, *e, metrics_);
        if (crossing ? host::outlineCrosses(chains, window) : host::outlineInside(chains, window))
            out.push_back(item.handle);
    }
    return out;
}

std::vector<host::Chain> SceneIndex::outline(Handle h) const {
    auto* e = db_.getAs<Entity>(h);
    return e ? host::entityOutline(db_, *e, metrics_) : std::vector<host::Chain>{};
}

Box SceneIndex::extents() const {
    Box all;
    for (const Item& i : items_)
        if (!i.box.empty) all.add(i.box.min), all.add(i.box.max);
    return all;
}

}  // namespace wendu::desktop
