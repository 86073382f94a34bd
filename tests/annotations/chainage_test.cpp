// Chainage labels: the label text on its own, then the command "W_Kilometraz" of the command
// table in the headless host against the installation folder of the repository, driven by
// script answers and read back from the saved drawing.
#include "annotations/chainage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/command_table.h"
#include "core/install_paths.h"
#include "drawing/drawing_services.h"
#include "host/database/database.h"
#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_writer.h"
#include "host/session/headless_host.h"
#include "records/drawing_settings.h"
#include "tests/support/headless_session.h"

namespace wendu {
namespace {

constexpr double kEps = 1e-9;
const std::string kData = std::string(WENDU_SOURCE_DIR) + "/data";

// ---- the label text --------------------------------------------------------------------------

TEST(ChainageLabel, WritesKilometresAndTruncatedMetresAndHundredths) {
    struct Case {
        double chainage;
        const char* label;
    } cases[] = {
        {1034.5, "km 1+034.50"},
        {7.258, "km 0+007.25"},    // leading zeros, hundredths truncated
        {999.999, "km 0+999.99"},  // no rounding up into the next kilometre
        {0, "km 0+000.00"},
        {12.29, "km 0+012.29"},  // 12.29 × 100 is a hair below 1229 in a double
        {123456.789, "km 123+456.78"},
        {-12.5, "km -0+012.50"},  // negative: the sign in front, the digits of |s|
        {-1500, "km -1+500.00"},
        {-999.999, "km -0+999.99"},
        {-0.001, "km 0+000.00"},  // nothing written below a hundredth: no sign
        {1e9 + 0.07, "km 1000000+000.07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chainage);
        EXPECT_EQ(ChainageLabel(c.chainage), std::optional<std::string>(c.label));
    }
    EXPECT_FALSE(ChainageLabel(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(ChainageLabel(std::numeric_limits<double>::infinity()));
}

// ---- the command in a drawing ----------------------------------------------------------------

struct Post {
    const char* block;
    double x, y;
    double rotation = 0;  // degrees
};

struct Label {
    std::string text;
    Vec3 location;
    double rotation = 0;  // degrees
    double height = 0;
    int attachment = 0;
};

class Chainage : public ::testing::Test, protected test_support::HeadlessSession<> {
  protected:
    // The drawing: the axis (a polyline through the points), post blocks and the posts.
    void makeDrawing(const std::vector<Point2>& axisPoints, const std::vector<Post>& posts,
                     double descriptionScale = 1.0) {
        newDrawing();
        auto axisLine = std::make_unique<LwPolyline>();
        for (const Point2& p : axisPoints) axisLine->vertices.push_back({p.x, p.y});
        axis = db->appendToModelSpace(std::move(axisLine));
        for (const char* name : {"Słupek", "Uchwyt_na_słupie", "Slupek1", "Hydrant"}) {
            Handle block = db->addBlock(name);
            auto circle = std::make_unique<Circle>();
            circle->radius = 0.03;
            db->appendEntity(block, std::move(circle));
        }
        for (const Post& post : posts) {
            auto insert = std::make_unique<Insert>();
            insert->block = post.block;
            insert->position = {post.x, post.y, 0};
            insert->rotation = post.rotation;
            db->appendToModelSpace(std::move(insert));
        }
        scale = descriptionScale;
    }

    // Runs the command; the axis is picked at `axisPick`, the posts selected with "all".
    void run(const std::string& answers, const std::string& axisPick = "150,0") {
        host::HostOptions options;
        options.installDir = kData;
        attachHost("W_Kilometraz\n" + axisPick + "\nall\n\n" + answers, options);
        if (scale != 1.0) {
            DrawingSettings settings = DefaultDrawingSettings();
            settings.descriptionScale = scale;
            ASSERT_TRUE(WriteDrawingSettings(settings));
        }
        ASSERT_TRUE(addCommands({"W_Kilometraz"}));
        ASSERT_TRUE(host->runCommands()) << host->error() << out.str();
        // What was drawn, as saved and read again.
        saved = std::make_unique<host::Database>();
        auto read = host::readDxf(host::writeDxf(*db), *saved);
        ASSERT_TRUE(read.ok) << read.error;
    }

    std::vector<Label> labels() const {
        std::vector<Label> out;
        for (Handle h : saved->getAs<BlockRecord>(saved->modelSpace())->entities)
            if (auto* t = saved->getAs<MText>(h))
                out.push_back({t->contents, t->location, t->rotation, t->height, t->attachment});
        return out;
    }
    std::vector<std::string> labelTexts() const {
        std::vector<std::string> out;
        for (const Label& l : labels()) out.push_back(l.text);
        return out;
    }
    // The axis's data of "Wendu" as saved.
    std::vector<XDataApp> axisData() const { return saved->getAs<Entity>(axis)->xdata(); }

    std::unique_ptr<host::Database> saved;
    Handle axis = 0;
    double scale = 1.0;
};

// An axis of length 500: 300 along X, then 200 up.
const std::vector<Point2> kAxis = {{0, 0}, {300, 0}, {300, 200}};

TEST_F(Chainage, EachPostIsLabelledWithTheChainageOfItsNearestAxisPoint) {
    struct Case {
        const char* name;
        std::string answers;  // start chainage, direction
        std::vector<Post> posts;
        std::vector<std::string> labels;  // in the order of the posts
    } cases[] = {
        {"forward from 1000",
         "1000\nYes\n",
         {{"Słupek", 34.5, -3}, {"Slupek1", 303, 100}, {"Uchwyt_na_słupie", -5, 2}},
         {"km 1+034.50", "km 1+400.00", "km 1+000.00"}},
        {"truncated, never rounded",
         "0\n\n",
         {{"Słupek", 7.258, 4}, {"Słupek", 300 - 1e-3, -6}, {"Słupek", 310, 199.999}},
         {"km 0+007.25", "km 0+299.99", "km 0+499.99"}},
        {"reversed: the end is the start",
         "0\nNo\n",
         {{"Słupek", 0, -2}, {"Słupek", 300, 200}, {"Słupek", 280, 2}},
         {"km 0+500.00", "km 0+000.00", "km 0+220.00"}},
        {"reversed with a start chainage, keyword in lower case",
         "2000.25\nno\n",
         {{"Słupek", 100, 1}},
         {"km 2+400.25"}},
        {"negative chainage",
         "-20\nYes\n",
         {{"Słupek", 7.5, 1}, {"Słupek", 30, -1}},
         {"km -0+012.50", "km 0+010.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeDrawing(kAxis, c.posts);
        run(c.answers);
        EXPECT_EQ(labelTexts(), c.labels);
    }
}

TEST_F(Chainage, OnlyPostReferencesAreLabelled) {
    makeDrawing(kAxis, {{"Hydrant", 10, 1}, {"Słupek", 20, 1}, {"Slupek1", 30, 1}});
    run("0\nYes\n");
    EXPECT_EQ(labelTexts(), (std::vector<std::string>{"km 0+020.00", "km 0+030.00"}));
}

TEST_F(Chainage, LabelIsCentredBelowThePostTurnedWithIt) {
    struct Case {
        double rotation;  // of the post, degrees
        double scale;     // description scale: the label height
        Vec3 offset;      // label centre from the post
    } cases[] = {
        {0, 1.0, {0, -1.3, 0}},
        {90, 1.0, {1.3, 0, 0}},
        {0, 2.0, {0, -2.6, 0}},
        {30,
         0.5,
         {0.65 * std::sin(std::numbers::pi / 6), -0.65 * std::cos(std::numbers::pi / 6), 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        SCOPED_TRACE(c.scale);
        makeDrawing(kAxis, {{"Słupek", 50, -4, c.rotation}}, c.scale);
        run("0\nYes\n");
        const std::vector<Label> drawn = labels();
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_NEAR(drawn[0].location.x, 50 + c.offset.x, kEps);
        EXPECT_NEAR(drawn[0].location.y, -4 + c.offset.y, kEps);
        EXPECT_NEAR(drawn[0].rotation, c.rotation, kEps);
        EXPECT_DOUBLE_EQ(drawn[0].height, c.scale);
        EXPECT_EQ(drawn[0].attachment, kAttachMiddleCenter);
    }
}

TEST_F(Chainage, TheAxisKeepsItsRecordAndOffersItAsDefaultsNextTime) {
    makeDrawing(kAxis, {{"Słupek", 100, 1}});
    run("1000\nNo\n");
    ASSERT_EQ(axisData().size(), 1u);
    EXPECT_EQ(axisData()[0].app, "Wendu");
    EXPECT_EQ(axisData()[0].tags, (Tags{{1000, "t"}, {1040, "1000"}}));
    EXPECT_NE(out.str().find("\nPlease write begining kilometrage::<0.000000>"), std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("\nIs line direction consistent with road axis:[Yes/No]<Yes>"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(labelTexts(), std::vector<std::string>{"km 1+400.00"});

    // The second run on the same drawing: Enter takes both remembered answers. The host
    // journals the drawing it was given, so it goes before that drawing does.
    setHost(nullptr);
    host.reset();
    db = std::move(saved);
    run("\n\n");
    EXPECT_NE(out.str().find("kilometrage::<1000.000000>"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("road axis:[Yes/No]<No>"), std::string::npos) << out.str();
    EXPECT_EQ(labelTexts(), (std::vector<std::string>{"km 1+400.00", "km 1+400.00"}));
    EXPECT_EQ(axisData()[0].tags, (Tags{{1000, "t"}, {1040, "1000"}}));
}

TEST_F(Chainage, ARecordWithMissingItemsKeepsTheFreshValuesForThem) {
    struct Case {
        Tags stored;
        const char* offered;  // start chainage and direction defaults
    } cases[] = {
        {{{1000, "t"}}, "::<0.000000>\nIs line direction consistent with road axis:[Yes/No]<No>"},
        {{{1000, "T"}, {1040, "12.5"}},
         "::<12.500000>\nIs line direction consistent with road "
         "axis:[Yes/No]<Yes>"},
        {{{1040, "3"}}, "::<0.000000>\nIs line direction consistent with road axis:[Yes/No]<Yes>"},
    };
    for (const Case& c : cases) {
        makeDrawing(kAxis, {});
        db->ensureAppId("Wendu");
        db->getAs<Entity>(axis)->editXData().push_back({"Wendu", c.stored});
        run("\n*cancel*\n");
        EXPECT_NE(out.str().find(c.offered), std::string::npos) << out.str();
        // A cancelled run writes nothing over a stored record.
        EXPECT_EQ(axisData()[0].tags, c.stored);
    }
}

TEST_F(Chainage, ACancelledRunLeavesOnlyTheFreshRecordAndNoLabels) {
    struct Case {
        const char* name;
        std::string answers;
    } cases[] = {
        {"start chainage cancelled", "*cancel*\n"},
        {"direction cancelled", "250\n*cancel*\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeDrawing(kAxis, {{"Słupek", 100, 1}});
        run(c.answers);
        EXPECT_TRUE(labels().empty());
        ASSERT_EQ(axisData().size(), 1u);
        EXPECT_EQ(axisData()[0].tags, (Tags{{1000, "n"}, {1040, "0"}}));
    }
}

TEST_F(Chainage, WithoutPostsTheRecordIsStillWritten) {
    makeDrawing(kAxis, {{"Hydrant", 100, 1}});
    run("5\nNo\n");
    EXPECT_TRUE(labels().empty());
    EXPECT_EQ(axisData()[0].tags, (Tags{{1000, "t"}, {1040, "5"}}));
}

TEST_F(Chainage, APickThatIsNoCurveEndsTheCommand) {
    makeDrawing(kAxis, {{"Słupek", 100, 10}});
    // The post is picked instead of the axis; the next lines are left to the command prompt,
    // where "all" and the rest are no commands, so only the pick is answered.
    host::HostOptions options;
    options.installDir = kData;
    attachHost("W_Kilometraz\n100,10\n", options);
    addCommands({"W_Kilometraz"});
    ASSERT_TRUE(host->runCommands()) << host->error() << out.str();
    EXPECT_EQ(out.str().find("Select objects"), std::string::npos) << out.str();
    EXPECT_TRUE(db->getAs<Entity>(axis)->xdata().empty());
}

}  // namespace
}  // namespace wendu
