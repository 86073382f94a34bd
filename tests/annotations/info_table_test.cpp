// The information table "W_InfoTab": the height read from the height box, the panel that
// follows the measured text, and the command end to end in the headless host (dialog lines,
// the colour dialog and the one pick), read back from the saved drawing.
#include "annotations/info_table.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/command_table.h"
#include "core/install_paths.h"
#include "host/database/database.h"
#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_writer.h"
#include "host/session/headless_host.h"
#include "signs/information_plate.h"
#include "signs/plate_panels.h"
#include "tests/support/headless_session.h"
#include "tests/support/road_text_probe.h"

namespace wendu {
namespace {

TEST(InfoTableHeight, DigitsUpToTheFirstOtherCharacter) {
    const std::pair<const char*, int> cases[] = {{"102", 102},
                                                 {"120x", 120},
                                                 {"abc", 0},
                                                 {"", 0},
                                                 {" 7", 7},
                                                 {"-5", -5},
                                                 {"0", 0},
                                                 {"12.5", 12},
                                                 {"x12", 0},
                                                 {"99999999999", INT_MAX},
                                                 {"+9", 9},
                                                 {"-", 0},
                                                 {"-99999999999", INT_MIN}};
    for (auto [typed, height] : cases) EXPECT_EQ(ParseTextHeight(typed), height) << typed;
}

TEST(InfoTableLayout, BoxFollowsTheText) {
    const InfoTableLayout layout = InfoTableLayoutFor(800, 102);
    EXPECT_DOUBLE_EQ(layout.x1, -450);
    EXPECT_DOUBLE_EQ(layout.y1, 0);
    EXPECT_DOUBLE_EQ(layout.x2, 450);
    EXPECT_DOUBLE_EQ(layout.y2, 202);
    EXPECT_EQ(layout.textLocation, (Vec3{0, 101, 0}));
    // Nothing but finite numbers, whatever is measured.
    const InfoTableLayout none = InfoTableLayoutFor(std::nan(""), -1);
    EXPECT_DOUBLE_EQ(none.x1, -50);
    EXPECT_DOUBLE_EQ(none.y2, 100);
}

namespace fs = std::filesystem;

class InfoTable : public ::testing::Test, protected test_support::HeadlessSession<> {
  protected:
    bool run(const std::string& script) {
        startSession(script, host::HostOptions{});
        if (!addCommands({"W_InfoTab"})) return false;
        return host->runCommands();
    }
    void runOk(const std::string& script) {
        ASSERT_TRUE(run(script)) << host->error() << out.str();
    }

