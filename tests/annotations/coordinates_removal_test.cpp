// The coordinate label "W_Wspolrzedne" and the removal marking "W_Likwidacja" end to end: the
// commands of the command table in the headless host, driven by script answers, read back from
// the saved drawing and, for the finished drawings, by an independent reader (ezdxf).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "core/command_table.h"
#include "core/input.h"
#include "core/install_paths.h"
#include "drawing/block_library.h"
#include "drawing/drawing_services.h"
#include "host/database/database.h"
#include "host/dxf/dxf_reader.h"
#include "host/database/dxf_tag.h"
#include "host/dxf/dxf_writer.h"
#include "host/session/headless_host.h"
#include "records/dialog_memory.h"
#include "records/drawing_settings.h"
#include "tests/support/ezdxf_check.h"
#include "tests/support/headless_session.h"
#include "tests/support/selection_sets.h"

namespace wendu {
namespace {

namespace fs = std::filesystem;
constexpr double kPi = std::numbers::pi;
constexpr double kEps = 1e-9;

// The headless host with a CAD host's group picking on top: while "PICKSTYLE" has its bit 1
// set, a picked object brings along every member of its selectable groups that passes the
// filter. It also notes the value "PICKSTYLE" had while each selection was asked for.
class GroupPickingHost : public host::HeadlessHost {
  public:
    GroupPickingHost(host::Database& db, host::LineSource& source, std::ostream& out,
                     const host::HostOptions& options)
        : HeadlessHost(db, source, out, options), db_(db) {}

    int select(const SelectionFilter& filter, SelectionSet& set) override {
        int style = 0;
        getSysVar("PICKSTYLE", style);
        pickStylesWhileSelecting.push_back(style);
        SelectionSet picked = 0;
        const int status = HeadlessHost::select(filter, picked);
        if (status != kNormal) return status;
        std::vector<ObjectId> chosen;
        std::int64_t length = 0;
        HeadlessHost::selectionLength(picked, length);
        for (std::int64_t i = 0; i < length; ++i)
            chosen.push_back(HeadlessHost::selectionItem(picked, i));
        HeadlessHost::freeSelection(picked);
        if (style & 1) {
            const std::vector<ObjectId> direct = chosen;
            for (const auto& [handle, object] : db_.objects()) {
                auto* group = dynamic_cast<const Group*>(object.get());
                if (!group || !group->selectable) continue;
                bool touched = false;
                for (Handle member : group->entities)
                    touched = touched || std::count(direct.begin(), direct.end(), member);
                if (!touched) continue;
                for (Handle member : group->entities)
                    if (std::count(chosen.begin(), chosen.end(), member) == 0 &&
                        db_.getAs<Insert>(member))
                        chosen.push_back(member);
            }
        }
        set = sets_.add(chosen);
        return kNormal;
    }
    int selectionLength(SelectionSet set, std::int64_t& length) override {
        return sets_.length(set, length);
    }
    ObjectId selectionItem(SelectionSet set, std::int64_t index) override {
        return sets_.item(set, index);
    }
    void freeSelection(SelectionSet set) override { sets_.free(set); }

    std::vector<int> pickStylesWhileSelecting;

