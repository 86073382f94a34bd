#include "host/index/spatial_index.h"

#include <algorithm>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/iterator/function_output_iterator.hpp>
#include <boost/iterator/transform_iterator.hpp>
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
// and at most this many at once (their boxes held until they go into the tree).
constexpr std::size_t kEntitiesPerBatch = 1 << 18;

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

// An entity's value in the tree, from its entry. A type of its own, not a lambda: the tree's
// packing sorts iterators that hold it.
struct TreeValueOf {
    const IndexEntries* entries;
    TreeValue operator()(Handle h) const { return {treeBox(entries->find(h)->box()), h}; }
};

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

void SpatialIndex::forgetAll() {
    tree_->rtree.clear();
    tree_->anchors.clear();
    anchors_.clear();
    entries_.clear();
    marked_ = {};
    appended_.clear();
    appendedErased_ = false;
    changedBlocks_.clear();
    references_.clear();
    referenced_.clear();
}

void SpatialIndex::databaseReplaced() {
    built_ = false;  // built again from the new contents at the next question
    forgetAll();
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
    if (object.owner == modelSpace_) {
        if (entries_.find(object.handle)) {
            removeFromTree(object.handle);
            forgetReference(object.handle);
            entries_.erase(object.handle);
            return;
        }
        // Perhaps one appended since the last question: the runs still hold it, and it may
        // be appended again (put back) after others.
        if (!appended_.empty()) appendedErased_ = true;
    }
    mark(object, false);
}

void SpatialIndex::markEntry(Handle h, IndexEntry& entry) {
    if (entry.dirty) return;
    entry.dirty = 1;
    marked_.push_back(h);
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
            if (IndexEntry* entry = entries_.find(object.handle))
                markEntry(object.handle, *entry);
            else if (added)
                appended_.push(object.handle);  // measured when next asked, changed or not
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
    IndexEntry* entry = entries_.find(h);
    if (!entry || !entry->boxed) return;
    tree_->rtree.remove(TreeValue{treeBox(entry->box()), h});
    entry->boxed = 0;
}

void SpatialIndex::rememberReference(Handle h, const Entity& e) {
    if (e.kind != Kind::Insert) return;
    std::string name = foldNameCase(static_cast<const Insert&>(e).block);
    references_[name].insert(h);
    referenced_[h] = std::move(name);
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
    IndexEntry* entry = entries_.find(h);
    if (!entry) return;
    entry->dirty = 0;
    removeFromTree(h);
    forgetReference(h);
    auto* e = db_.getAs<Entity>(h);
    if (!e || e->owner != modelSpace_) {
        entries_.erase(h);
        return;
    }
    rememberReference(h, *e);
    bool exactOnly = false;
    const Box box = entityFiniteBox(db_, *e, metrics_, exactOnly);
    entry->exactOnly = exactOnly ? 1 : 0;
    entry->setBox(box);
    if (!box.empty) tree_->rtree.insert(TreeValue{treeBox(box), h});
    keepAnchor(h, *e, box);
}

void SpatialIndex::build() {
    forgetAll();
    built_ = true;
    modelSpace_ = db_.modelSpace();
    auto* space = db_.getAs<BlockRecord>(modelSpace_);
    if (space) addEntries({space->entities.begin(), space->entities.end()}, true);
}

void SpatialIndex::takeAppended() {
    if (appended_.empty()) return;
    std::vector<Handle> handles;
    handles.reserve(appended_.size());
    appended_.forEach([&](Handle h) { handles.push_back(h); });
    appended_.clear();
    if (appendedErased_) {
        // Appended, erased and appended again: its place is where it came last.
        std::vector<std::pair<Handle, std::size_t>> seen;
        seen.reserve(handles.size());
        for (std::size_t i = 0; i < handles.size(); ++i) seen.emplace_back(handles[i], i);
        std::sort(seen.begin(), seen.end());
        std::vector<char> keep(handles.size(), 1);
        for (std::size_t i = 0; i + 1 < seen.size(); ++i)
            if (seen[i].first == seen[i + 1].first) keep[seen[i].second] = 0;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < handles.size(); ++i)
            if (keep[i]) handles[kept++] = handles[i];
        handles.resize(kept);
        appendedErased_ = false;
    }
    addEntries(std::move(handles), false);
}

