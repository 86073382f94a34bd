// The macro "BlockZest" in the headless host: which descriptions it counts (all, or a
// selection), the table it draws (one block on the current layer, every text inside its
// cell), and the files it writes.
#include "schedule/schedule_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/host.h"
#include "host/session/headless_host.h"
#include "tests/support/headless_session.h"

namespace wendu {
namespace {

constexpr char kHorizontal[] = "P_Description_Horizontal";
constexpr char kVertical[] = "P_Description_Vertical";

class ScheduleCommand : public ::testing::Test, protected test_support::HeadlessSession<> {
  protected:
    ScheduleCommand() : HeadlessSession("wendu-schedule-") {}

    // A description at (x, 0) with the attributes.
    void describe(double x, const std::string& block,
                  const std::map<std::string, std::string>& texts) {
        auto insert = std::make_unique<Insert>();
        insert->block = block;
        insert->position = {x, 0, 0};
        const ObjectId id =
            currentHost().appendEntity(currentHost().modelSpace(), std::move(insert));
        for (const auto& [tag, text] : texts) {
            auto attribute = std::make_unique<Attrib>();
            attribute->tag = tag;
            attribute->text = text;
            attribute->position = {x, 0, 0};
            currentHost().appendAttribute(id, std::move(attribute));
        }
    }

    // A drawing with two P-4 pieces at x = 0 and 10, a sign at x = 20 and a broken description
    // at x = 30; then the script runs with the macro registered.
    void run(const std::string& answers) {
        newDrawing();
        host::HostOptions options;
        options.installDir = std::string(WENDU_SOURCE_DIR) + "/data";
        attachHost("", options);
        const std::map<std::string, std::string> p4 = {{"Symbol", "P-4"},
                                                       {"Length", "30.00"},
                                                       {"Area", "7.20"},
                                                       {"Area_of_rm", "0.24"},
                                                       {"State", "Desi."}};
        describe(0, kHorizontal, p4);
        describe(10, kHorizontal, p4);
        describe(20, kVertical,
                 {{"Symbol", "A-7"}, {"State", "Exis."}, {"Size", "Large"}, {"Irradiation", ""}});
        describe(30, kHorizontal,
                 {{"Symbol", "P-1A"}, {"Length", "?"}, {"Area", "1"}, {"State", "Desi."}});
        attachHost("-LAYER\nMake\nZestawienie\n\n_-vbarun\nBlockZest\n" + answers, options);
        host->registerMacro(kScheduleMacro, &ScheduleMacro);
        ASSERT_TRUE(host->runCommands()) << host->error() << out.str();
    }

    // The tables drawn: references of anonymous blocks.
    std::vector<const Insert*> tables() {
        std::vector<const Insert*> found;
        for (ObjectId id : currentHost().open<BlockRecord>(currentHost().modelSpace())->entities)
            if (auto* insert = dynamic_cast<const Insert*>(db->get(id)))
                if (insert->block.rfind("*U", 0) == 0) found.push_back(insert);
        return found;
    }

    std::vector<const Text*> textsOf(const Insert& table) {
        std::vector<const Text*> texts;
        const auto* block = db->record<BlockRecord>(host::TableId::BlockRecord, table.block);
        for (Handle h : block->entities)
            if (auto* text = dynamic_cast<const Text*>(db->get(h))) texts.push_back(text);
        return texts;
    }

