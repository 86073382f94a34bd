// The macro "ChangeToGrey" on a group of signs: every sign becomes its grey variant in the same
// place, turn, scale, layer and group with its attributes; the variant block is made once;
// grey signs and references that are not signs are left alone.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/host.h"
#include "drawing/block_library.h"
#include "drawing/drawing_services.h"
#include "host/session/headless_host.h"
#include "signs/grey_signs_command.h"
#include "signs/sign_catalogue.h"
#include "tests/support/headless_session.h"

namespace wendu {
namespace {

struct Placed {
    std::string code;
    Point3 at;
    double rotation;  // radians
    double scale;
};

class GreySigns : public ::testing::Test, protected test_support::HeadlessSession<> {
  protected:
    void SetUp() override {
        newDrawing();
        options.installDir = std::string(WENDU_SOURCE_DIR) + "/data";
        attachHost("", options);
        auto layer = std::make_unique<Layer>();
        layer->name = "Projekt";
        currentHost().addRecord("LAYER", std::move(layer));
        ASSERT_EQ(ImportBlockFromFile("A-7", BuiltInCatalogueRoot() + "\\A_Ostrzegawcze\\"), kDbOk);
        ASSERT_EQ(ImportBlockFromFile("B-33", BuiltInCatalogueRoot() + "\\B_Zakazu\\"), kDbOk);
        ASSERT_EQ(ImportBlockFromFile("Słupek", MountingFolder()), kDbOk);
        // Three signs of one post, grouped as the signs dialog groups them, and the post.
        Opened<Group> group = CreateGroup("*");
        ASSERT_TRUE(group);
        groupId = group.id();
        group.close();
        for (const Placed& p : signs) {
            const ObjectId id =
                InsertBlockReference(p.code, p.at, {p.scale, p.scale, p.scale}, p.rotation);
            ASSERT_TRUE(id) << p.code;
            currentHost().open<Entity>(id, OpenMode::Write)->layer = "Projekt";
            currentHost().addToGroup(groupId, id);
            ids.push_back(id);
        }
        SetAttributeByTag(ids[1], "SPEED", "70");
        post = InsertBlockReference("Słupek", {0, 0, 0}, {0.02, 0.02, 0.02}, 0);
        currentHost().addToGroup(groupId, post);
    }

    void runMacro() {
        attachHost("_-vbarun\nChangeToGrey\nall\n\n", options);
        host->registerMacro(kGreySignsMacro, &GreySignsMacro);
        ASSERT_TRUE(host->runCommands()) << host->error() << out.str();
    }

    std::vector<Handle> groupMembers() { return currentHost().open<Group>(groupId)->entities; }

    const std::vector<Placed> signs = {{"A-7", {0, 3, 0}, 0.3, 0.005},
                                       {"B-33", {0, 6.5, 0}, 0.3, 0.005},
                                       {"A-7", {4, 3, 0}, -1.2, 0.01}};
    host::HostOptions options;
    ObjectId groupId = 0, post = 0;
    std::vector<ObjectId> ids;
};

TEST_F(GreySigns, ThreeSignsOfAGroupBecomeGreyInTheirPlacesAndGroup) {
    const std::vector<Handle> before = groupMembers();
    runMacro();
    EXPECT_NE(out.str().find("Signs made grey: 3; grey already: 0."), std::string::npos)
        << out.str();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        auto insert = currentHost().open<Insert>(ids[i]);
        ASSERT_TRUE(insert);
        EXPECT_EQ(insert->block, signs[i].code + "_");
        EXPECT_NEAR(insert->position.x, signs[i].at.x, 1e-12);
        EXPECT_NEAR(insert->position.y, signs[i].at.y, 1e-12);
        EXPECT_NEAR(insert->rotation * 3.141592653589793 / 180, signs[i].rotation, 1e-9);
        EXPECT_DOUBLE_EQ(insert->scale.x, signs[i].scale);
        EXPECT_EQ(insert->layer, "Projekt");
    }
    // The same references in the same group; the post is no sign and stays.
    EXPECT_EQ(groupMembers(), before);
    EXPECT_EQ(BlockNameOf(post), "Słupek");
    // The attributes stay with their values.
    std::map<std::string, std::string> texts;
    for (ObjectId a : currentHost().open<Insert>(ids[1])->attribs)
        if (auto attribute = currentHost().open<Attrib>(a)) texts[attribute->tag] = attribute->text;
    EXPECT_EQ(texts["SPEED"], "70");
    // The grey blocks: one per code, every entity grey.
    for (const char* grey : {"A-7_", "B-33_"}) {
        Opened<BlockRecord> block = FindBlock(grey);
        ASSERT_TRUE(block) << grey;
        ASSERT_FALSE(block->entities.empty());
        for (ObjectId e : block->entities) {
            auto entity = currentHost().open<Entity>(e);
            const std::int32_t rgb = entity->trueColor;
            ASSERT_GE(rgb, 0) << grey;
            EXPECT_EQ((rgb >> 16) & 0xFF, rgb & 0xFF);
            EXPECT_EQ((rgb >> 8) & 0xFF, rgb & 0xFF);
        }
    }
}

TEST_F(GreySigns, GreySignsAreLeftAloneAndTheVariantIsMadeOnce) {
    runMacro();
    std::size_t blocksAfterFirst = 0;
    for (const char* name : {"A-7_", "B-33_", "A-7__", "B-33__"})
        blocksAfterFirst += FindBlock(name) ? 1 : 0;
    runMacro();
    EXPECT_NE(out.str().find("Signs made grey: 0; grey already: 3."), std::string::npos)
        << out.str();
    EXPECT_EQ(blocksAfterFirst, 2u);
    EXPECT_FALSE(FindBlock("A-7__"));
    EXPECT_EQ(BlockNameOf(ids[0]), "A-7_");
}

}  // namespace
}  // namespace wendu