void SpatialIndex::addEntries(std::vector<Handle> handles, bool wholeSpace) {
    if (handles.empty()) return;
    entries_.reserveFor(handles);
    // Many at once (the first question, or what a command appended in thousands): one packed
    // tree of all, built in one pass, smaller and better than inserting them one by one.
    const bool repack = 2 * handles.size() >= tree_->rtree.size();
    // What goes into the packed tree: its handles only, their boxes read from the entries as
    // the tree takes them (a fifth of the bytes of boxes and handles held beside the tree).
    std::vector<Handle> packed;
    if (repack) {
        packed.reserve(tree_->rtree.size() + handles.size());
        for (const TreeValue& v : tree_->rtree) packed.push_back(v.second);
        tree_->rtree.clear();
    }
    // Texts and block references lay out texts: the other threads with metrics of their own
    // in the same fonts (a text metrics is not shared between threads).
    std::vector<std::string> folders;
    if (metrics_) folders = metrics_->fontFolders();
    // Boxes on all cores, a batch at a time so that what they are measured into stays small.
    std::vector<const Entity*> entities;
    std::vector<Box> boxes;
    std::vector<char> exact;
    for (std::size_t first = 0; first < handles.size(); first += kEntitiesPerBatch) {
        const std::size_t n = std::min(kEntitiesPerBatch, handles.size() - first);
        const Handle* batch = handles.data() + first;
        entities.assign(n, nullptr);
        boxes.assign(n, Box{});
        exact.assign(n, 0);
        for (std::size_t i = 0; i < n; ++i) {
            auto* e = db_.getAs<Entity>(batch[i]);
            // Appended ones may have gone since, or moved into a block.
            if (e && (wholeSpace || e->owner == modelSpace_)) entities[i] = e;
        }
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
        parallelChunks(n, kEntitiesPerThread, [&](std::size_t from, std::size_t to, unsigned k) {
            boxesOf(from, to, k > 0);
        });
        for (std::size_t i = 0; i < n; ++i) {
            const Entity* e = entities[i];
            if (!e) continue;
            const Handle h = batch[i];
            if (IndexEntry* old = entries_.find(h)) {
                markEntry(h, *old);  // told twice that it came: it keeps its first place
                continue;
            }
            IndexEntry& entry = entries_.add(h);
            entry.order = nextOrder_++;
            entry.setBox(boxes[i]);
            entry.exactOnly = exact[i] ? 1 : 0;
            rememberReference(h, *e);
            if (!boxes[i].empty) {
                if (repack)
                    packed.push_back(h);
                else
                    tree_->rtree.insert(TreeValue{treeBox(boxes[i]), h});
            }
            keepAnchor(h, *e, boxes[i]);
        }
    }
    if (!repack) return;
    // The packing constructor: one pass, a better tree than inserting one by one. What the
    // boxes were measured into goes first.
    handles = {};
    entities = {};
    boxes = {};
    exact = {};
    const TreeValueOf valueOf{&entries_};
    tree_->rtree = decltype(tree_->rtree)(boost::make_transform_iterator(packed.begin(), valueOf),
                                          boost::make_transform_iterator(packed.end(), valueOf));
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
            for (Handle h : it->second)
                if (IndexEntry* entry = entries_.find(h)) markEntry(h, *entry);
}

void SpatialIndex::update() {
    if (closed_) return;
    if (!built_) {
        build();
        return;
    }
    markBlockReferences();
    takeAppended();
    std::vector<Handle> marked = std::move(marked_);
    marked_.clear();
    for (Handle h : marked)
        if (IndexEntry* entry = entries_.find(h); entry && entry->dirty) refresh(h);
}

// ---- questions -----------------------------------------------------------------------------

std::vector<Handle> SpatialIndex::inDrawingOrder(std::vector<Handle> handles) const {
    // Each entity's place looked up once, not at every comparison: a view of the whole drawing
    // sorts a million of them.
    std::vector<std::pair<std::uint64_t, Handle>> placed;
    placed.reserve(handles.size());
    for (Handle h : handles) placed.emplace_back(orderOf(h), h);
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
        return orderOf(a.handle) > orderOf(b.handle);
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
        const IndexEntry& entry = *entries_.find(h);
        if (!entry.exactOnly && boxInside(entry.box(), w)) {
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
    const IndexEntry* entry = entries_.find(h);
    if (!entry || !entry->boxed) return std::nullopt;
    return entry->box();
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