    std::string path(const std::string& name) const { return (dir / name).string(); }
};

TEST_F(ScheduleCommand, TheTableIsOneBlockOnTheCurrentLayerWithEveryTextInItsCell) {
    run("\n10,20\n0.5\n\n");
    EXPECT_NE(out.str().find("Descriptions and posts counted: 3."), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("Descriptions that could not be counted: 1."), std::string::npos);
    EXPECT_NE(out.str().find("(P_Description_Horizontal): Length \"?\" is not a number"),
              std::string::npos)
        << out.str();
    const std::vector<const Insert*> drawn = tables();
    ASSERT_EQ(drawn.size(), 1u);
    const Insert& table = *drawn[0];
    EXPECT_EQ(table.layer, "Zestawienie");
    EXPECT_DOUBLE_EQ(table.position.x, 10);
    EXPECT_DOUBLE_EQ(table.position.y, 20);

    // The column rules of the block, and its right edge.
    const auto* block = db->record<BlockRecord>(host::TableId::BlockRecord, table.block);
    std::set<double> columns;
    double right = 0;
    for (Handle h : block->entities)
        if (auto* line = dynamic_cast<const Line*>(db->get(h))) {
            if (line->start.x == line->end.x) columns.insert(line->start.x);
            right = std::max(right, std::max(line->start.x, line->end.x));
        }
    ASSERT_EQ(columns.size(), 10u);  // nine columns
    std::vector<double> x(columns.begin(), columns.end());

    std::set<std::string> shown;
    for (const Text* text : textsOf(table)) {
        shown.insert(text->text);
        EXPECT_EQ(text->style, "Drogowy");
        EXPECT_DOUBLE_EQ(text->height, 0.5);
        auto box = currentHost().extents(*text);
        ASSERT_TRUE(box) << text->text;
        // The cell the text's alignment point is in; section titles span the table.
        auto cell = std::upper_bound(x.begin(), x.end(), text->alignPoint.x);
        ASSERT_NE(cell, x.begin());
        ASSERT_NE(cell, x.end());
        const bool title = text->text == "Oznakowanie poziome" || text->text == "Znaki pionowe";
        const double left = title ? 0 : *(cell - 1), end = title ? right : *cell;
        EXPECT_GE(box->min.x, left) << text->text;
        EXPECT_LE(box->max.x, end) << text->text;
    }
    for (const char* cell : {"Lp.", "Do likwidacji", "Oznakowanie poziome", "P-4", "14.40", "60.00",
                             "Znaki pionowe", "A-7", "szt.", "m²"})
        EXPECT_TRUE(shown.count(cell)) << cell;
}

TEST_F(ScheduleCommand, ASelectionCountsOnlyWhatIsSelected) {
    // A window round the first P-4 and the sign's neighbourhood misses the second P-4.
    run("Select\nwindow -1,-1 1,1\nwindow 19,-1 21,1\n\n10,20\n0.5\n\n");
    EXPECT_NE(out.str().find("Descriptions and posts counted: 2."), std::string::npos) << out.str();
    ASSERT_EQ(tables().size(), 1u);
    std::set<std::string> shown;
    for (const Text* text : textsOf(*tables()[0])) shown.insert(text->text);
    EXPECT_TRUE(shown.count("7.20"));
    EXPECT_FALSE(shown.count("14.40"));
}

TEST_F(ScheduleCommand, EnterDrawsNoTableAndTheExportsAreWritten) {
    run("\n\nCsv\n" + path("zestaw") + "\nJson\n" + path("zestaw.json") + "\n\n");
    EXPECT_TRUE(tables().empty());
    std::ifstream csv(path("zestaw.csv"));
    std::stringstream text;
    text << csv.rdbuf();
    EXPECT_NE(text.str().find("1;P-4;Double continuous (0.24 m²/m);m²;14,40;"), std::string::npos)
        << text.str();
    EXPECT_TRUE(std::ifstream(path("zestaw.json")).good());
    EXPECT_NE(out.str().find("Written " + path("zestaw.csv") + "."), std::string::npos);
}

TEST_F(ScheduleCommand, AnExportThatCannotBeWrittenSaysWhy) {
    run("\n\nCsv\n" + path("no/such/folder/zestaw.csv") + "\nNone\n");
    EXPECT_NE(out.str().find("zestaw.csv: cannot be written"), std::string::npos) << out.str();
}

TEST_F(ScheduleCommand, ABadTextHeightDrawsNothing) {
    for (const char* height : {"0", "-2"}) {
        SCOPED_TRACE(height);
        run(std::string("\n10,20\n") + height + "\n\n");
        EXPECT_TRUE(tables().empty());
        EXPECT_NE(out.str().find("The text height must be a number greater than 0"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace wendu
