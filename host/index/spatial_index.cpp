#include "host/index/spatial_index.h"

#include <algorithm>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/iterator/function_output_iterator.hpp>
#include <cmath>

#include "host/database/name_case.h"
#include "host/database/ocs.h"
#include "host/database/parallel.h"
#include "host/text/text_metrics.h"

namespace wendu::host {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

using TreePoint = bg::model::point<double, 2, bg::cs::cartesian>;
using TreeBox = bg::model::box<TreePoint>;
using TreeValue = std::pair<TreeBox, Handle>;

// Boxes are measured in chunks of at least this many entities, one thread each.
constexpr std::size_t kEntitiesPerThread = 2000;

TreeBox treeBox(const Box& b) {
    return {{b.min.x, b.min.y}, {b.max.x, b.max.y}};
}

bool finite(const Vec3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool boxInside(const Box& inner, const Box& outer) {
    return inner.min.x >= outer.min.x && inner.max.x <= outer.max.x && inner.min.y >= outer.min.y &&
           inner.max.y <= outer.max.y;
}

Box normalized(const Box& b) {
    Box n;
    n.add({std::min(b.min.x, b.max.x), std::min(b.min.y, b.max.y), 0});
    n.add({std::max(b.min.x, b.max.x), std::max(b.min.y, b.max.y), 0});
    return n;
}

}  // namespace

struct SpatialIndex::Tree {
    bgi::rtree<TreeValue, bgi::rstar<16>> rtree;
    bgi::rtree<TreeValue, bgi::rstar<16>> anchors;  // points, as boxes of no size
};

SpatialIndex::SpatialIndex(Database& db, TextMetrics* metrics)
    : db_(db), metrics_(metrics), tree_(std::make_unique<Tree>()) {
    db_.addListener(this);
}

SpatialIndex::~SpatialIndex() {
    if (!closed_) db_.removeListener(this);
}

void SpatialIndex::databaseReplaced() {
    built_ = false;  // built again from the new contents at the next question
    tree_->rtree.clear();
    tree_->anchors.clear();
    anchors_.clear();
    entries_.clear();
    dirty_.clear();
    changedBlocks_.clear();
    references_.clear();
    referenced_.clear();
}

void SpatialIndex::databaseClosed() {
    databaseReplaced();
    closed_ = true;
}

// ---- following the database ----------------------------------------------------------------

void SpatialIndex::objectAdded(const Object& object) {
    if (built_) mark(object, true);
}

void SpatialIndex::objectChanged(const Object& object) {
    if (built_) mark(object, false);
}

void SpatialIndex::objectErased(const Object& object) {
    if (!built_) return;
    if (object.owner == modelSpace_ && entries_.count(object.handle)) {
        removeFromTree(object.handle);
        forgetReference(object.handle);
        entries_.erase(object.handle);
        dirty_.erase(object.handle);
        return;
    }
    mark(object, false);
}

void SpatialIndex::mark(const Object& object, bool added) {
    if (object.kind == Kind::BlockRecord) {
        // Its base point or its contents: every reference that draws it.
        changedBlocks_.insert(foldNameCase(static_cast<const BlockRecord&>(object).name));
        return;
    }
    if (!isEntityKind(object.kind)) return;
    const Object* owner = db_.get(object.owner);
    if (!owner) return;
    if (owner->kind == Kind::BlockRecord) {
        if (owner->handle == modelSpace_) {
            if (added && !entries_.count(object.handle))
                entries_[object.handle].order = nextOrder_++;
            if (entries_.count(object.handle)) dirty_.insert(object.handle);
        } else {
            changedBlocks_.insert(foldNameCase(static_cast<const BlockRecord*>(owner)->name));
        }
        return;
    }
    // An attribute, a vertex or an end of sequence: its owner changes with it.
    if (isEntityKind(owner->kind)) mark(*owner, false);
}

// ---- keeping the tree ----------------------------------------------------------------------

std::vector<Chain> SpatialIndex::outlineOf(const Entity& e) const {
    return entityOutline(db_, e, metrics_);
}

void SpatialIndex::keepAnchor(Handle h, const Entity& e, const Box& box) {
    if (e.kind != Kind::Insert) return;
    const auto& insert = static_cast<const Insert&>(e);
    const Vec3 at = ocsToWcs(insert.position, insert.normal);
    if (!finite(at)) return;
    if (!box.empty && at.x >= box.min.x && at.x <= box.max.x && at.y >= box.min.y &&
        at.y <= box.max.y)
        return;
    anchors_[h] = at;
    tree_->anchors.insert(TreeValue{TreeBox(TreePoint(at.x, at.y), TreePoint(at.x, at.y)), h});
}

void SpatialIndex::removeFromTree(Handle h) {
    if (auto a = anchors_.find(h); a != anchors_.end()) {
        const TreePoint at(a->second.x, a->second.y);
        tree_->anchors.remove(TreeValue{TreeBox(at, at), h});
        anchors_.erase(a);
    }
    auto it = entries_.find(h);
    if (it == entries_.end() || it->second.box.empty) return;
    tree_->rtree.remove(TreeValue{treeBox(it->second.box), h});
    it->second.box = Box{};
}

void SpatialIndex::forgetReference(Handle h) {
    auto old = referenced_.find(h);
    if (old == referenced_.end()) return;
    if (auto it = references_.find(old->second); it != references_.end()) {
        it->second.erase(h);
        if (it->second.empty()) references_.erase(it);
    }
    referenced_.erase(old);
}

void SpatialIndex::refresh(Handle h) {
    auto it = entries_.find(h);
    if (it == entries_.end()) return;
    removeFromTree(h);
    forgetReference(h);
    auto* e = db_.getAs<Entity>(h);
    if (!e || e->owner != modelSpace_) {
        entries_.erase(it);
        return;
    }
    if (e->kind == Kind::Insert) {
        std::string name = foldNameCase(static_cast<const Insert*>(e)->block);
        references_[name].insert(h);
        referenced_[h] = std::move(name);
    }
    Box box = entityFiniteBox(db_, *e, metrics_, it->second.exactOnly);
    it->second.box = box;
    if (!box.empty) tree_->rtree.insert(TreeValue{treeBox(box), h});
    keepAnchor(h, *e, box);
}

void SpatialIndex::build() {
    built_ = true;
    modelSpace_ = db_.modelSpace();
    entries_.clear();
    references_.clear();
    referenced_.clear();
    dirty_.clear();
    changedBlocks_.clear();
    anchors_.clear();
    tree_->anchors.clear();
    auto* space = db_.getAs<BlockRecord>(modelSpace_);
    std::vector<Handle> handles;
    if (space) handles.assign(space->entities.begin(), space->entities.end());
    // Boxes on all cores.
    std::vector<Box> boxes(handles.size());
    std::vector<char> exact(handles.size(), 0);
    std::vector<const Entity*> entities(handles.size());
    for (std::size_t i = 0; i < handles.size(); ++i) entities[i] = db_.getAs<Entity>(handles[i]);
    // Texts and block references lay out texts: the other threads with metrics of their own
    // in the same fonts (a text metrics is not shared between threads).
    std::vector<std::string> folders;
    if (metrics_) folders = metrics_->fontFolders();
    auto boxesOf = [&](std::size_t from, std::size_t to, bool own) {
        std::unique_ptr<TextMetrics> local;
        for (std::size_t i = from; i < to; ++i) {
            const Entity* e = entities[i];
            if (!e) continue;
            TextMetrics* m = metrics_;
            if (own && !outlinedWithoutText(e->kind)) {
                if (!local) local = std::make_unique<TextMetrics>(folders);
                m = local.get();
            }
            bool flag = false;
            boxes[i] = entityFiniteBox(db_, *e, m, flag);
            exact[i] = flag;
        }
    };
    // The calling thread's chunk uses the host's metrics; the others make their own.
    parallelChunks(handles.size(), kEntitiesPerThread,
                   [&](std::size_t from, std::size_t to, unsigned k) { boxesOf(from, to, k > 0); });

    std::vector<TreeValue> values;
    values.reserve(handles.size());
    entries_.reserve(handles.size());
    for (std::size_t i = 0; i < handles.size(); ++i) {
        const Entity* e = entities[i];
        if (!e) continue;
        Entry& entry = entries_[handles[i]];
        entry.order = nextOrder_++;
        if (e->kind == Kind::Insert) {
            std::string name = foldNameCase(static_cast<const Insert*>(e)->block);
            references_[name].insert(handles[i]);
            referenced_[handles[i]] = std::move(name);
        }
        entry.box = boxes[i];
        entry.exactOnly = exact[i] != 0;
        if (!entry.box.empty) values.emplace_back(treeBox(entry.box), handles[i]);
        keepAnchor(handles[i], *e, entry.box);
    }
    // The packing constructor: one pass, a better tree than inserting one by one.
    tree_->rtree = decltype(tree_->rtree)(values.begin(), values.end());
}

void SpatialIndex::markBlockReferences() {
    if (changedBlocks_.empty()) return;
    std::unordered_set<std::string> changed = std::move(changedBlocks_);
    changedBlocks_.clear();
    // A block that draws a changed block has changed too.
    bool grew = !references_.empty();
    while (grew) {
        grew = false;
        for (Handle h : db_.table(TableId::BlockRecord).records) {
            auto* block = db_.getAs<BlockRecord>(h);
            if (!block || h == modelSpace_) continue;
            std::string name = foldNameCase(block->name);
            if (changed.count(name)) continue;
            for (Handle member : block->entities) {
                auto* insert = db_.getAs<Insert>(member);
                if (insert && changed.count(foldNameCase(insert->block))) {
                    changed.insert(name);
                    grew = true;
                    break;
                }
            }
        }
    }
    for (const std::string& name : changed)
        if (auto it = references_.find(name); it != references_.end())
            dirty_.insert(it->second.begin(), it->second.end());
}

void SpatialIndex::update() {
    if (closed_) return;
    if (!built_) {
        build();
        return;
    }
    markBlockReferences();
    std::unordered_set<Handle> dirty = std::move(dirty_);
    dirty_.clear();
    for (Handle h : dirty) refresh(h);
}

// ---- questions -----------------------------------------------------------------------------

std::vector<Handle> SpatialIndex::inDrawingOrder(std::vector<Handle> handles) const {
    // Each entity's place looked up once, not at every comparison: a view of the whole drawing
    // sorts a million of them.
    std::vector<std::pair<std::uint64_t, Handle>> placed;
    placed.reserve(handles.size());
    for (Handle h : handles) placed.emplace_back(entries_.at(h).order, h);
    std::sort(placed.begin(), placed.end());
    for (std::size_t i = 0; i < placed.size(); ++i) handles[i] = placed[i].second;
    return handles;
}

std::vector<Handle> SpatialIndex::query(const Box& box) {
    update();
    return queryAsIs(box);
}

std::vector<Handle> SpatialIndex::queryAsIs(const Box& box) const {
    if (box.empty) return {};
    std::vector<Handle> out;
    tree_->rtree.query(
        bgi::intersects(treeBox(normalized(box))),
        boost::make_function_output_iterator([&](const TreeValue& v) { out.push_back(v.second); }));
    return inDrawingOrder(std::move(out));
}

std::vector<Handle> SpatialIndex::queryInside(const Box& box) {
    update();
    if (box.empty) return {};
    std::vector<Handle> out;
    tree_->rtree.query(
        bgi::covered_by(treeBox(normalized(box))),
        boost::make_function_output_iterator([&](const TreeValue& v) { out.push_back(v.second); }));
    return inDrawingOrder(std::move(out));
}

std::vector<Handle> SpatialIndex::anchoredIn(const Box& box) {
    update();
    if (box.empty) return {};
    const Box n = normalized(box);
    std::vector<Handle> out;
    tree_->anchors.query(
        bgi::covered_by(treeBox(n)),
        boost::make_function_output_iterator([&](const TreeValue& v) { out.push_back(v.second); }));
    return inDrawingOrder(std::move(out));
}

std::vector<SpatialIndex::Hit> SpatialIndex::within(const Vec3& p, double radius,
                                                    const Accept& accept) {
    std::vector<Hit> hits;
    if (closed_) return hits;
    if (!finite(p) || !(radius >= 0) || !std::isfinite(radius)) return hits;
    Box around;
    around.add({p.x - radius, p.y - radius, 0});
    around.add({p.x + radius, p.y + radius, 0});
    for (Handle h : query(around)) {
        auto* e = db_.getAs<Entity>(h);
        if (!e || (accept && !accept(*e))) continue;
        double d = distanceToEntityOutline(db_, *e, p, metrics_);
        if (d <= radius) hits.push_back({h, d});
    }
    // Nearest first; equally near: the later one first, as a pick takes it.
    std::stable_sort(hits.begin(), hits.end(), [&](const Hit& a, const Hit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return entries_.at(a.handle).order > entries_.at(b.handle).order;
    });
    return hits;
}

SpatialIndex::Hit SpatialIndex::nearest(const Vec3& p, double radius, const Accept& accept) {
    auto hits = within(p, radius, accept);
    return hits.empty() ? Hit{} : hits.front();
}

std::vector<Handle> SpatialIndex::select(const Box& window, bool crossing) {
    std::vector<Handle> out;
    if (window.empty || closed_) return out;
    Box w = normalized(window);
    for (Handle h : query(w)) {
        const Entry& entry = entries_.at(h);
        if (!entry.exactOnly && boxInside(entry.box, w)) {
            out.push_back(h);  // wholly inside: no need to look closer
            continue;
        }
        if (!crossing && !entry.exactOnly) continue;  // reaches out of the window
        auto* e = db_.getAs<Entity>(h);
        if (!e) continue;
        auto outline = outlineOf(*e);
        if (crossing ? outlineCrosses(outline, w) : outlineInside(outline, w)) out.push_back(h);
    }
    return out;
}

std::optional<Box> SpatialIndex::bounds(Handle h) {
    update();
    return boundsAsIs(h);
}

std::optional<Box> SpatialIndex::boundsAsIs(Handle h) const {
    auto it = entries_.find(h);
    if (it == entries_.end() || it->second.box.empty) return std::nullopt;
    return it->second.box;
}

Box SpatialIndex::extents() {
    update();
    Box all;
    if (tree_->rtree.empty()) return all;
    // The root's box: the tree keeps its nodes' boxes tight through removals too.
    TreeBox b = tree_->rtree.bounds();
    all.add({bg::get<bg::min_corner, 0>(b), bg::get<bg::min_corner, 1>(b), 0});
    all.add({bg::get<bg::max_corner, 0>(b), bg::get<bg::max_corner, 1>(b), 0});
    return all;
}

std::size_t SpatialIndex::size() {
    update();
    return tree_->rtree.size();
}

}  // namespace wendu::host
