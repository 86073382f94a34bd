// The traffic signals end to end: the command "W_Swiatla" of the command table in the headless
// host, driven by script answers (dialog lines and picks), read back from the saved drawing;
// and the signal-head drawings shipped in the installation folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <set>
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
#include "signals/signal_catalogue.h"
#include "tests/support/ezdxf_check.h"
#include "tests/support/headless_session.h"

namespace wendu {
namespace {

namespace fs = std::filesystem;
constexpr double kPi = std::numbers::pi;
constexpr double kEps = 1e-9;
constexpr char kLight[] = "P_Description_Light";

// A test head: a frame 400 mm wide and 800 mm high standing on the middle of its bottom edge
// (2 x 4 in the drawing at the default scale 5 x 0.001).
constexpr double kHeadWidth = 400, kHeadHeight = 800;

void writeHead(const fs::path& file) {
    host::Database head = host::Database::makeNew();
    auto frame = std::make_unique<LwPolyline>();
    frame->vertices = {{-kHeadWidth / 2, 0},
                       {kHeadWidth / 2, 0},
                       {kHeadWidth / 2, kHeadHeight},
                       {-kHeadWidth / 2, kHeadHeight}};
    frame->closed = true;
    head.appendToModelSpace(std::move(frame));
    auto written = host::writeDxfFile(head, file.string());
    ASSERT_TRUE(written.ok) << written.error;
}

// The signal description with the default tags, each with a default text the command must
// not leave behind, a tag of no position, and a constant attribute, which takes no value.
const std::vector<std::string> kLightTags = {"Sygnalizator",   "State",      "Sygnalization_group",
                                             "Attended_group", "Light_type", "Lens_diameter",
                                             "Light_source",   "Remark"};

void writeInstallation(const fs::path& dir) {
    fs::create_directories(dir / "Swiatla");
    writeHead(dir / "Swiatla" / "s_a1.dxf");
    writeHead(dir / "Swiatla" / "s_g1.dxf");
    host::Database block = host::Database::makeNew();
    double y = 0;
    for (const std::string& tag : kLightTags) {
        auto attdef = std::make_unique<AttDef>();
        attdef->tag = tag;
        attdef->text = "default " + tag;
        attdef->position = {0, y -= 0.8, 0};
        attdef->height = 0.45;
        block.appendToModelSpace(std::move(attdef));
    }
    auto constant = std::make_unique<AttDef>();
    constant->tag = "Kind";
    constant->text = "signal";
    constant->flags = 2;
    block.appendToModelSpace(std::move(constant));
    fs::create_directories(dir / "Templates" / "Description");
    auto written = host::writeDxfFile(
        block, (dir / "Templates" / "Description" / (std::string(kLight) + ".dxf")).string());
    ASSERT_TRUE(written.ok) << written.error;
}

// The drawing as saved and read again.
struct Saved : test_support::SavedDrawing {
    std::vector<const Leader*> leaders() const { return all<Leader>(); }
};

// One Insert in the dialog: the head, its position and direction point, and the leader's
// further points (none: Enter at once).
struct SignalRun {
    std::string head = "s_a1";
    std::string position = "10,5", direction = "20,5";
    std::vector<std::string> leader{};
};

std::string stepOf(const SignalRun& run) {
    std::string s = "Signal head = " + run.head + "\npress Insert\n" + run.position + "\n" +
                    run.direction + "\n";
    for (const std::string& p : run.leader) s += p + "\n";
    return s + "\n";
}

std::string scriptOf(const std::vector<SignalRun>& runs) {
    std::string s = "W_Swiatla\n";
    for (const SignalRun& run : runs) s += stepOf(run);
    return s + "press Close\n";
}

Point2 parsePoint(const std::string& text) {
    const std::size_t comma = text.find(',');
    return {std::stod(text.substr(0, comma)), std::stod(text.substr(comma + 1))};
}

class Signals : public ::testing::Test, protected test_support::HeadlessSession<> {
  protected:
    Signals() : HeadlessSession("wendu_signals_") { writeInstallation(dir); }

