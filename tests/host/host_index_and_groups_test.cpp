// The headless host over its spatial index and its group sets: picks and selections follow
// edits made through the host, group members are taken once whatever changed the group's list,
// and a drawing that goes or is replaced under the host leaves nothing dangling.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <vector>

#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_writer.h"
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

// Whatever order members come in, come again or go, the group's list is the one a search
// of it before each addition would make: every member once, in the order first added.
TEST(HostGroups, MembershipAnswersAsASearchOfTheList) {
    struct Op {
        bool erase;
        int from, to;  // lines [from, to) of the drawing, added (or erased) in that order
    };
    auto add = [](int from, int to) { return Op{false, from, to}; };
    auto erase = [](int at) { return Op{true, at, at + 1}; };
    struct Case {
        const char* what;
        std::vector<Op> ops;
    } cases[] = {
        {"thousands of consecutive members, then one out of order and repeats",
         {add(1, 3001), add(0, 1), add(1500, 1501), add(0, 1), add(3001, 3003)}},
        {"the same member again and again", {add(5, 6), add(5, 6), add(6, 7), add(5, 7)}},
        {"members erased from a run and re-added",
         {add(0, 100), erase(50), add(50, 51), add(49, 52), erase(0), erase(99), add(0, 101),
          add(100, 102)}},
        {"members in reverse order, one erased, then a run past them",
         {add(20, 21), add(10, 11), add(15, 16), erase(10), add(10, 30)}},
        {"an entity that is no member erased", {add(0, 10), erase(20), add(19, 22)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Database db = Database::makeNew();
        std::vector<Handle> lines;
        for (int i = 0; i < 3100; ++i) lines.push_back(addLine(db, {0, double(i), 0}, {1, 0, 0}));
        ScriptSource source("none", "");
        std::ostringstream out;
        HeadlessHost host(db, source, out, HostOptions{});
        Handle group = host.addGroup("*", "", true);
        std::vector<Handle> expected;
        std::vector<bool> gone(lines.size());
        for (const Op& op : c.ops)
            for (int i = op.from; i < op.to; ++i) {
                const Handle h = lines[std::size_t(i)];
                if (op.erase) {
                    host.erase(h);
                    gone[std::size_t(i)] = true;
                    std::erase(expected, h);
                    continue;
                }
                EXPECT_EQ(host.addToGroup(group, h), !gone[std::size_t(i)]) << i;
                if (!gone[std::size_t(i)] &&
                    std::find(expected.begin(), expected.end(), h) == expected.end())
                    expected.push_back(h);
            }
        EXPECT_EQ(db.getAs<Group>(group)->entities, expected);
    }
}

// A group as a file brings it: members that do not name the group among their reactors, one
// listed twice, and an entity naming the group that is not in its list.
TEST(HostGroups, AGroupReadFromAFileKeepsItsMembersOnce) {
    Database written = Database::makeNew();
    Handle a = addLine(written, {0, 0, 0}, {1, 0, 0}), b = addLine(written, {0, 1, 0}, {1, 1, 0}),
           stray = addLine(written, {0, 2, 0}, {1, 2, 0});
    Handle group = written.addGroup("G", {a, b});
    written.getAs<Group>(group)->entities = {b, a, b};
    written.get(a)->reactors.clear();
    written.get(b)->reactors.clear();
    written.get(stray)->reactors.push_back(group);
    Database db;
    ASSERT_TRUE(readDxf(writeDxf(written), db).ok);
    ASSERT_EQ(db.getAs<Group>(group)->entities, (std::vector<Handle>{b, a, b}));
    ASSERT_TRUE(db.get(a)->reactors.empty());

    ScriptSource source("none", "");
    std::ostringstream out;
    HeadlessHost host(db, source, out, HostOptions{});
    EXPECT_TRUE(host.addToGroup(group, a));
    EXPECT_TRUE(host.addToGroup(group, b));
    EXPECT_EQ(db.getAs<Group>(group)->entities, (std::vector<Handle>{b, a, b}));
    EXPECT_TRUE(host.addToGroup(group, stray));
    EXPECT_TRUE(host.addToGroup(group, stray));
    EXPECT_EQ(db.getAs<Group>(group)->entities, (std::vector<Handle>{b, a, b, stray}));
    // The stray reactor is the member's one now; erased, it leaves the list.
    host.erase(stray);
    EXPECT_EQ(db.getAs<Group>(group)->entities, (std::vector<Handle>{b, a, b}));
    EXPECT_TRUE(host.addToGroup(group, a));
    EXPECT_EQ(db.getAs<Group>(group)->entities, (std::vector<Handle>{b, a, b}));
}

// Undo puts back a list of the same length with other members: the host knows them anew.
TEST(HostGroups, MembersUndoneAreKnownAsTheListHasThem) {
    Database db = Database::makeNew();
    Handle a = addLine(db, {0, 0, 0}, {1, 0, 0}), b = addLine(db, {0, 1, 0}, {1, 1, 0}),
           c = addLine(db, {0, 2, 0}, {1, 2, 0});
    ScriptSource source("none", "");
    std::ostringstream out;
    HeadlessHost host(db, source, out, HostOptions{});
    host.journal().beginStep("group");
    Handle group = host.addGroup("*", "", true);
    host.addToGroup(group, a);
    host.addToGroup(group, b);
    host.journal().endStep();
    host.journal().beginStep("swap");
    host.erase(b);
    host.addToGroup(group, c);
    host.journal().endStep();
    ASSERT_EQ(db.getAs<Group>(group)->entities, (std::vector<Handle>{a, c}));
    ASSERT_TRUE(host.runCommand("U"));
    ASSERT_EQ(db.getAs<Group>(group)->entities, (std::vector<Handle>{a, b}));
    EXPECT_TRUE(host.addToGroup(group, b));
    EXPECT_TRUE(host.addToGroup(group, c));
    EXPECT_EQ(db.getAs<Group>(group)->entities, (std::vector<Handle>{a, b, c}));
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
