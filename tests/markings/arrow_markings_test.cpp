// The arrow markings end to end: the command "W_Strzalki" of the command table in the headless
// host, driven by script answers (dialog lines and picks), read back from the saved drawing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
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
#include "records/dialog_memory.h"
#include "records/drawing_settings.h"
#include "tests/support/headless_session.h"
#include "tests/support/installation_drawings.h"

namespace wendu {
namespace {

namespace fs = std::filesystem;
constexpr double kPi = std::numbers::pi;
constexpr double kEps = 1e-9;

// ---- the outlines as the arrows are drawn: x from the tail to the tip, y to the left --------

struct ExpectedOutline {
    const char* block;
    std::size_t count;
    std::vector<Point2> vertices;
};

const std::vector<ExpectedOutline> kOutlines = {
    {"P-8A_D",
     7,
     {{0, -0.075},
      {5.45, -0.075},
      {5.45, -0.375},
      {7.5, 0},
      {5.45, 0.375},
      {5.45, 0.075},
      {0, 0.075}}},
    {"P-8A_K",
     8,
     {{0, 0},
      {0, -0.075},
      {2.95, -0.075},
      {2.95, -0.375},
      {5, 0},
      {2.95, 0.375},
      {2.95, 0.075},
      {0, 0.075}}},
    {"P-8B_D",
     9,
     {{0, -0.375},
      {4.6, -0.375},
      {5.2, 0.225},
      {4, 0.225},
      {5.7, 0.525},
      {7.5, 0.225},
      {6.2, 0.225},
      {5.45, -0.525},
      {0, -0.525}}},
    {"P-8B_K",
     9,
     {{0, -0.525},
      {3.45, -0.525},
      {4.2, 0.225},
      {5, 0.225},
      {3.7, 0.525},
      {2.5, 0.225},
      {3.2, 0.225},
      {2.6, -0.375},
      {0, -0.375}}},
    {"P-8C",
     14,
     {{0, -0.75},
      {3.25, -0.75},
      {4.25, -0.75},
      {5, 0},
      {4.25, 0.75},
      {2.65, 0.75},
      {2.65, 1.05},
      {0.6, 0.675},
      {2.65, 0.3},
      {2.65, 0.6},
      {3.4, 0.6},
      {4, 0},
      {3.4, -0.6},
      {0, -0.6}}},
    {"P-8D_D",
     9,
     {{0, 0.375},
      {4.6, 0.375},
      {5.2, -0.225},
      {4, -0.225},
      {5.7, -0.525},
      {7.5, -0.225},
      {6.2, -0.225},
      {5.45, 0.525},
      {0, 0.525}}},
    {"P-8D_K",
     9,
     {{0, 0.525},
      {3.45, 0.525},
      {4.2, -0.225},
      {5, -0.225},
      {3.7, -0.525},
      {2.5, -0.225},
      {3.2, -0.225},
      {2.6, 0.375},
      {0, 0.375}}},
    {"P-8E_D",
     16,
     {{0, -0.375},
      {1, -0.375},
      {5.45, -0.375},
      {5.45, -0.675},
      {7.5, -0.3},
      {5.45, 0.075},
      {5.45, -0.225},
      {3, -0.225},
      {3.75, 0.375},
      {5.05, 0.375},
      {3.25, 0.675},
      {1.55, 0.375},
      {2.75, 0.375},
      {2, -0.225},
      {1, -0.225},
      {0, -0.225}}},
    {"P-8E_K",
     14,
     {{2.85, 0.675},
      {1.55, 0.975},
      {0.35, 0.675},
      {1.1, 0.675},
      {0.5, 0.075},
      {0, 0.075},
      {0, -0.075},
      {2.95, -0.075},
      {2.95, -0.375},
      {5, 0},
      {2.95, 0.375},
      {2.95, 0.075},
      {1.45, 0.075},
      {2.05, 0.675}}},
    {"P-8F_D",
     16,
     {{0, 0.375},
      {1, 0.375},
      {5.45, 0.375},
      {5.45, 0.675},
      {7.5, 0.3},
      {5.45, -0.075},
      {5.45, 0.225},
      {3, 0.225},
      {3.75, -0.375},
      {5.05, -0.375},
      {3.25, -0.675},
      {1.55, -0.375},
      {2.75, -0.375},
      {2, 0.225},
      {1, 0.225},
      {0, 0.225}}},
    {"P-8F_K",
     14,
     {{2.85, -0.675},
      {1.55, -0.975},
      {0.35, -0.675},
      {1.1, -0.675},
      {0.5, -0.075},
      {0, -0.075},
      {0, 0.075},
      {2.95, 0.075},
      {2.95, 0.375},
      {5, 0},
      {2.95, -0.375},
      {2.95, -0.075},
      {1.45, -0.075},
      {2.05, -0.675}}},
    {"P-8G_D",
     15,
     {{5.2, -0.675},
      {4, -0.675},
      {5.7, -0.975},
      {7.5, -0.675},
      {6.2, -0.675},
      {5.525, 0},
      {6.2, 0.675},
      {7.5, 0.675},
      {5.7, 0.975},
      {4, 0.675},
      {5.2, 0.675},
      {4.6, 0.075},
      {0, 0.075},
      {0, -0.075},
      {4.6, -0.075}}},
    {"P-8G_K",
     15,
     {{4.2, -0.675},
      {3.525, 0},
      {4.2, 0.675},
      {5, 0.675},
      {3.7, 0.975},
      {2.5, 0.675},
      {3.25, 0.675},
      {2.65, 0.075},
      {0, 0.075},
      {0, -0.075},
      {2.65, -0.075},
      {3.25, -0.675},
      {2.5, -0.675},
      {3.7, -0.975},
      {5, -0.675}}},
    {"P-8H_D", 21, {{1.15, 0.075},  {1.75, 0.675},  {0.5, 0.675},   {2.2, 0.975},   {4, 0.675},
                    {2.7, 0.675},   {2.1, 0.075},   {5.45, 0.075},  {5.45, 0.375},  {7.5, 0},
                    {5.45, -0.375}, {5.45, -0.075}, {2.1, -0.075},  {2.7, -0.675},  {4, -0.675},
                    {2.2, -0.975},  {0.5, -0.675},  {1.75, -0.675}, {1.15, -0.075}, {0, -0.075},
                    {0, 0.075}}},
    {"P-8H_K", 21, {{5, 0},         {2.95, -0.375}, {2.95, -0.075}, {1.45, -0.075}, {2.05, -0.675},
                    {2.85, -0.675}, {1.55, -0.975}, {0.35, -0.675}, {1.1, -0.675},  {0.5, -0.075},
                    {0, -0.075},    {0, 0.075},     {0.5, 0.075},   {1.1, 0.675},   {0.35, 0.675},
                    {1.55, 0.975},  {2.85, 0.675},  {2.05, 0.675},  {1.45, 0.075},  {2.95, 0.075},
                    {2.95, 0.375}}},
    {"P-8I",
     18,
     {{0.6, 0.825},
      {2.65, 0.45},
      {2.65, 0.75},
      {2.85, 0.75},
      {3.6, 0},
      {3, -0.6},
      {0, -0.6},
      {0, -0.75},
      {5.45, -0.75},
      {5.45, -1.05},
      {7.5, -0.675},
      {5.45, -0.3},
      {5.45, -0.6},
      {4, -0.6},
      {4.6, 0},
      {3.7, 0.9},
      {2.65, 0.9},
      {2.65, 1.2}}},
    {"P-9A",
     8,
     {{2.2414, -0.15},
      {1.1414, -0.15},
      {5, 1.45},
      {4.1793, -0.15},
      {3.1793, -0.15},
      {1.7, -1.45},
      {0, -1.45},
      {2.2287, -0.15}}},
    {"P-9B",
     8,
     {{2.2414, 0.15},
      {1.1414, 0.15},
      {5, -1.45},
      {4.1793, 0.15},
      {3.1793, 0.15},
      {1.7, 1.45},
      {0, 1.45},
      {2.2287, 0.15}}},
};

// ---- the installation and the session ------------------------------------------------------

// The horizontal description with the default tags, and one tag no arrow writes.
const std::vector<std::string> kDescriptionTags = {"Additional", "Symbol",     "Length", "Area",
                                                   "State",      "Area_of_rm", "Remark"};

void writeInstallation(const fs::path& dir) {
    test_support::writeDrawingFile(
        test_support::descriptionDrawing(kDescriptionTags),
        dir / "Templates" / "Description" / "P_Description_Horizontal.dxf");
}

// The drawing as saved and read again.
struct Saved : test_support::SavedDrawing {
    // The arrows: every reference but the description's.
    std::vector<const Insert*> arrows() const {
        std::vector<const Insert*> out;
        for (const Entity* e : model())
            if (auto* insert = dynamic_cast<const Insert*>(e);
                insert && insert->block != "P_Description_Horizontal")
                out.push_back(insert);
        return out;
    }
    const LwPolyline* leader() const {
        for (const Entity* e : model())
            if (auto* p = dynamic_cast<const LwPolyline*>(e)) return p;
        return nullptr;
    }
};

// One Insert in the dialog: the arrow, its form and state when set, the three picks and the
// leader (from (20, 5) to (22, 6)) or Enter at its first point.
struct ArrowRun {
    std::string code{};
    std::string form{};   // empty: the form the dialog shows
    std::string state{};  // empty: the state the dialog shows
    std::string first = "0,0", second = "10,0", insertion = "3,2";
    bool leader = true;
};

std::string stepOf(const ArrowRun& run) {
    std::string s = "Arrow = " + run.code + "\n";
    if (!run.form.empty()) s += "Form = " + run.form + "\n";
    if (!run.state.empty()) s += "State = " + run.state + "\n";
    s += "press Insert\n" + run.first + "\n" + run.second + "\n" + run.insertion + "\n";
    return s + (run.leader ? "20,5\n22,6\n\n" : "\n");
}

std::string scriptOf(const std::vector<ArrowRun>& runs) {
    std::string s = "W_Strzalki\n";
    for (const ArrowRun& run : runs) s += stepOf(run);
    return s + "press Close\n";
}

class ArrowMarkings : public ::testing::Test, protected test_support::HeadlessSession<> {
  protected:
    ArrowMarkings() : HeadlessSession("wendu_arrow_markings_") { writeInstallation(dir); }

