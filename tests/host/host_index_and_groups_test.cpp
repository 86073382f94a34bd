// The headless host over its spatial index and its group sets: picks and selections follow
// edits made through the host, group members are taken once whatever changed the group's list,
// and a drawing that goes or is replaced under the host leaves nothing dangling.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "host/index/spatial_index.h"
#include "host/session/headless_host.h"

namespace wendu::host {
namespace {

Handle addLine(Database& db, Vec3 a, Vec3 b) {
    auto l = std::make_unique<Line>();
    l->start = a, l->end = b;
    return db.appendToModelSpace(std::move(l));
}

TEST(HostIndex, PicksAndSelectionsFollowEditsMadeThroughTheHost) {
    Database db = Database::makeNew();
    Handle line = addLine(db, {0, 0, 0}, {10, 0, 0});
    ScriptSource source("picks", "5,0\n5,20\nwindow -1,19 11,21\n\n");
    std::ostringstream out;
    HeadlessHost host(db, source, out, HostOptions{});
    setHost(&host);
    EXPECT_EQ(host.pickEntity("\nSelect object").entity, line);
    // Moved through the host while open for writing: the old place is empty, the new found.
    {
        auto* l = static_cast<Line*>(host.openObject(line, OpenMode::Write));
        ASSERT_NE(l, nullptr);
        l->start.y = l->end.y = 20;
        host.closeObject(line);
    }
    EXPECT_EQ(host.pickEntity("\nSelect object").entity, line);
    SelectionSet set = 0;
    ASSERT_EQ(host.select({}, set), kNormal);
    EXPECT_EQ(host.selectionItem(set, 0), line);
    EXPECT_TRUE(host.spatialIndex()
                    .query([] {
                        Box b;
                        b.add({-1, -1, 0});
                        b.add({11, 1, 0});
                        return b;
                    }())
                    .empty());
    setHost(nullptr);
}

TEST(HostGroups, MembersAreTakenOnceWhateverChangedTheList) {
    Database db = Database::makeNew();
    Handle a = addLine(db, {0, 0, 0}, {1, 0, 0}), b = addLine(db, {0, 1, 0}, {1, 1, 0});
    ScriptSource source("none", "");
    std::ostringstream out;
    HeadlessHost host(db, source, out, HostOptions{});
    Handle group = host.addGroup("*", "", true);
    EXPECT_TRUE(host.addToGroup(group, a));
    EXPECT_TRUE(host.addToGroup(group, a));
    EXPECT_TRUE(host.addToGroup(group, b));
    EXPECT_EQ(db.getAs<Group>(group)->entities, (std::vector<Handle>{a, b}));
    // Erased members leave the group and may not come back as ghosts.
    host.erase(a);
    EXPECT_EQ(db.getAs<Group>(group)->entities, (std::vector<Handle>{b}));
    EXPECT_FALSE(host.addToGroup(group, a));
    // The list changed behind the host's back: the set is made again from it.
    db.getAs<Group>(group)->entities.clear();
    EXPECT_TRUE(host.addToGroup(group, b));
    EXPECT_EQ(db.getAs<Group>(group)->entities, (std::vector<Handle>{b}));
}

TEST(HostIndex, ADrawingReplacedOrGoneUnderTheIndexLeavesNothingDangling) {
    auto db = std::make_unique<Database>(Database::makeNew());
    Handle first = addLine(*db, {0, 0, 0}, {10, 0, 0});
    auto index = std::make_unique<SpatialIndex>(*db);
    EXPECT_EQ(index->nearest({5, 0, 0}, 0.5).handle, first);
    // New contents moved in: indexed anew.
    Database other = Database::makeNew();
    Handle second = addLine(other, {0, 50, 0}, {10, 50, 0});
    *db = std::move(other);
    EXPECT_EQ(index->nearest({5, 50, 0}, 0.5).handle, second);
    EXPECT_EQ(index->nearest({5, 0, 0}, 0.5).handle, 0u)
        << "the old line went with the old contents";
    // The drawing goes first: the index finds nothing and goes quietly after it.
    db.reset();
    EXPECT_EQ(index->nearest({5, 50, 0}, 0.5).handle, 0u);
    index.reset();
}

}  // namespace
}  // namespace wendu::host
