// Where the headless host puts a new entity: in the drawing's model space and on its current
// layer as they are at that moment, however the block table, the header or the whole drawing
// changed since the entity before.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "host/session/headless_host.h"

namespace wendu::host {
namespace {

Tags layerValue(const std::string& name) {
    Tag tag;
    tag.code = 8;
    tag.value = name;
    return {tag};
}

TEST(HostAppend, NewEntitiesGoToTheModelSpaceAndLayerOfNow) {
    struct Case {
        const char* name;
        std::function<void(Database&)> change;
        std::string layer;  // of the second entity
        bool newModelSpace = false;
    };
    const Case cases[] = {
        {"nothing changed", [](Database&) {}, "0"},
        {"current layer set", [](Database& db) { db.setHeaderVar("$CLAYER", layerValue("Ticks")); },
         "Ticks"},
        {"header reordered",
         [](Database& db) {
             db.setHeaderVar("$CLAYER", layerValue("Moved"));
             std::reverse(db.header.begin(), db.header.end());
         },
         "Moved"},
        {"current layer variable gone",
         [](Database& db) {
             std::erase_if(db.header, [](const HeaderVar& v) { return v.name == "$CLAYER"; });
         },
         "0"},
        {"drawing replaced, its model space another record",
         [](Database& db) {
             Database other = Database::makeNew();
             other.setHeaderVar("$CLAYER", layerValue("Other"));
             other.getAs<BlockRecord>(other.modelSpace())->name = "Old";
             other.addBlock("*Model_Space");
             db = std::move(other);
         },
         "Other", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Database db = Database::makeNew();
        db.setHeaderVar("$CLAYER", layerValue("0"));
        ScriptSource source("none", "");
        std::ostringstream out;
        HeadlessHost host(db, source, out, HostOptions{});
        const Handle firstSpace = host.modelSpace();
        ASSERT_NE(host.appendEntity(firstSpace, std::make_unique<Line>()), 0u);
        c.change(db);
        const Handle space = host.modelSpace();
        EXPECT_EQ(space, db.modelSpace());
        EXPECT_EQ(space != firstSpace, c.newModelSpace);
        const Handle second = host.appendEntity(space, std::make_unique<Line>());
        const auto* line = db.getAs<Line>(second);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->layer, c.layer);
        EXPECT_EQ(line->owner, db.modelSpace());
        EXPECT_FALSE(line->paperSpace);
    }
}

}  // namespace
}  // namespace wendu::host