    host::Database saved() { return test_support::savedCopy(*db).db; }
    // The anonymous table blocks and the references in model space.
    static std::vector<const BlockRecord*> tables(const host::Database& s) {
        std::vector<const BlockRecord*> out;
        for (const auto& [h, o] : s.objects())
            if (auto* b = dynamic_cast<const BlockRecord*>(o.get());
                b && b->name.rfind("*U", 0) == 0)
                out.push_back(b);
        return out;
    }
    static std::vector<const Insert*> references(const host::Database& s) {
        std::vector<const Insert*> out;
        for (Handle h : s.getAs<BlockRecord>(s.modelSpace())->entities)
            if (auto* i = s.getAs<Insert>(h)) out.push_back(i);
        return out;
    }
    template <class T>
    static std::vector<const T*> in(const host::Database& s, const BlockRecord& b) {
        std::vector<const T*> out;
        for (Handle h : b.entities)
            if (auto* t = s.getAs<T>(h)) out.push_back(t);
        return out;
    }
    TextSize measured(const std::string& text, double height) {
        auto box = test_support::measuredRoadText(*host, text, height);
        if (!box) return {};
        return {box->max.x - box->min.x, box->max.y - box->min.y};
    }
};

TEST_F(InfoTable, PanelAndTextFollowTheMeasuredText) {
    struct Case {
        std::string text, height;
        double textHeight;
        std::string colours;  // dialog lines for the colour buttons
        std::int32_t table, lettering;
    } cases[] = {
        {"Parking 200 m", "102", 102, "", 0xFEFEFE, 0x000000},
        {"Obwodnica\\Pstrefa płatna", "120x", 120, "press 64012\n1\npress 64011\n5\n", 0x0000FF,
         0xFF0000},
        {"W", "282", 282, "press 64012\n*cancel*\n", 0xFEFEFE, 0x000000},  // colour kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        runOk("W_InfoTab\nText = " + c.text + "\nText size = " + c.height + "\n" + c.colours +
              "press OK\n10,20\n");
        const host::Database s = saved();
        const auto blocks = tables(s);
        ASSERT_EQ(blocks.size(), 1u);
        const auto refs = references(s);
        ASSERT_EQ(refs.size(), 1u);
        EXPECT_EQ(refs[0]->block, blocks[0]->name);
        EXPECT_EQ(refs[0]->position, (Vec3{10, 20, 0}));
        EXPECT_NEAR(refs[0]->scale.x, 5 * 0.001, 1e-12);
        EXPECT_EQ(refs[0]->rotation, 0);

        const TextSize size = measured(c.text, c.textHeight);
        const InfoTableLayout layout = InfoTableLayoutFor(size.width, size.height);
        const auto outlines = in<LwPolyline>(s, *blocks[0]);
        ASSERT_EQ(outlines.size(), 3u);
        const Outline p = RoundedRectangle(layout.x1, layout.y1, layout.x2, layout.y2, 30, 0);
        const Outline r = RoundedRectangle(layout.x1, layout.y1, layout.x2, layout.y2, 5, 25);
        for (std::size_t i = 0; i < 8; ++i) {
            EXPECT_NEAR(outlines[0]->vertices[i].x, p[i].x, 1e-9);
            EXPECT_NEAR(outlines[0]->vertices[i].y, p[i].y, 1e-9);
            EXPECT_NEAR(outlines[2]->vertices[i].x, r[i].x, 1e-9);
            EXPECT_NEAR(outlines[2]->vertices[i].y, r[i].y, 1e-9);
        }
        std::vector<std::int32_t> fills;
        for (const Hatch* h : in<Hatch>(s, *blocks[0])) fills.push_back(h->trueColor);
        EXPECT_EQ(fills, (std::vector<std::int32_t>{c.table, c.lettering, c.table}));

        const auto texts = in<MText>(s, *blocks[0]);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0]->contents, c.text);
        EXPECT_DOUBLE_EQ(texts[0]->height, c.textHeight);
        EXPECT_EQ(texts[0]->style, "Drogowy");
        EXPECT_EQ(texts[0]->attachment, kAttachMiddleCenter);
        EXPECT_EQ(texts[0]->location, layout.textLocation);
        EXPECT_EQ(texts[0]->trueColor, c.lettering);
        // Not on a state layer, not grouped.
        EXPECT_EQ(refs[0]->layer, "0");
    }
}

TEST_F(InfoTable, HeightThatIsNoNumberIsRefusedAndTheDialogStays) {
    runOk(
        "W_InfoTab\nText = Zjazd\nText size = abc\npress OK\nText size = 0\npress OK\n"
        "Width = 2001\nWidth = 12a\nWidth = 1500\npress Cancel\n");
    const std::string shown = out.str();
    std::size_t count = 0;
    for (std::size_t at = shown.find("[WENDU] Text height must be numeric value");
         at != std::string::npos;
         at = shown.find("[WENDU] Text height must be numeric value", at + 1))
        ++count;
    EXPECT_EQ(count, 2u);
    EXPECT_NE(shown.find("\"Width\" = 1500"), std::string::npos);
    const host::Database s = saved();
    EXPECT_TRUE(tables(s).empty());
    EXPECT_TRUE(references(s).empty());
}

TEST_F(InfoTable, NoPointLeavesTheBlockUnreferencedAndCloses) {
    runOk("W_InfoTab\nText = Zjazd\npress OK\n*cancel*\nW_InfoTab\nText = B\npress OK\n1,1\n");
    const host::Database s = saved();
    EXPECT_EQ(tables(s).size(), 2u);
    ASSERT_EQ(references(s).size(), 1u);
}

}  // namespace
}  // namespace wendu
