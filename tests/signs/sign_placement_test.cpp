// The road-sign record and the three sign placements, run against the headless host with
// scripted picks and read back from the saved drawing.
#include "signs/sign_placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "drawing/block_library.h"
#include "signs/road_sign.h"
#include "tests/signs/signs_fixture.h"

namespace wendu::signs_test {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kEps = 1e-9;

class RoadSignRecord : public SignsFixture {
  protected:
    // The sign's block in the drawing and a reference to it at scale 1.
    ObjectId insertSign(const std::string& code, const Point3& at, double rotation) {
        const std::string path = signPath(code);
        const std::string folder = path.substr(0, path.find_last_of('/') + 1);
        EXPECT_EQ(ImportBlockFromFile(code, folder), kDbOk) << out.str();
        return InsertBlockReference(code, at, {1, 1, 1}, rotation);
    }
    static void addLayer(const std::string& name, int flags) {
        auto layer = std::make_unique<Layer>();
        layer->name = name;
        layer->flags = flags;
        currentHost().addRecord("LAYER", std::move(layer));
    }
};

TEST_F(RoadSignRecord, DescriptionAnchorLiesBesideTheMiddleOfTheReference) {
    // The sign is 4 wide and 2 high; turned a quarter, its extents are 2 wide and 4 high.
    struct Case {
        double rotation;
        Point3 anchor;
        double anchorRotation;
    } cases[] = {
        {0, {11, 17, 0}, -kPi / 2},
        {kPi / 2, {11.5, 22, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        start("");
        const ObjectId sign = insertSign("A-1", {10, 20, 0}, c.rotation);
        ASSERT_NE(sign, 0u);
        const auto anchor = W_RoadSign::descriptionAnchor(sign);
        ASSERT_TRUE(anchor);
        EXPECT_NEAR(anchor->point.x, c.anchor.x, kEps);
        EXPECT_NEAR(anchor->point.y, c.anchor.y, kEps);
        EXPECT_NEAR(anchor->rotation, c.anchorRotation, kEps);
    }
    // Something that is no block reference has no anchor.
    const ObjectId line = CreateLine({0, 0, 0}, {1, 1, 0});
    EXPECT_FALSE(W_RoadSign::descriptionAnchor(line));
    EXPECT_FALSE(W_RoadSign::descriptionAnchor(0));
}

TEST_F(RoadSignRecord, LeaderFromPointIsRecordedOnlyWhenDrawn) {
    struct Case {
        const char* script;
        bool arrow;
        std::vector<Point2> vertices;  // empty: no leader
    } cases[] = {
        {"3,4\n5,6\n\n", false, {{1, 1}, {3, 4}, {5, 6}}},
        {"3,4\n\n", true, {{1, 1}, {3, 4}}},
        {"\n", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        start(c.script);
        W_RoadSign record;
        const ObjectId leader = record.leaderFromPoint({1, 1, 0}, c.arrow);
        if (c.vertices.empty()) {
            EXPECT_EQ(leader, 0u);
            EXPECT_TRUE(record.createdIds().empty());
            EXPECT_TRUE(saved().all<Leader>().empty());
            continue;
        }
        ASSERT_NE(leader, 0u);
        EXPECT_EQ(record.createdIds(), std::vector<ObjectId>{leader});
        const Saved s = saved();
        const auto leaders = s.all<Leader>();
        ASSERT_EQ(leaders.size(), 1u);
        EXPECT_EQ(leaders[0]->arrowHead, c.arrow);
        ASSERT_EQ(leaders[0]->vertices.size(), c.vertices.size());
        for (std::size_t i = 0; i < c.vertices.size(); ++i) {
            EXPECT_DOUBLE_EQ(leaders[0]->vertices[i].x, c.vertices[i].x);
            EXPECT_DOUBLE_EQ(leaders[0]->vertices[i].y, c.vertices[i].y);
        }
        EXPECT_NE(out.str().find("Pick next point of description line"), std::string::npos);
    }
}

TEST_F(RoadSignRecord, StateLayerMovesEveryRecordedEntityWithItsAttributes) {
    struct Case {
        const char* name;
        int layerFlags;  // -1: the drawing has no such layer
        const char* state;
        bool moved;
    } cases[] = {
        {"usable layer", 0, "Deleted", true},
        {"state text in other case", 0, "deleted", true},
        {"locked layer", Layer::kLocked, "Deleted", false},
        {"frozen layer", Layer::kFrozen, "Deleted", false},
        {"missing layer", -1, "Deleted", false},
        {"unknown state", 0, "Gone", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start("4,4\n\n");
        if (c.layerFlags >= 0) addLayer("Usuniete", c.layerFlags);
        DrawingSettings settings = DefaultDrawingSettings();
        settings.deletedLayer = "Usuniete";
        W_RoadSign record;
        record.setSettings(settings);
        record.setStateText(c.state);
        const ObjectId sign = insertSign("B-33", {0, 0, 0}, 0);
        record.addId(sign);
        record.leaderFromPoint({1, 1, 0}, false);
        record.addId(CreatePolyline({{0, 0}, {1, 1}}));
        record.addId(0);  // ignored
        ASSERT_EQ(record.createdIds().size(), 3u);

        EXPECT_EQ(record.applyStateLayer(), c.moved);
        const Saved s = saved();
        const std::string expected = c.moved ? "Usuniete" : "0";
        for (const Entity* e : s.model()) EXPECT_EQ(e->layer, expected) << e->type;
        const auto signs = s.inserts("B-33");
        ASSERT_EQ(signs.size(), 1u);
        ASSERT_EQ(signs[0]->attribs.size(), 1u);
        EXPECT_EQ(s.entity(signs[0]->attribs[0])->layer, expected);
    }
}

TEST_F(RoadSignRecord, GroupJoinsTheGivenGroupOrMakesOne) {
    struct Case {
        const char* name;
        bool grouping;
        bool existing;
    } cases[] = {
        {"new group", true, false},
        {"existing group", true, true},
        {"grouping off", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start("");
        const ObjectId old = CreateLine({0, 0, 0}, {1, 0, 0});
        ObjectId existing = 0;
        if (c.existing) {
            Opened<Group> g = CreateGroup("*");
            ASSERT_TRUE(g);
            existing = g.id();
            g.close();
            currentHost().addToGroup(existing, old);
        }
        DrawingSettings settings = DefaultDrawingSettings();
        settings.groupElements = c.grouping;
        W_RoadSign record;
        record.setSettings(settings);
        const ObjectId a = CreateLine({0, 1, 0}, {1, 1, 0});
        const ObjectId b = CreateLine({0, 2, 0}, {1, 2, 0});
        record.addId(a);
        record.addId(b);
        const ObjectId group = record.group(existing);
        const Saved s = saved();
        if (!c.grouping) {
            EXPECT_EQ(group, 0u);
            ASSERT_EQ(s.groups().size(), 1u);
            EXPECT_EQ(s.groups()[0]->entities, std::vector<Handle>{old});
            continue;
        }
        ASSERT_NE(group, 0u);
        ASSERT_EQ(s.groups().size(), 1u);
        const Group* g = s.groups()[0];
        EXPECT_TRUE(g->selectable);
        EXPECT_EQ(g->entities,
                  c.existing ? (std::vector<Handle>{old, a, b}) : (std::vector<Handle>{a, b}));
    }
    // Nothing recorded: no group is made.
    start("");
    EXPECT_EQ(W_RoadSign().group(), 0u);
    EXPECT_TRUE(saved().groups().empty());
}

// ---- the placements ---------------------------------------------------------------------------

bool sameAngle(double degrees, double radians) {
    const double a = degrees * kPi / 180;
    return std::abs(std::cos(a) - std::cos(radians)) < 1e-9 &&
           std::abs(std::sin(a) - std::sin(radians)) < 1e-9;
}

class Placement : public SignsFixture {
  protected:
    // A new drawing whose settings put signs at scale 1, fed by the script.
    void begin(const std::string& script, bool grouping = true) {
        start(script);
        unitScaleSettings(grouping);
    }
    SignPlacement placement(const std::vector<std::string>& codes,
                            const std::string& state = "Designed") {
        SignPlacement p;
        p.setSettings(ReadDrawingSettings());
        p.setStateText(state);
        p.sizeText = "Large";
        p.irradiationText = "II Generation";
        for (const std::string& code : codes) p.signFiles.push_back(signPath(code));
        return p;
    }
};

TEST_F(Placement, NewMountingStacksSignsFromTheLeaderEnd) {
    // Axis points, post point, leader points; signs A-30 (2 high), A-7 (3 high), A-30.
    struct Case {
        const char* name;
        const char* script;
        bool parallel;
        double up;     // expected up direction
        Point3 stack;  // first stacking point: the leader's end
    } cases[] = {
        {"leader ends straight up", "0,0\n10,0\n5,5\n5,8\n\n", false, kPi / 2, {5, 8, 0}},
        {"leader bent to the right", "0,0\n10,0\n5,5\n5,8\n9,8\n\n", false, 0, {9, 8, 0}},
        {"parallel to a vertical axis", "0,0\n0,10\n5,5\n9,5\n9,1\n\n", true, kPi / 2, {9, 1, 0}},
        {"parallel to a slanted axis",
         "0,0\n3,4\n5,5\n5,8\n\n",
         true,
         std::atan2(4.0, 3.0),
         {5, 8, 0}},
        // A last segment of no length has no direction: the axis is taken.
        {"leader ending on itself", "0,0\n-10,0\n5,5\n5,8\n5,8\n\n", false, kPi, {5, 8, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        begin(c.script);
        SignPlacement p = placement({"A-30", "A-7", "A-30"});
        p.insertParallel = c.parallel;
        p.insertOnNewMounting();
        EXPECT_NEAR(p.axisAngle, c.up, kEps);
        const Saved s = saved();

        const auto posts = s.inserts(kPost);
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_DOUBLE_EQ(posts[0]->position.x, 5);
        EXPECT_DOUBLE_EQ(posts[0]->position.y, 5);
        EXPECT_DOUBLE_EQ(posts[0]->scale.x, 4);  // 20 x 1 x 0.2

        const auto signs = s.signs();
        ASSERT_EQ(signs.size(), 3u);
        const double heights[] = {2, 3, 2};
        double along = 0;
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(signs[i]->position.x, c.stack.x + along * std::cos(c.up), 1e-9);
            EXPECT_NEAR(signs[i]->position.y, c.stack.y + along * std::sin(c.up), 1e-9);
            EXPECT_TRUE(sameAngle(signs[i]->rotation, c.up - kPi / 2)) << signs[i]->rotation;
            EXPECT_DOUBLE_EQ(signs[i]->scale.x, 1);
            along += heights[i];
        }
        // The leader starts at the post and is the second entity made.
        const auto leaders = s.all<Leader>();
        ASSERT_EQ(leaders.size(), 1u);
        EXPECT_FALSE(leaders[0]->arrowHead);
        EXPECT_DOUBLE_EQ(leaders[0]->vertices.front().x, 5);
        EXPECT_DOUBLE_EQ(leaders[0]->vertices.front().y, 5);
        // One description per sign, turned like its sign.
        const auto descriptions = s.inserts(kDescriptionBlock);
        ASSERT_EQ(descriptions.size(), 3u);
        for (const Insert* d : descriptions) EXPECT_TRUE(sameAngle(d->rotation, c.up - kPi / 2));
        // Everything in one group, in the order made: post, leader, sign, description, ...
        ASSERT_EQ(s.groups().size(), 1u);
        const std::vector<Handle>& members = s.groups()[0]->entities;
        ASSERT_EQ(members.size(), 8u);
        EXPECT_EQ(members[0], posts[0]->handle);
        EXPECT_EQ(members[1], leaders[0]->handle);
        EXPECT_EQ(members[2], signs[0]->handle);
        EXPECT_EQ(members[3], descriptions[0]->handle);
    }
}

TEST_F(Placement, PostTurnsWithTheRoadAxis) {
    begin("0,0\n0,-10\n5,5\n5,8\n\n");
    SignPlacement p = placement({"A-30"});
    p.insertOnNewMounting();
    const Saved s = saved();
    const auto posts = s.inserts(kPost);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_TRUE(sameAngle(posts[0]->rotation, -kPi / 2 - kPi / 2)) << posts[0]->rotation;
}

TEST_F(Placement, TwoSignsOfHeightsTwoAndThreeStackAtTwoAndFive) {
    begin("");
    SignPlacement p = placement({});
    Point3 stack{10, 20, 0};
    p.placeSign(signPath("A-30"), stack, kPi / 2);
    EXPECT_NEAR(stack.x, 10, kEps);
    EXPECT_NEAR(stack.y, 22, kEps);
    p.placeSign(signPath("A-7"), stack, kPi / 2);
    EXPECT_NEAR(stack.x, 10, kEps);
    EXPECT_NEAR(stack.y, 25, kEps);
    const Saved s = saved();
    const auto signs = s.signs();
    ASSERT_EQ(signs.size(), 2u);
    EXPECT_NEAR(signs[1]->position.y, 22, kEps);
}

TEST_F(Placement, DescriptionStandsBesideTheSignWithItsTexts) {
    begin("");
    SignPlacement p = placement({}, "Templorary");
    Point3 stack{0, 0, 0};
    p.placeSign(signPath("A-1"), stack, kPi / 2);  // 4 wide, 2 high
    const Saved s = saved();
    const auto descriptions = s.inserts(kDescriptionBlock);
    ASSERT_EQ(descriptions.size(), 1u);
    EXPECT_NEAR(descriptions[0]->position.x, 3, kEps);
    EXPECT_NEAR(descriptions[0]->position.y, 1, kEps);
    EXPECT_TRUE(sameAngle(descriptions[0]->rotation, 0));
    EXPECT_DOUBLE_EQ(descriptions[0]->scale.x, 1);  // the description scale alone
    const auto texts = s.texts(*descriptions[0]);
    EXPECT_EQ(texts.at("Symbol"), "A-1");
    EXPECT_EQ(texts.at("State"), "Temp.");
    EXPECT_EQ(texts.at("Size"), "Large");
    EXPECT_EQ(texts.at("Irradiation"), "II Generation");
    EXPECT_EQ(texts.at("Remark"), "");  // every other attribute is emptied
}

TEST_F(Placement, SignAttributesAreAskedAndKeepTheirDefaultWhenCancelled) {
    struct Case {
        const char* script;
        const char* text;
    } cases[] = {{"50\n", "50"}, {"", "-"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        begin(c.script);
        SignPlacement p = placement({});
        Point3 stack{0, 0, 0};
        p.placeSign(signPath("B-33"), stack, kPi / 2);
        const Saved s = saved();
        const auto signs = s.inserts("B-33");
        ASSERT_EQ(signs.size(), 1u);
        EXPECT_EQ(s.texts(*signs[0]).at("Speed"), c.text);
        EXPECT_NE(out.str().find("Put value for attribute: Speed"), std::string::npos);
    }
}

TEST_F(Placement, DeletedCrossesTheSignsOnlyAndEverythingGoesToTheDeletedLayer) {
    begin("0,0\n10,0\n5,5\n5,8\n\n");
    SignPlacement p = placement({"A-1", "A-30"}, "Deleted");
    p.greyFill = 1;
    p.insertOnNewMounting();
    const Saved s = saved();
    const auto crosses = s.all<LwPolyline>();
    ASSERT_EQ(crosses.size(), 4u);  // two for each sign, none for the post or a description
    const auto signs = s.signs();
    ASSERT_EQ(signs.size(), 2u);
    // A-1 (4 x 2) upright at (5, 8): its cross spans (3, 8) to (7, 10).
    const Point2 first[2][2] = {{{3, 8}, {7, 10}}, {{3, 10}, {7, 8}}};
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 2; ++k) {
            EXPECT_NEAR(crosses[i]->vertices[k].x, first[i][k].x, kEps);
            EXPECT_NEAR(crosses[i]->vertices[k].y, first[i][k].y, kEps);
        }
    for (const LwPolyline* cross : crosses) {
        EXPECT_EQ(cross->color, 1);
        EXPECT_DOUBLE_EQ(cross->constantWidth, 0.5);
    }
    for (const Entity* e : s.model()) EXPECT_EQ(e->layer, "Usuniete") << e->type;
    for (const Insert* insert : s.all<Insert>())
        for (Handle h : insert->attribs) EXPECT_EQ(s.entity(h)->layer, "Usuniete");
    ASSERT_EQ(s.groups().size(), 1u);
    EXPECT_EQ(s.groups()[0]->entities.size(), 2u + 2u * 2u + 4u);
}

TEST_F(Placement, CrossFollowsATurnedSign) {
    // Stacked to the right: A-1 turned by -90 degrees at (9, 8), extents (9, 6) to (11, 10).
    begin("0,0\n10,0\n5,5\n5,8\n9,8\n\n");
    SignPlacement p = placement({"A-1"}, "DELETED");  // the state is known in any case
    p.insertOnNewMounting();
    const Saved s = saved();
    const auto crosses = s.all<LwPolyline>();
    ASSERT_EQ(crosses.size(), 2u);
    // The diagonals of the extents turned by -90 degrees about their centre (10, 8).
    const Point2 expected[2][2] = {{{8, 9}, {12, 7}}, {{12, 9}, {8, 7}}};
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 2; ++k) {
            EXPECT_NEAR(crosses[i]->vertices[k].x, expected[i][k].x, 1e-9);
            EXPECT_NEAR(crosses[i]->vertices[k].y, expected[i][k].y, 1e-9);
        }
}

TEST_F(Placement, GreyVariantIsMadeOnceAndReused) {
    begin("0,0\n10,0\n5,5\n5,8\n\n0,0\n10,0\n20,5\n20,8\n\n");
    for (int run = 0; run < 2; ++run) {
        SignPlacement p = placement({"A-1"});
        p.greyFill = 1;
        p.insertOnNewMounting();
        if (run == 0) {
            // A grey block changed since stays as it is: the next placement uses it unchanged.
            auto grey = FindBlock("A-1_");
            ASSERT_TRUE(grey);
            ASSERT_FALSE(grey->entities.empty());
            auto entity = currentHost().open<Entity>(grey->entities.front(), OpenMode::Write);
            ASSERT_TRUE(entity);
            entity->trueColor = 0x123456;
        }
    }
    const Saved s = saved();
    const auto signs = s.signs();
    ASSERT_EQ(signs.size(), 2u);
    for (const Insert* sign : signs) EXPECT_EQ(sign->block, "A-1_");
    const BlockRecord* grey = s.block("A-1_");
    ASSERT_TRUE(grey);
    const BlockRecord* sign = s.block("A-1");
    ASSERT_TRUE(sign);
    ASSERT_EQ(grey->entities.size(), sign->entities.size());
    ASSERT_EQ(grey->entities.size(), 2u);
    EXPECT_EQ(s.entity(grey->entities[0])->trueColor, 0x123456);  // as changed
    EXPECT_EQ(s.entity(grey->entities[1])->trueColor, 0xAAAAAA);  // yellow: (255 + 255) / 3
    for (Handle h : sign->entities) EXPECT_EQ(s.entity(h)->trueColor, -1);
    std::size_t greyBlocks = 0;
    for (const auto& [handle, object] : s.db.objects())
        if (auto* b = dynamic_cast<const BlockRecord*>(object.get());
            b && b->name.rfind("A-1", 0) == 0)
            ++greyBlocks;
    EXPECT_EQ(greyBlocks, 2u);  // "A-1" and "A-1_", nothing more
}

TEST_F(Placement, AddedSignsStackOnThePickedSignAndJoinItsGroup) {
    struct Case {
        const char* name;
        bool inGroup;
        bool grouping;
    } cases[] = {
        {"picked sign in a group", true, true},
        {"picked sign in no group", false, true},
        {"grouping off", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        begin("-1.5,1\n", c.grouping);
        // The picked sign: A-7 (3 high) turned a quarter to the left at (0, 0), so it stands
        // towards -X and its top is at (-3, 0).
        const std::string path = signPath("A-7");
        ASSERT_EQ(ImportBlockFromFile("A-7", path.substr(0, path.find_last_of('/') + 1)), kDbOk);
        const ObjectId picked = InsertBlockReference("A-7", {0, 0, 0}, {1, 1, 1}, kPi / 2);
        ASSERT_NE(picked, 0u);
        ObjectId oldGroup = 0;
        if (c.inGroup) {
            Opened<Group> g = CreateGroup("*");
            oldGroup = g.id();
            g.close();
            currentHost().addToGroup(oldGroup, picked);
        }
        // Turned, it covers x -3..0 and y -1..1: the script picks its edge at (-1.5, 1).
        SignPlacement p = placement({"A-30", "A-1"});
        p.addToExistingSign();
        const Saved s = saved();
        const auto added30 = s.inserts("A-30");
        const auto added1 = s.inserts("A-1");
        ASSERT_EQ(added30.size(), 1u);
        ASSERT_EQ(added1.size(), 1u);
        EXPECT_NEAR(added30[0]->position.x, -3, kEps);
        EXPECT_NEAR(added30[0]->position.y, 0, kEps);
        EXPECT_NEAR(added1[0]->position.x, -5, kEps);
        EXPECT_NEAR(added1[0]->position.y, 0, kEps);
        EXPECT_TRUE(sameAngle(added1[0]->rotation, kPi / 2));
        const auto descriptions = s.inserts(kDescriptionBlock);
        ASSERT_EQ(descriptions.size(), 2u);
        const std::vector<Handle> made = {added30[0]->handle, descriptions[0]->handle,
                                          added1[0]->handle, descriptions[1]->handle};
        const auto groups = s.groups();
        if (!c.grouping) {
            EXPECT_TRUE(groups.empty());
        } else if (c.inGroup) {
            ASSERT_EQ(groups.size(), 1u);
            std::vector<Handle> expected = {picked};
            expected.insert(expected.end(), made.begin(), made.end());
            EXPECT_EQ(groups[0]->entities, expected);
        } else {
            ASSERT_EQ(groups.size(), 1u);
            EXPECT_EQ(groups[0]->entities, made);  // only the new entities
        }
    }
}

TEST_F(Placement, AddToSomethingThatIsNoBlockReferenceDoesNothing) {
    begin("0.5,0\n");
    CreateLine({0, 0, 0}, {1, 0, 0});
    SignPlacement p = placement({"A-30"});
    p.addToExistingSign();
    EXPECT_TRUE(saved().signs().empty());
    EXPECT_TRUE(p.createdIds().empty());
}

TEST_F(Placement, PlainBlocksAreScaledToTheTypedHeight) {
    struct Case {
        const char* name;
        const char* height;  // the answer to the height prompt
        std::vector<std::string> codes;
        std::vector<double> ys;  // insertion y of each placed sign, in order
        double step;
    } cases[] = {
        {"default height", "", {"A-1", "A-7", "Tall"}, {0, 1, 2}, 1.0},
        {"typed height", "2.5", {"A-1", "A-7"}, {0, 2.5}, 2.5},
        {"zero-height sign skipped", "", {"A-1", "Flat", "A-7"}, {0, 2}, 1.0},
        {"missing sign first", "", {"Missing", "A-1", "Missing", "A-7"}, {0, 2}, 1.0},
        // A height that is no size to scale to places nothing.
        {"zero height", "0", {"A-1"}, {}, 0},
        {"negative height", "-2", {"A-1"}, {}, 0},
        // ... and is asked again.
        {"zero height, then a typed one", "0\n2.5", {"A-1", "A-7"}, {0, 2.5}, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        begin(std::string("3,4\n") + c.height + "\n");
        SignPlacement p = placement(c.codes, "Deleted");
        p.greyFill = 1;  // no effect on plain blocks
        p.insertAsPlainBlocks();
        const Saved s = saved();
        const auto signs = s.all<Insert>();
        ASSERT_EQ(signs.size(), c.ys.size());
        for (std::size_t i = 0; i < signs.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(signs[i]->position.x, 3, kEps);
            EXPECT_NEAR(signs[i]->position.y, 4 + c.ys[i], kEps);
            EXPECT_TRUE(sameAngle(signs[i]->rotation, 0));
            // Scaled so that its height is exactly the typed one; never the grey variant.
            EXPECT_NE(signs[i]->block.back(), '_');
            double ownHeight = 0;
            for (const TestSign& t : testSigns())
                if (t.code == signs[i]->block) ownHeight = t.height;
            EXPECT_NEAR(signs[i]->scale.y * ownHeight, c.step, 1e-9);
            EXPECT_DOUBLE_EQ(signs[i]->scale.x, signs[i]->scale.y);
        }
        // Nothing else: no description, cross, group or layer change.
        EXPECT_TRUE(s.inserts(kDescriptionBlock).empty());
        EXPECT_TRUE(s.all<LwPolyline>().empty());
        EXPECT_TRUE(s.groups().empty());
        for (const Entity* e : s.model()) EXPECT_EQ(e->layer, "0");
        if (!c.ys.empty()) {
            EXPECT_NE(out.str().find("\n" + std::to_string(c.codes.size())), std::string::npos);
        }
    }
}

TEST_F(Placement, CancelledPicksStopWithWhatWasDrawn) {
    struct Case {
        const char* name;
        const char* script;
        std::size_t posts, leaders, signs;
    } cases[] = {
        {"first axis point", "", 0, 0, 0},
        {"second axis point", "0,0\n", 0, 0, 0},
        {"post point", "0,0\n10,0\n", 0, 0, 0},
        // Enter at the leader's second point: the signs stand on the post's point.
        {"no leader", "0,0\n0,10\n5,5\n\n", 1, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        begin(c.script);
        SignPlacement p = placement({"A-30", "A-7"});
        p.insertOnNewMounting();
        const Saved s = saved();
        EXPECT_EQ(s.inserts(kPost).size(), c.posts);
        EXPECT_EQ(s.all<Leader>().size(), c.leaders);
        const auto signs = s.signs();
        ASSERT_EQ(signs.size(), c.signs);
        if (c.signs) {
            EXPECT_NEAR(signs[0]->position.x, 5, kEps);
            EXPECT_NEAR(signs[0]->position.y, 5, kEps);
            EXPECT_NEAR(signs[1]->position.x, 5, kEps);
            EXPECT_NEAR(signs[1]->position.y, 7, kEps);  // along the axis, +Y
        }
    }
}

TEST_F(Placement, MissingMountingPlacesNothingAndAsksForNoLeader) {
    begin("0,0\n10,0\n5,5\n5,8\n\n");
    SignPlacement p = placement({"A-30"});
    p.mountingName = "Nonexistent";
    p.insertOnNewMounting();
    const Saved s = saved();
    EXPECT_TRUE(s.all<Insert>().empty());
    EXPECT_TRUE(s.all<Leader>().empty());
    EXPECT_TRUE(s.groups().empty());
    EXPECT_EQ(out.str().find("Pick next point of description line"), std::string::npos);
}

TEST_F(Placement, UnreadableSignIsSkippedAndTheOthersArePlaced) {
    begin("0,0\n10,0\n5,5\n5,8\n\n");
    SignPlacement p = placement({"A-30", "Missing", "A-7"});
    p.insertOnNewMounting();
    const Saved s = saved();
    const auto signs = s.signs();
    ASSERT_EQ(signs.size(), 2u);
    EXPECT_NEAR(signs[1]->position.y, 10, kEps);
}

}  // namespace
}  // namespace wendu::signs_test
