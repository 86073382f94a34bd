// The spatial index of a drawing's model space: every entity's bounding box (of its outline,
// host/geometry/entity_outline.h) in an R-tree, so that picks, window and crossing selections,
// hover, object snaps and the renderer's view culling look only at the entities near what they
// ask about instead of the whole drawing.
//
// The index follows the database by itself: it listens to additions, erasures and the changes
// announced with Database::touch, marks what they concern and brings the tree up to date at
// the next question. A change inside a block definition marks the references that draw it
// (through nested blocks too). The tree is built when it is first asked, from all of model
// space at once (packed), so loading a drawing pays nothing for it.
//
// Answers come in drawing order (the order of model space), whatever the tree's order.
// Not thread-safe: one thread asks (or calls update() before others read the answers).
// Contents moved into the database are indexed anew; once the database is gone the index
// finds nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/database/database.h"
#include "host/geometry/entity_outline.h"
#include "host/index/handle_runs.h"
#include "host/index/index_entries.h"

namespace wendu::host {

class TextMetrics;

class SpatialIndex : private DatabaseListener {
  public:
    // Texts are measured with `metrics` (the outline's own fonts when none is given); both
    // the database and the metrics must outlive the index.
    explicit SpatialIndex(Database& db, TextMetrics* metrics = nullptr);
    ~SpatialIndex() override;
    SpatialIndex(const SpatialIndex&) = delete;
    SpatialIndex& operator=(const SpatialIndex&) = delete;

    // Entities whose bounding boxes meet `box` (XY plane), in drawing order. The cheap first
    // step of every question; the answers below then look at the exact outlines.
    std::vector<Handle> query(const Box& box);
    // The same from the tree as it stands, without bringing it up to date: for several
    // threads asking at once after update().
    std::vector<Handle> queryAsIs(const Box& box) const;
    // Entities whose bounding boxes lie wholly inside `box`, in drawing order.
    std::vector<Handle> queryInside(const Box& box);

    struct Hit {
        Handle handle = 0;
        double distance = std::numeric_limits<double>::infinity();  // to the outline, XY
    };
    using Accept = std::function<bool(const Entity&)>;
    // The entity whose outline comes nearest `p`, within `radius`; among equally near ones
    // the last in drawing order. `accept` leaves entities out (frozen layers, filters).
    Hit nearest(const Vec3& p, double radius, const Accept& accept = {});
    // Every entity within `radius` of `p`, nearest first (equally near: later first): for
    // hover lists and object snaps, which then look at the geometry of the few found.
    std::vector<Hit> within(const Vec3& p, double radius, const Accept& accept = {});
    // A window selection (outline wholly inside) or a crossing one (inside or across), by the
    // exact outlines, in drawing order.
    std::vector<Handle> select(const Box& window, bool crossing);

    // Block references whose insertion point lies in `box` (XY) but outside the box of their
    // outline (a block drawn away from its base point, or drawing nothing), in drawing order:
    // object snaps to an insertion point find them there, where query() does not.
    std::vector<Handle> anchoredIn(const Box& box);

    // The indexed box of an entity of model space; none for entities that have no outline.
    std::optional<Box> bounds(Handle h);
    // The box of every indexed entity (what "zoom to extents" shows); empty when there is none.
    Box extents();
    // The same from the tree as it stands (see queryAsIs).
    std::optional<Box> boundsAsIs(Handle h) const;
    // Entities in the tree.
    std::size_t size();
    // Brings the tree up to date now; every question does it first.
    void update();

  private:
    void objectAdded(const Object& object) override;
    void objectChanged(const Object& object) override;
    void objectErased(const Object& object) override;
    void databaseReplaced() override;
    void databaseClosed() override;
    // What an event concerns: a model-space entity marked or appended, or a block definition
    // changed.
    void mark(const Object& object, bool added);
    void markEntry(Handle h, IndexEntry& entry);
    void forgetAll();
    void build();
    // Measures the appended entities and puts them in the tree.
    void takeAppended();
    // Entries for entities that have none, their boxes in the tree; `wholeSpace`: all of
    // model space, as it lists them.
    void addEntries(std::vector<Handle> handles, bool wholeSpace);
    void refresh(Handle h);
    void removeFromTree(Handle h);
    // A block reference's insertion point kept when its box does not hold it.
    void keepAnchor(Handle h, const Entity& e, const Box& box);
    void rememberReference(Handle h, const Entity& e);
    void forgetReference(Handle h);
    void markBlockReferences();
    std::vector<Chain> outlineOf(const Entity& e) const;
    std::vector<Handle> inDrawingOrder(std::vector<Handle> handles) const;
    std::uint64_t orderOf(Handle h) const { return entries_.find(h)->order; }

    struct Tree;  // the R-tree of boxes and handles

    Database& db_;
    TextMetrics* metrics_;
    std::unique_ptr<Tree> tree_;
    bool built_ = false;
    bool closed_ = false;  // the database is gone: nothing is found any more
    Handle modelSpace_ = 0;
    std::uint64_t nextOrder_ = 0;
    IndexEntries entries_;
    // Entities in the tree changed since the last question (their entries marked dirty).
    std::vector<Handle> marked_;
    // Entities appended to model space since the last question, without entries yet.
    HandleRuns appended_;
    // One of the appended ones was erased: it may come again later in the runs.
    bool appendedErased_ = false;
    std::unordered_set<std::string> changedBlocks_;  // folded names
    // Block references of model space by the folded name of the block they draw.
    std::unordered_map<std::string, std::unordered_set<Handle>> references_;
    std::unordered_map<Handle, std::string> referenced_;
    // Insertion points outside their references' boxes (also in the tree's point tree).
    std::unordered_map<Handle, Vec3> anchors_;
};

}  // namespace wendu::host