    // A new drawing; `prepare` may change it before the script runs. False when the script
    // was refused (an answer the dialog does not take).
    bool run(const std::string& script, const std::function<void()>& prepare = {}) {
        host::HostOptions options;
        options.installDir = dir.string();
        startSession(script, options);
        if (!addCommands({"W_Strzalki"})) return false;
        if (prepare) prepare();
        return host->runCommands();
    }

    void insert(const std::vector<ArrowRun>& runs, const std::function<void()>& prepare = {}) {
        ASSERT_TRUE(run(scriptOf(runs), prepare)) << host->error() << out.str();
    }

    Saved saved() { return test_support::savedCopy<Saved>(*db); }
};

Point2 parsePoint(const std::string& text) {
    const std::size_t comma = text.find(',');
    return {std::stod(text.substr(0, comma)), std::stod(text.substr(comma + 1))};
}

// ---- the arrow in the drawing ----------------------------------------------------------------

TEST_F(ArrowMarkings, ArrowLiesFromItsTailAlongTheDirectionWithItsDescription) {
    struct Case {
        ArrowRun run;
        const char* block;
        double length;  // from the tail to the tip
        const char* lengthText;
        const char* areaText;
    } cases[] = {
        {{.code = "P-8A", .form = "Short"}, "P-8A_K", 5, "Short", "1.21"},
        {{.code = "P-8A", .form = "Long", .first = "4,1", .second = "4,9", .insertion = "-2,3"},
         "P-8A_D",
         7.5,
         "Long",
         "1.59"},
        {{.code = "P-8B", .form = "Short", .first = "10,5", .second = "2,5", .insertion = "8,-1"},
         "P-8B_K",
         5,
         "Short",
         "1.49"},
        {{.code = "P-8G", .first = "1,1", .second = "4,5", .insertion = "0,0"},  // the first form
         "P-8G_D",
         7.5,
         "Long",
         "3.07"},
        {{.code = "P-8C", .first = "0,0", .second = "-3,-4", .insertion = "5,5"},
         "P-8C",
         5,
         "",
         "2.87"},
        {{.code = "P-9B", .insertion = "1,-1"}, "P-9B", 5, "", "4.15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        insert({c.run});
        const Saved s = saved();
        const auto arrows = s.arrows();
        ASSERT_EQ(arrows.size(), 1u) << out.str();
        const Insert& arrow = *arrows[0];
        EXPECT_EQ(arrow.block, c.block);

        const Point2 a = parsePoint(c.run.first), b = parsePoint(c.run.second);
        const Point2 at = parsePoint(c.run.insertion);
        const double direction = std::atan2(b.y - a.y, b.x - a.x);
        EXPECT_NEAR(std::remainder(arrow.rotation - direction * 180 / kPi, 360), 0, 1e-9);
        EXPECT_NEAR(arrow.position.x, at.x, kEps);
        EXPECT_NEAR(arrow.position.y, at.y, kEps);
        EXPECT_DOUBLE_EQ(arrow.scale.x, 1);
        EXPECT_DOUBLE_EQ(arrow.scale.y, 1);

        // The outline placed in the drawing: its tail on the insertion point across the
        // direction, its tip `length` further along it.
        const BlockRecord* block = s.block(c.block);
        ASSERT_TRUE(block);
        const LwPolyline* outline = nullptr;
        for (const Entity* e : s.entitiesOf(*block))
            if (auto* p = dynamic_cast<const LwPolyline*>(e)) outline = p;
        ASSERT_TRUE(outline);
        const double r = arrow.rotation * kPi / 180;
        double nearest = 1e300, farthest = -1e300;
        for (const LwVertex& v : outline->vertices) {
            const double x = at.x + v.x * std::cos(r) - v.y * std::sin(r);
            const double y = at.y + v.x * std::sin(r) + v.y * std::cos(r);
            const double along =
                (x - at.x) * std::cos(direction) + (y - at.y) * std::sin(direction);
            nearest = std::min(nearest, along);
            farthest = std::max(farthest, along);
        }
        EXPECT_NEAR(nearest, 0, 1e-9);
        EXPECT_NEAR(farthest, c.length, 1e-9);

        const Insert* description = s.inserts("P_Description_Horizontal").empty()
                                        ? nullptr
                                        : s.inserts("P_Description_Horizontal").front();
        ASSERT_TRUE(description);
        EXPECT_NEAR(description->position.x, 22, kEps);
        EXPECT_NEAR(description->position.y, 6, kEps);
        EXPECT_NEAR(description->rotation, arrow.rotation, 1e-9);
        EXPECT_DOUBLE_EQ(description->scale.x, 1);  // the description scale, no unit factor
        auto texts = s.texts(*description);
        EXPECT_EQ(texts["Symbol"], c.run.code);
        EXPECT_EQ(texts["Length"], c.lengthText);
        EXPECT_EQ(texts["Area"], c.areaText);
        EXPECT_EQ(texts["State"], "Desi.");
        EXPECT_EQ(texts["Area_of_rm"], "");
        EXPECT_EQ(texts["Additional"], "-");
        EXPECT_EQ(texts["Remark"], "-");

        const auto groups = s.groups();
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_TRUE(groups[0]->unnamed);
        EXPECT_TRUE(groups[0]->selectable);
        ASSERT_TRUE(s.leader());
        EXPECT_EQ(groups[0]->entities,
                  (std::vector<Handle>{arrow.handle, s.leader()->handle, description->handle}));
    }
}

TEST_F(ArrowMarkings, BlocksAreMadeOnceAndReusedByName) {
    // A drawing's own "P-8C" is used as it stands, however it is drawn.
    auto ownP8C = [] {
        const ObjectId block = GetOrCreateBlock("P-8C");
        auto circle = std::make_unique<Circle>();
        circle->radius = 1;
        AppendToBlock(std::move(circle), block);
    };
    insert({{.code = "P-8A", .form = "Short"},
            {.code = "P-8A", .form = "Short", .insertion = "3,6", .leader = false},
            {.code = "P-8C", .insertion = "3,10", .leader = false}},
           ownP8C);
    const Saved s = saved();
    EXPECT_EQ(s.inserts("P-8A_K").size(), 2u);
    const BlockRecord* arrow = s.block("P-8A_K");
    ASSERT_TRUE(arrow);
    EXPECT_EQ(arrow->entities.size(), 2u);
    int named = 0;
    for (const auto& [handle, object] : s.db.objects())
        if (auto* b = dynamic_cast<const BlockRecord*>(object.get()); b && b->name == "P-8A_K")
            ++named;
    EXPECT_EQ(named, 1);

    EXPECT_EQ(s.inserts("P-8C").size(), 1u);
    const BlockRecord* own = s.block("P-8C");
    ASSERT_TRUE(own);
    ASSERT_EQ(own->entities.size(), 1u);
    EXPECT_TRUE(dynamic_cast<const Circle*>(s.db.getAs<Entity>(own->entities[0])));
}

TEST_F(ArrowMarkings, EveryBlockIsItsOutlineFilledSolid) {
    // All eighteen blocks, each made by inserting it.
    std::vector<ArrowRun> runs;
    for (const ExpectedOutline& o : kOutlines) {
        const std::string name = o.block;
        ArrowRun run{.code = name.substr(0, name.find('_')), .leader = false};
        if (name.ends_with("_D")) run.form = "Long";
        if (name.ends_with("_K")) run.form = "Short";
        runs.push_back(run);
    }
    insert(runs);
    const Saved s = saved();
    EXPECT_EQ(s.arrows().size(), kOutlines.size());
    for (const ExpectedOutline& o : kOutlines) {
        SCOPED_TRACE(o.block);
        EXPECT_EQ(s.inserts(o.block).size(), 1u);
        const BlockRecord* block = s.block(o.block);
        ASSERT_TRUE(block);
        EXPECT_EQ(block->base, (Vec3{0, 0, 0}));
        const auto entities = s.entitiesOf(*block);
        ASSERT_EQ(entities.size(), 2u);
        auto* outline = dynamic_cast<const LwPolyline*>(entities[0]);
        auto* hatch = dynamic_cast<const Hatch*>(entities[1]);
        ASSERT_TRUE(outline && hatch);

        EXPECT_TRUE(outline->closed);
        EXPECT_EQ(outline->layer, "0");
        EXPECT_FALSE(outline->hasConstantWidth);
        ASSERT_EQ(outline->vertices.size(), o.count);
        ASSERT_EQ(o.vertices.size(), o.count);
        for (std::size_t i = 0; i < o.count; ++i) {
            const LwVertex& v = outline->vertices[i];
            EXPECT_NEAR(v.x, o.vertices[i].x, kEps) << "vertex " << i;
            EXPECT_NEAR(v.y, o.vertices[i].y, kEps) << "vertex " << i;
            EXPECT_EQ(v.bulge, 0) << "vertex " << i;
            EXPECT_EQ(v.startWidth, 0);
            EXPECT_EQ(v.endWidth, 0);
        }

        EXPECT_EQ(hatch->pattern, "SOLID");
        EXPECT_TRUE(hatch->solid);
        EXPECT_TRUE(hatch->associative);
        EXPECT_EQ(hatch->color, 0);  // by block
        EXPECT_EQ(hatch->layer, "0");
        ASSERT_EQ(hatch->paths.size(), 1u);
        EXPECT_EQ(hatch->paths[0].sources, (std::vector<Handle>{outline->handle}));
    }
}

// ---- the dialog ------------------------------------------------------------------------------

TEST_F(ArrowMarkings, FormIsOfferedOnlyForArrowsWithTwoForms) {
    for (const char* code : {"P-8C", "P-8I", "P-9A", "P-9B"}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(run(std::string("W_Strzalki\nArrow = ") + code + "\nForm = Short\n"));
        EXPECT_NE(host->error().find("Form"), std::string::npos) << host->error();
    }
    // The form comes back with a two-form arrow and keeps its index meanwhile.
    insert({{.code = "P-8A", .form = "Short", .leader = false},
            {.code = "P-8C", .insertion = "3,6", .leader = false},
            {.code = "P-8D", .insertion = "3,10", .leader = false}});
    const Saved s = saved();
    EXPECT_EQ(s.inserts("P-8A_K").size(), 1u);
    EXPECT_EQ(s.inserts("P-8C").size(), 1u);
    EXPECT_EQ(s.inserts("P-8D_K").size(), 1u);
}

TEST_F(ArrowMarkings, NothingIsDrawnWithoutARowOrAPoint) {
    struct Case {
        const char* name;
        const char* script;
    } cases[] = {
        {"no row marked", "W_Strzalki\npress Insert\npress Close\n"},
        {"no first point", "W_Strzalki\nArrow = P-8A\npress Insert\n\npress Close\n"},
        {"no second point", "W_Strzalki\nArrow = P-8A\npress Insert\n0,0\n\npress Close\n"},
        {"no insertion point",
         "W_Strzalki\nArrow = P-8A\npress Insert\n0,0\n10,0\n\npress Close\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(run(c.script)) << host->error() << out.str();
        const Saved s = saved();
        EXPECT_TRUE(s.model().empty());
        EXPECT_FALSE(s.block("P-8A_D"));
        EXPECT_TRUE(s.groups().empty());
    }
}

TEST_F(ArrowMarkings, StateLayerAndGroupingFollowTheSettings) {
    struct Case {
        const char* name;
        bool group;
        bool leader;
        std::size_t grouped;  // entities of the one group; 0: no group
    } cases[] = {
        {"with description", true, true, 3},
        {"without leader, the arrow is grouped alone", true, false, 1},
        {"grouping off", false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto prepare = [&] {
            auto layer = std::make_unique<Layer>();
            layer->name = "Usuniete";
            db->addRecord(host::TableId::Layer, std::move(layer));
            DrawingSettings settings = DefaultDrawingSettings();
            settings.deletedLayer = "Usuniete";
            settings.groupElements = c.group;
            settings.descriptionScale = 2.5;
            ASSERT_TRUE(WriteDrawingSettings(settings));
        };
        insert({{.code = "P-8E", .form = "Long", .state = "Deleted", .leader = c.leader}}, prepare);
        const Saved s = saved();
        const auto arrows = s.arrows();
        ASSERT_EQ(arrows.size(), 1u);
        EXPECT_EQ(arrows[0]->layer, "Usuniete");
        EXPECT_DOUBLE_EQ(arrows[0]->scale.x, 1);  // arrows are not scaled
        const auto descriptions = s.inserts("P_Description_Horizontal");
        ASSERT_EQ(descriptions.size(), c.leader ? 1u : 0u);
        if (c.leader) {
            EXPECT_EQ(descriptions[0]->layer, "Usuniete");
            EXPECT_EQ(s.leader()->layer, "Usuniete");
            EXPECT_DOUBLE_EQ(descriptions[0]->scale.x, 2.5);
            EXPECT_EQ(s.texts(*descriptions[0])["State"], "Dele.");
        }
        const auto groups = s.groups();
        ASSERT_EQ(groups.size(), c.grouped ? 1u : 0u);
        if (c.grouped) {
            EXPECT_EQ(groups[0]->entities.size(), c.grouped);
        }
    }
}

TEST_F(ArrowMarkings, StateIsRememberedAndTheRowIsNot) {
    auto memory = std::make_unique<DialogMemory>();
    memory->stateIndex = 2;  // "Existing"
    memory->listRow = 4;
    ReplaceDialogMemory(std::move(memory));
    // The list opens without a mark: Insert at once draws nothing.
    ASSERT_TRUE(
        run("W_Strzalki\npress Insert\nArrow = P-9A\npress Insert\n0,0\n1,0\n3,2\n20,5\n"
            "22,6\n\nState = Deleted\npress Close\n"))
        << host->error() << out.str();
    const Saved s = saved();
    ASSERT_EQ(s.inserts("P-9A").size(), 1u);
    const auto descriptions = s.inserts("P_Description_Horizontal");
    ASSERT_EQ(descriptions.size(), 1u);
    EXPECT_EQ(s.texts(*descriptions[0])["State"], "Exis.");
    EXPECT_EQ(CurrentDialogMemory()->stateIndex, 3);
    EXPECT_EQ(CurrentDialogMemory()->listRow, 4);
}

}  // namespace
}  // namespace wendu