  private:
    host::Database& db_;
    test_support::SelectionSets sets_{1000};
};

// The drawing as saved and read again.
struct Saved : test_support::SavedDrawing {
    const Insert* insertOf(const std::string& block) const {
        for (const Insert* i : all<Insert>())
            if (i->block == block) return i;
        return nullptr;
    }
    std::vector<std::string> attributeLayers(const Insert& insert) const {
        std::vector<std::string> out;
        for (Handle h : insert.attribs) out.push_back(db.getAs<Attrib>(h)->layer);
        return out;
    }
};

// What ezdxf sees in a saved drawing: the audit's error count and, one line each, the plain
// text of every multi-line text and the annotation handle of every leader.
using ReaderView = test_support::EzdxfRun;

ReaderView readWithEzdxf(const fs::path& drawing) {
    return test_support::readWithEzdxf(
        drawing,
        "for e in d.modelspace():\n"
        "    if e.dxftype() == 'MTEXT':\n"
        "        print('mtext', e.dxf.handle, repr(e.plain_text()))\n"
        "    if e.dxftype() == 'LEADER':\n"
        "        print('leader', e.dxf.get('annotation_handle', '-'), e.dxf.has_arrowhead)\n"
        "    if e.dxftype() == 'LWPOLYLINE':\n"
        "        print('lwpolyline', e.dxf.color, e.dxf.layer, [tuple(round(v, 6) for v in p) "
        "for p in e.get_points('xyseb')])\n");
}

class Annotations : public ::testing::Test,
                    protected test_support::HeadlessSession<GroupPickingHost> {
  protected:
    Annotations() : HeadlessSession("wendu_coordinates_removal_") {}

    // A new drawing; `prepare` builds it before the script runs. False when the script was
    // refused.
    bool run(const std::string& script, const std::function<void()>& prepare = {}) {
        host::HostOptions options;
        options.installDir = dir.string();
        startSession(script, options);
        if (!addCommands({"W_Wspolrzedne", "W_Likwidacja"})) return false;
        if (prepare) prepare();
        return host->runCommands();
    }
    void runOk(const std::string& script, const std::function<void()>& prepare = {}) {
        ASSERT_TRUE(run(script, prepare)) << host->error() << out.str();
    }

    Saved saved() { return test_support::savedCopy<Saved>(*db); }

    // The drawing saved to a file and read by ezdxf; the test is skipped without ezdxf.
    ReaderView independentView() {
        const fs::path file = dir / "drawing.dxf";
        auto written = host::writeDxfFile(*db, file.string());
        EXPECT_TRUE(written.ok) << written.error;
        ReaderView view = readWithEzdxf(file);
        return view;
    }
};

// ---- coordinate label ------------------------------------------------------------------------

TEST_F(Annotations, LabelShowsTheLeaderStartInUserCoordinatesAtItsEnd) {
    struct Case {
        const char* name;
        std::string ucs;                 // host commands before the label
        std::vector<std::string> picks;  // leader points as typed (user coordinates)
        const char* text;
        Point3 worldStart, worldEnd;
    } cases[] = {
        {"world", "", {"1.5,2.25", "4,3"}, "X=1.5000\\PY=2.2500", {1.5, 2.25, 0}, {4, 3, 0}},
        {"three points, negative and rounded",
         "",
         {"-3.12345,0", "0,5", "2,6"},
         "X=-3.1235\\PY=0.0000",
         {-3.12345, 0, 0},
         {2, 6, 0}},
        {"moved user system",
         "UCS\n10,20\n0\n",
         {"1.5,2.25", "4,3"},
         "X=1.5000\\PY=2.2500",
         {11.5, 22.25, 0},
         {14, 23, 0}},
        {"turned user system",
         "UCS\n0,0\n90\n",
         {"1.5,2.25", "4,3"},
         "X=1.5000\\PY=2.2500",
         {-2.25, 1.5, 0},
         {-3, 4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string script = c.ucs + "W_Wspolrzedne\n";
        for (const std::string& p : c.picks) script += p + "\n";
        runOk(script + "\n");
        const Saved s = saved();
        const auto leaders = s.all<Leader>();
        const auto texts = s.all<MText>();
        ASSERT_EQ(leaders.size(), 1u) << out.str();
        ASSERT_EQ(texts.size(), 1u);
        const Leader& leader = *leaders[0];
        const MText& text = *texts[0];
        EXPECT_FALSE(leader.arrowHead);
        ASSERT_EQ(leader.vertices.size(), c.picks.size());
        EXPECT_NEAR(leader.vertices.front().x, c.worldStart.x, kEps);
        EXPECT_NEAR(leader.vertices.front().y, c.worldStart.y, kEps);
        EXPECT_EQ(text.contents, c.text);
        EXPECT_NEAR(text.location.x, c.worldEnd.x, kEps);
        EXPECT_NEAR(text.location.y, c.worldEnd.y, kEps);
        EXPECT_DOUBLE_EQ(text.height, 1.0);
        EXPECT_EQ(text.layer, "0");
        EXPECT_EQ(leader.annotation, text.handle);
        EXPECT_EQ(leader.creation, 0);
        EXPECT_EQ(text.reactors, std::vector<Handle>{leader.handle});
    }
}

TEST_F(Annotations, IndependentReaderSeesTwoLinesAttachedToTheLeader) {
    runOk("W_Wspolrzedne\n1.5,2.25\n4,3\n\n");
    const Saved s = saved();
    ASSERT_EQ(s.all<MText>().size(), 1u);
    const ReaderView view = independentView();
    if (view.status == 77 || view.status == -1) GTEST_SKIP() << "ezdxf is not available";
    ASSERT_EQ(view.status, 0) << view.output;
    EXPECT_NE(view.output.find("audit 0\n"), std::string::npos) << view.output;
    EXPECT_NE(view.output.find("'X=1.5000\\nY=2.2500'"), std::string::npos) << view.output;
    const std::string handle = host::formatHandle(s.all<MText>()[0]->handle);
    EXPECT_NE(view.output.find("leader " + handle + " 0"), std::string::npos) << view.output;
}

TEST_F(Annotations, NoLabelWithoutALeader) {
    for (const char* answers : {"*cancel*\n", "\n", "1,1\n\n", "1,1\n*cancel*\n"}) {
        SCOPED_TRACE(answers);
        runOk(std::string("W_Wspolrzedne\n") + answers);
        const Saved s = saved();
        EXPECT_TRUE(s.model().empty()) << out.str();
    }
}

// ---- removal marking -------------------------------------------------------------------------

constexpr char kDeletedLayer[] = "Usunięte";

// Settings whose three description blocks keep their state in tags of their own, so that the
// tag of each block's position is the one that must change.
DrawingSettings removalSettings() {
    DrawingSettings s = DefaultDrawingSettings();
    s.deletedLayer = kDeletedLayer;
    s.horizontalStateTag = "Stan_H";
    s.verticalStateTag = "Stan_V";
    s.signalStateTag = "Stan_S";
    return s;
}

ObjectId addLayer(const std::string& name, bool locked = false) {
    auto layer = std::make_unique<Layer>();
    layer->name = name;
    if (locked) layer->flags |= Layer::kLocked;
    return currentHost().addRecord("LAYER", std::move(layer));
}

// A block: a rectangle of w x h from the origin, and attribute definitions with defaults.
void defineBlock(const std::string& name, double w, double h,
                 const std::vector<std::pair<std::string, std::string>>& attributes = {}) {
    const ObjectId block = GetOrCreateBlock(name);
    auto frame = std::make_unique<LwPolyline>();
    frame->vertices = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    frame->closed = true;
    AppendToBlock(std::move(frame), block);
    double y = h;
    for (const auto& [tag, value] : attributes) {
        auto attdef = std::make_unique<AttDef>();
        attdef->tag = tag;
        attdef->text = value;
        attdef->position = {0.1, y -= 0.3, 0};
        attdef->height = 0.2;
        AppendToBlock(std::move(attdef), block);
    }
}

ObjectId place(const std::string& block, Point3 at, double degrees = 0, double scale = 1,
               const std::string& layer = "0") {
    const ObjectId id = InsertBlockReference(block, at, {scale, scale, scale}, degrees * kPi / 180);
    if (auto insert = currentHost().open<Insert>(id, OpenMode::Write)) {
        insert->layer = layer;
        for (Handle a : insert->attribs)
            if (auto attribute = currentHost().open<Attrib>(a, OpenMode::Write))
                attribute->layer = layer;
    }
    return id;
}

// The descriptions of the settings above, each with the common "State" tag beside its own.
void defineDescriptions(const DrawingSettings& s) {
    defineBlock(s.horizontalDescriptionBlock, 4, 2,
                {{"Symbol", "P-4"}, {"State", "Desi."}, {"Stan_H", "Desi."}, {"Length", "12"}});
    defineBlock(s.verticalDescriptionBlock, 4, 2,
                {{"Symbol", "A-7"}, {"State", "Exis."}, {"Stan_V", "Exis."}});
    defineBlock(s.signalDescriptionBlock, 4, 2,
                {{"Sygnalizator", "s_a1"}, {"State", "-"}, {"Stan_S", "-"}});
}

TEST_F(Annotations, RotatedBlockIsCrossedAlongItsAxisAlignedExtents) {
    struct Case {
        double degrees, scale;
        Point3 at;
    } cases[] = {{0, 1, {10, 5, 0}}, {30, 1, {10, 5, 0}}, {-120, 2.5, {-4, 7, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        runOk("W_Likwidacja\nall\n\n", [&] {
            WriteDrawingSettings(removalSettings());
            addLayer(kDeletedLayer);
            defineBlock("Znak", 2, 1);
            place("Znak", c.at, c.degrees, c.scale);
        });
        const Saved s = saved();
        const Insert* sign = s.insertOf("Znak");
        ASSERT_TRUE(sign);
        EXPECT_EQ(sign->layer, kDeletedLayer);

        // The corners of the turned rectangle, and their box.
        const double r = c.degrees * kPi / 180;
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
        for (auto [u, v] : {std::pair{0.0, 0.0}, {2.0, 0.0}, {2.0, 1.0}, {0.0, 1.0}}) {
            const double x = c.at.x + c.scale * (u * std::cos(r) - v * std::sin(r));
            const double y = c.at.y + c.scale * (u * std::sin(r) + v * std::cos(r));
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
        const auto crosses = s.all<LwPolyline>();
        ASSERT_EQ(crosses.size(), 2u) << out.str();
        const Point2 expected[2][2] = {{{minX, minY}, {maxX, maxY}}, {{minX, maxY}, {maxX, minY}}};
        for (int i = 0; i < 2; ++i) {
            const LwPolyline& cross = *crosses[static_cast<std::size_t>(i)];
            ASSERT_EQ(cross.vertices.size(), 2u);
            for (int k = 0; k < 2; ++k) {
                EXPECT_NEAR(cross.vertices[static_cast<std::size_t>(k)].x, expected[i][k].x, 1e-9);
                EXPECT_NEAR(cross.vertices[static_cast<std::size_t>(k)].y, expected[i][k].y, 1e-9);
            }
            EXPECT_DOUBLE_EQ(cross.vertices[0].startWidth, 0.1);
            EXPECT_DOUBLE_EQ(cross.vertices[0].endWidth, 0.1);
            EXPECT_EQ(cross.color, 1);
            EXPECT_EQ(cross.layer, kDeletedLayer);
        }
    }
}

TEST_F(Annotations, DescriptionsGetDeletedInTheirStateTagAndNoCross) {
    const DrawingSettings settings = removalSettings();
    runOk("W_Likwidacja\nall\n\n", [&] {
        WriteDrawingSettings(settings);
        addLayer(kDeletedLayer);
        defineDescriptions(settings);
        place(settings.horizontalDescriptionBlock, {0, 0, 0}, 15);
        place(settings.verticalDescriptionBlock, {10, 0, 0});
        place(settings.signalDescriptionBlock, {20, 0, 0}, 90);
    });
    const Saved s = saved();
    EXPECT_TRUE(s.all<LwPolyline>().empty()) << "descriptions are not crossed out";
    struct Expected {
        std::string block;
        std::map<std::string, std::string> texts;
    } expected[] = {
        {settings.horizontalDescriptionBlock,
         {{"Symbol", "P-4"}, {"State", "Desi."}, {"Stan_H", "Deleted"}, {"Length", "12"}}},
        {settings.verticalDescriptionBlock,
         {{"Symbol", "A-7"}, {"State", "Exis."}, {"Stan_V", "Deleted"}}},
        {settings.signalDescriptionBlock,
         {{"Sygnalizator", "s_a1"}, {"State", "-"}, {"Stan_S", "Deleted"}}},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.block);
        const Insert* description = s.insertOf(e.block);
        ASSERT_TRUE(description);
        EXPECT_EQ(s.texts(*description), e.texts);
        EXPECT_EQ(description->layer, kDeletedLayer);
        for (const std::string& layer : s.attributeLayers(*description))
            EXPECT_EQ(layer, kDeletedLayer);
    }
}

TEST_F(Annotations, MissingDeletedLayerOrLockedObjectKeepsTheLayer) {
    const DrawingSettings settings = removalSettings();
    // The deleted layer missing: objects keep their layers but are still marked; the cross
    // takes the sign's own layer.
    runOk("W_Likwidacja\nall\n\n", [&] {
        WriteDrawingSettings(settings);
        addLayer("Znaki");
        defineDescriptions(settings);
        defineBlock("Znak", 2, 1);
        place("Znak", {0, 0, 0}, 0, 1, "Znaki");
        place(settings.verticalDescriptionBlock, {10, 0, 0}, 0, 1, "Znaki");
    });
    {
        const Saved s = saved();
        EXPECT_EQ(s.insertOf("Znak")->layer, "Znaki");
        EXPECT_EQ(s.texts(*s.insertOf(settings.verticalDescriptionBlock))["Stan_V"], "Deleted");
        ASSERT_EQ(s.all<LwPolyline>().size(), 2u);
        for (const LwPolyline* cross : s.all<LwPolyline>()) EXPECT_EQ(cross->layer, "Znaki");
    }
    // An object on a locked layer does not open for writing: it is left alone, the others
    // are marked.
    runOk("W_Likwidacja\nall\n\n", [&] {
        WriteDrawingSettings(settings);
        addLayer(kDeletedLayer);
        addLayer("Zamknięta", true);
        defineDescriptions(settings);
        defineBlock("Znak", 2, 1);
        place("Znak", {0, 0, 0}, 0, 1, "Zamknięta");
        place(settings.verticalDescriptionBlock, {10, 0, 0}, 0, 1, "Zamknięta");
        place("Znak", {20, 0, 0});
    });
    {
        const Saved s = saved();
        std::vector<std::string> signLayers;
        for (const Insert* i : s.all<Insert>())
            if (i->block == "Znak") signLayers.push_back(i->layer);
        EXPECT_EQ(signLayers, (std::vector<std::string>{"Zamknięta", kDeletedLayer}));
        EXPECT_EQ(s.texts(*s.insertOf(settings.verticalDescriptionBlock))["Stan_V"], "Exis.");
        EXPECT_EQ(s.all<LwPolyline>().size(), 2u) << "only the free sign is crossed out";
    }
}

TEST_F(Annotations, GroupMembersArePickedOneByOneAndPickStyleIsRestored) {
    const DrawingSettings settings = removalSettings();
    // A sign and its description tied into one group; the user picks the sign only.
    auto drawing = [&](int pickStyle) {
        return [&, pickStyle] {
            WriteDrawingSettings(settings);
            addLayer(kDeletedLayer);
            defineDescriptions(settings);
            defineBlock("Znak", 2, 1);
            const ObjectId sign = place("Znak", {0, 0, 0});
            const ObjectId description = place(settings.verticalDescriptionBlock, {5, 0, 0});
            Opened<Group> group = CreateGroup("*");
            const ObjectId id = group.id();
            group.close();
            currentHost().addToGroup(id, sign);
            currentHost().addToGroup(id, description);
            SetSysVarShort("PICKSTYLE", pickStyle);
        };
    };
    struct Case {
        const char* name;
        int pickStyle;
        const char* selection;
        bool changed;
    } cases[] = {
        {"groups picked whole", 1, "1,0.5\n\n", true},
        {"groups and hatches", 3, "1,0.5\n\n", true},
        {"single objects already", 0, "1,0.5\n\n", true},
        {"cancelled", 1, "*cancel*\n", false},
        {"nothing picked", 1, "\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runOk(std::string("W_Likwidacja\n") + c.selection, drawing(c.pickStyle));
        EXPECT_EQ(host->pickStylesWhileSelecting, std::vector<int>{0});
        int after = -1;
        host->getSysVar("PICKSTYLE", after);
        EXPECT_EQ(after, c.pickStyle);
        const Saved s = saved();
        EXPECT_EQ(s.insertOf("Znak")->layer, c.changed ? kDeletedLayer : "0");
        EXPECT_EQ(s.all<LwPolyline>().size(), c.changed ? 2u : 0u);
        // The grouped description was not picked, so it is as it was.
        const Insert* description = s.insertOf(settings.verticalDescriptionBlock);
        EXPECT_EQ(description->layer, "0");
        EXPECT_EQ(s.texts(*description)["Stan_V"], "Exis.");
    }
}

TEST_F(Annotations, MarkedDrawingReadsCleanInAnIndependentReader) {
    const DrawingSettings settings = removalSettings();
    runOk("W_Likwidacja\nall\n\n", [&] {
        WriteDrawingSettings(settings);
        addLayer(kDeletedLayer);
        defineDescriptions(settings);
        defineBlock("Znak", 2, 1);
        place("Znak", {0, 0, 0}, 30);
        place(settings.horizontalDescriptionBlock, {10, 0, 0});
    });
    const ReaderView view = independentView();
    if (view.status == 77 || view.status == -1) GTEST_SKIP() << "ezdxf is not available";
    ASSERT_EQ(view.status, 0) << view.output;
    EXPECT_NE(view.output.find("audit 0\n"), std::string::npos) << view.output;
    // Both diagonals red on the deleted layer, 0.1 wide at their first vertex only.
    std::size_t crosses = 0;
    for (std::size_t at = view.output.find("lwpolyline 1 Usunięte [("); at != std::string::npos;
         at = view.output.find("lwpolyline 1 Usunięte [(", at + 1)) {
        const std::string line = view.output.substr(at, view.output.find('\n', at) - at);
        EXPECT_NE(line.find(", 0.1, 0.1, 0.0), ("), std::string::npos) << line;
        EXPECT_NE(line.find(", 0.0, 0.0, 0.0)]"), std::string::npos) << line;
        ++crosses;
    }
    EXPECT_EQ(crosses, 2u) << view.output;
}

}  // namespace
}  // namespace wendu