    // A new drawing; `prepare` may change it before the script runs. False when the script
    // was refused.
    bool run(const std::string& script, const std::function<void()>& prepare = {},
             const std::string& installDir = {}) {
        host::HostOptions options;
        options.installDir = installDir.empty() ? dir.string() : installDir;
        startSession(script, options);
        if (!addCommands({"W_Swiatla"})) return false;
        if (prepare) prepare();
        return host->runCommands();
    }

    void insert(const std::vector<SignalRun>& runs, const std::function<void()>& prepare = {}) {
        ASSERT_TRUE(run(scriptOf(runs), prepare)) << host->error() << out.str();
    }

    Saved saved() { return test_support::savedCopy<Saved>(*db); }
};

// The point p turned by `angle` about c.
Point2 turned(Point2 p, Point2 c, double angle) {
    const double dx = p.x - c.x, dy = p.y - c.y;
    return {c.x + dx * std::cos(angle) - dy * std::sin(angle),
            c.y + dx * std::sin(angle) + dy * std::cos(angle)};
}

double degreesMod360(double degrees) {
    return std::fmod(std::fmod(degrees, 360) + 360, 360);
}

// ---- the head and its description ------------------------------------------------------------

TEST_F(Signals, HeadTurnsAQuarterTurnPastTheDirectionAndTakesItsDescriptionAlong) {
    struct Case {
        const char* name;
        SignalRun run;
        double degrees;  // the head's rotation
    } cases[] = {
        {"straight to the right", {.position = "10,5", .direction = "20,5"}, 90},
        {"straight up", {.position = "10,5", .direction = "10,9"}, 180},
        {"to the left", {.position = "-3,2", .direction = "-8,2"}, 270},
        {"straight down", {.position = "0,0", .direction = "0,-1"}, 0},
        {"diagonal", {.position = "1,1", .direction = "4,4"}, 135},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        insert({c.run});
        const Saved s = saved();
        const auto heads = s.inserts("s_a1");
        const auto descriptions = s.inserts(kLight);
        ASSERT_EQ(heads.size(), 1u) << out.str();
        ASSERT_EQ(descriptions.size(), 1u);
        const Insert& head = *heads[0];
        const Insert& description = *descriptions[0];

        const Point2 p = parsePoint(c.run.position);
        EXPECT_NEAR(head.position.x, p.x, kEps);
        EXPECT_NEAR(head.position.y, p.y, kEps);
        EXPECT_NEAR(degreesMod360(head.rotation - c.degrees + 1e-7), 0, 1e-6);
        EXPECT_DOUBLE_EQ(head.scale.x, 0.005);  // 5 x sign factor 1 x unit factor 0.001
        EXPECT_DOUBLE_EQ(head.scale.y, 0.005);

        // Without a leader: the anchor of the upright head - h/2 along its rotation 0 (+X),
        // then 0.75 w at -π/2 - turned with the head about its insertion point.
        const double w = kHeadWidth * 0.005, h = kHeadHeight * 0.005;
        const Point2 anchor = turned({p.x + h / 2, p.y - 0.75 * w}, p, c.degrees * kPi / 180);
        EXPECT_NEAR(description.position.x, anchor.x, 1e-9);
        EXPECT_NEAR(description.position.y, anchor.y, 1e-9);
        EXPECT_NEAR(degreesMod360(description.rotation - c.degrees + 1e-7), 0, 1e-6);
        EXPECT_DOUBLE_EQ(description.scale.x, 1);  // 0.001 x 1000 x description scale 1
        EXPECT_TRUE(s.leaders().empty());

        // The group holds the head and its description.
        const auto groups = s.groups();
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_TRUE(groups[0]->unnamed);
        EXPECT_TRUE(groups[0]->selectable);
        EXPECT_EQ(groups[0]->entities, (std::vector<Handle>{head.handle, description.handle}));
    }
}

TEST_F(Signals, WithALeaderTheDescriptionSitsAtItsLastPoint) {
    insert({{.position = "10,5", .direction = "20,5", .leader = {"14,1", "18,1", "18,-3"}}});
    const Saved s = saved();
    ASSERT_EQ(s.leaders().size(), 1u) << out.str();
    const Leader& leader = *s.leaders()[0];
    EXPECT_TRUE(leader.arrowHead);
    ASSERT_EQ(leader.vertices.size(), 4u);
    EXPECT_EQ(leader.vertices.front(), (Vec3{10, 5, 0}));
    EXPECT_EQ(leader.vertices.back(), (Vec3{18, -3, 0}));

    const Insert& head = *s.inserts("s_a1").at(0);
    const Insert& description = *s.inserts(kLight).at(0);
    EXPECT_NEAR(description.position.x, 18, kEps);
    EXPECT_NEAR(description.position.y, -3, kEps);
    EXPECT_NEAR(description.rotation, 90, 1e-9);
    EXPECT_NEAR(head.rotation, 90, 1e-9);

    ASSERT_EQ(s.groups().size(), 1u);
    EXPECT_EQ(s.groups()[0]->entities,
              (std::vector<Handle>{head.handle, leader.handle, description.handle}));
}

TEST_F(Signals, DescriptionNamesTheHeadAndEmptiesEveryOtherAttribute) {
    insert({{.head = "s_g1"}, {.head = "s_a1", .leader = {"0,0"}}});
    const Saved s = saved();
    const auto descriptions = s.inserts(kLight);
    ASSERT_EQ(descriptions.size(), 2u) << out.str();
    const char* heads[] = {"s_g1", "s_a1"};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(heads[i]);
        std::map<std::string, std::string> expected;
        for (const std::string& tag : kLightTags) expected[tag] = "";
        expected["Sygnalizator"] = heads[i];
        EXPECT_EQ(s.texts(*descriptions[i]), expected);
    }
    // Each insertion is a group of its own.
    EXPECT_EQ(s.groups().size(), 2u);
}

TEST_F(Signals, SettingsGiveTheScalesTheSignalTagAndTheGrouping) {
    struct Case {
        const char* name;
        std::function<void(DrawingSettings&)> change;
        double headScale, descriptionScale;
        const char* signalTag;
        bool grouped;
    } cases[] = {
        {"defaults", [](DrawingSettings&) {}, 0.005, 1, "Sygnalizator", true},
        {"factors",
         [](DrawingSettings& s) {
             s.signFactor = 2;
             s.unitFactor = 0.002;
             s.descriptionScale = 0.5;
         },
         0.02, 1, "Sygnalizator", true},
        {"signal tag of its own", [](DrawingSettings& s) { s.signalTag = "Light_type"; }, 0.005, 1,
         "Light_type", true},
        {"grouping off", [](DrawingSettings& s) { s.groupElements = false; }, 0.005, 1,
         "Sygnalizator", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        insert({{.leader = {"12,1"}}}, [&] {
            DrawingSettings settings = DefaultDrawingSettings();
            c.change(settings);
            WriteDrawingSettings(settings);
        });
        const Saved s = saved();
        ASSERT_EQ(s.inserts("s_a1").size(), 1u) << out.str();
        ASSERT_EQ(s.inserts(kLight).size(), 1u);
        EXPECT_DOUBLE_EQ(s.inserts("s_a1")[0]->scale.x, c.headScale);
        EXPECT_DOUBLE_EQ(s.inserts(kLight)[0]->scale.x, c.descriptionScale);
        auto texts = s.texts(*s.inserts(kLight)[0]);
        EXPECT_EQ(texts[c.signalTag], "s_a1");
        if (std::string(c.signalTag) != "Sygnalizator") {
            EXPECT_EQ(texts["Sygnalizator"], "");
        }
        EXPECT_EQ(s.groups().size(), c.grouped ? 1u : 0u);
    }
}

TEST_F(Signals, NothingIsDrawnWithoutAHeadAPositionOrADirection) {
    auto zeroSignFactor = [] {
        DrawingSettings settings = DefaultDrawingSettings();
        settings.signFactor = 0;
        WriteDrawingSettings(settings);
    };
    struct Case {
        const char* name;
        std::string steps;
        std::function<void()> prepare{};
    } cases[] = {
        {"no item marked", "press Insert\n"},
        {"position cancelled", "Signal head = s_a1\npress Insert\n*cancel*\n"},
        {"no position", "Signal head = s_a1\npress Insert\n\n"},
        {"direction cancelled", "Signal head = s_a1\npress Insert\n1,1\n*cancel*\n"},
        {"no direction", "Signal head = s_a1\npress Insert\n1,1\n\n"},
        {"head drawing missing", "Signal head = s_k1\npress Insert\n1,1\n2,1\n"},
        {"head of scale 0", "Signal head = s_a1\npress Insert\n1,1\n2,1\n", zeroSignFactor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(run("W_Swiatla\n" + c.steps + "press Close\n", c.prepare))
            << host->error() << out.str();
        const Saved s = saved();
        EXPECT_TRUE(s.model().empty()) << out.str();
        EXPECT_TRUE(s.groups().empty());
    }
}

TEST_F(Signals, MissingDescriptionLeavesTheHeadAloneAndUngrouped) {
    fs::remove(dir / "Templates" / "Description" / (std::string(kLight) + ".dxf"));
    // The leader is not asked for.
    ASSERT_TRUE(run("W_Swiatla\nSignal head = s_a1\npress Insert\n10,5\n20,5\npress Close\n"))
        << host->error() << out.str();
    const Saved s = saved();
    EXPECT_EQ(s.inserts("s_a1").size(), 1u);
    EXPECT_TRUE(s.inserts(kLight).empty());
    EXPECT_TRUE(s.leaders().empty());
    EXPECT_TRUE(s.groups().empty());
}

TEST_F(Signals, HeadBlockIsDefinedOnceAndADrawingsOwnIsUsedAsItStands) {
    auto definitionsOf = [](const Saved& s, const std::string& name) {
        std::vector<const BlockRecord*> found;
        for (const auto& [handle, object] : s.db.objects())
            if (auto* b = dynamic_cast<const BlockRecord*>(object.get()); b && b->name == name)
                found.push_back(b);
        return found;
    };
    insert({{.position = "0,0"}, {.position = "10,0"}});
    {
        const Saved s = saved();
        EXPECT_EQ(s.inserts("s_a1").size(), 2u);
        EXPECT_EQ(definitionsOf(s, "s_a1").size(), 1u);
    }
    // A drawing that defines "s_a1" itself keeps its definition: the file is not read.
    insert({{}}, [] {
        auto circle = std::make_unique<Circle>();
        circle->radius = 100;
        AppendToBlock(std::move(circle), GetOrCreateBlock("s_a1"));
    });
    const Saved s = saved();
    ASSERT_EQ(s.inserts("s_a1").size(), 1u);
    const auto definitions = definitionsOf(s, "s_a1");
    ASSERT_EQ(definitions.size(), 1u);
    ASSERT_EQ(definitions[0]->entities.size(), 1u);
    EXPECT_TRUE(s.db.getAs<Circle>(definitions[0]->entities[0]));
}

TEST_F(Signals, DialogListsTheHeadsAndLeavesTheMemoryAsItWas) {
    ReplaceDialogMemory(std::make_unique<DialogMemory>());
    CurrentDialogMemory()->stateIndex = 2;
    CurrentDialogMemory()->scaleClass = 1;
    const DialogMemory before = *CurrentDialogMemory();
    ASSERT_TRUE(run("W_Swiatla\npress Close\n")) << host->error();
    const std::string shown = out.str();
    std::size_t at = 0;
    for (const SignalHeadRow& head : SignalHeadRows()) {
        at = shown.find(head.name, at);
        EXPECT_NE(at, std::string::npos) << head.name << " missing or out of order";
    }
    ASSERT_TRUE(CurrentDialogMemory());
    EXPECT_EQ(*CurrentDialogMemory(), before);
}

// ---- the shipped heads ---------------------------------------------------------------------

const fs::path kShippedData = fs::path(WENDU_SOURCE_DIR) / "data";

TEST(SignalHeadDrawings, EveryHeadIsDrawnOnItsMountingPointAndNoTwoAlike) {
    std::set<std::string> seen;
    for (const SignalHeadRow& head : SignalHeadRows()) {
        SCOPED_TRACE(head.name);
        const fs::path file = kShippedData / "Swiatla" / (std::string(head.name) + ".dxf");
        std::ifstream in(file, std::ios::binary);
        ASSERT_TRUE(in) << file;
        std::ostringstream text;
        text << in.rdbuf();
        host::Database db;
        ASSERT_TRUE(host::readDxf(text.str(), db).ok);
        // Millimetres, so that the sign scale gives its true size at 1:5.
        const host::HeaderVar* units = db.headerVar("$INSUNITS");
        ASSERT_TRUE(units && !units->tags.empty());
        EXPECT_EQ(units->tags[0].value, "4");

        // The outline of what is drawn: the mounting point (the origin) in the middle of its
        // bottom edge; a head is a few hundred millimetres wide.
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
        std::string geometry;
        for (Handle h : db.getAs<BlockRecord>(db.modelSpace())->entities) {
            const Entity* e = db.getAs<Entity>(h);
            auto take = [&](double x, double y) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
                char point[64];
                std::snprintf(point, sizeof point, "%.1f,%.1f;", x, y);
                geometry += point;
            };
            if (auto* p = dynamic_cast<const LwPolyline*>(e))
                for (const LwVertex& v : p->vertices) take(v.x, v.y);
            if (auto* hatch = dynamic_cast<const Hatch*>(e)) {
                geometry += std::to_string(e->trueColor) + ":";
                for (const HatchPath& path : hatch->paths)
                    for (const LwVertex& v : path.vertices) take(v.x, v.y);
            }
        }
        EXPECT_NEAR(minY, 0, 1e-6);
        EXPECT_NEAR(minX, -maxX, 1e-6);
        EXPECT_GT(maxX - minX, 150);
        EXPECT_LT(maxX - minX, 1200);
        EXPECT_GT(maxY, 150);
        EXPECT_LT(maxY, 1800);
        EXPECT_TRUE(seen.insert(geometry).second) << "drawn like another head";
    }
}

// The saved drawing with heads from the shipped installation folder, read by ezdxf.
TEST_F(Signals, DrawingWithShippedHeadsReadsCleanInAnIndependentReader) {
    if (::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "/usr/bin/python3 is missing";
    ASSERT_TRUE(run(scriptOf({{.head = "s_a1", .leader = {"14,1", "18,1"}},
                              {.head = "s_g6", .position = "30,5", .direction = "30,0"},
                              {.head = "s_k1", .position = "40,5", .direction = "35,0"}}),
                    {}, kShippedData.string()))
        << host->error() << out.str();
    const fs::path file = dir / "signals.dxf";
    ASSERT_TRUE(host::writeDxfFile(*db, file.string()).ok);
    const test_support::EzdxfRun reader = test_support::readWithEzdxf(
        file,
        "for e in d.modelspace().query('INSERT'):\n"
        "    print(e.dxf.name, round(e.dxf.rotation % 360, 6),\n"
        "          ','.join(a.dxf.tag + '=' + a.dxf.text for a in e.attribs))\n"
        "print('groups', len(list(d.groups)))\n"
        // The drawing add-on takes a leader's arrow size from its dimension style.
        "import ezdxf.math\n"
        "from ezdxf.addons.drawing import Frontend, RenderContext\n"
        "from ezdxf.addons.drawing.debug_backend import BasicBackend\n"
        "for leader in d.modelspace().query('LEADER'):\n"
        "    v = [ezdxf.math.Vec3(p) for p in leader.vertices]\n"
        "    u = (v[1] - v[0]).normalize()\n"
        "    b = BasicBackend()\n"
        "    Frontend(RenderContext(d), b).draw_entities([leader])\n"
        "    for r in b.collector:\n"
        "        if r[0] == 'filled_polygon':\n"
        "            a = [(p - v[0]).dot(u) for p in r[1]]\n"
        "            print('arrow', round(max(a) - min(a), 4))\n");
    const std::string& seen = reader.output;
    if (reader.status == 77) GTEST_SKIP() << "ezdxf is not installed";
    ASSERT_EQ(reader.status, 0) << seen;
    const std::string empties =
        ",State=,Sygnalization_group=,Attended_group=,Light_type=,Lens_diameter=,Light_source=";
    EXPECT_NE(seen.find("audit 0\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("s_a1 90.0 \n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("P_Description_Light 90.0 Sygnalizator=s_a1" + empties), std::string::npos)
        << seen;
    EXPECT_NE(seen.find("s_g6 0.0 \n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("s_k1 315.0 \n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("groups 3\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("arrow 0.25\n"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("arrow 2.5"), std::string::npos) << seen;
}

}  // namespace
}  // namespace wendu
