#include "host/session/headless_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace wendu::host {
namespace {

// A host over a new drawing, fed by a script text.
struct Session {
    explicit Session(const std::string& script, bool interactive = false)
        : db(Database::makeNew()),
          source("test.scr", script),
          interactiveSource(script),
          host(db, interactive ? static_cast<LineSource&>(interactiveSource) : source, out,
               options()) {
        setHost(&host);
    }
    ~Session() { setHost(nullptr); }
    static HostOptions options() {
        HostOptions o;
        o.pickbox = 0.5;
        return o;
    }
    // A terminal that reads from a text: asks again after bad answers.
    struct Typed : LineSource {
        explicit Typed(const std::string& text) : script("typed", text) {}
        std::optional<std::string> next(const std::string& p) override { return script.next(p); }
        std::string where() const override { return script.where(); }
        bool interactive() const override { return true; }
        ScriptSource script;
    };
    Database db;
    ScriptSource source;
    Typed interactiveSource;
    std::ostringstream out;
    HeadlessHost host;
};

std::vector<const Entity*> modelEntities(const Database& db) {
    std::vector<const Entity*> out;
    for (Handle h : db.getAs<BlockRecord>(db.modelSpace())->entities)
        out.push_back(db.getAs<Entity>(h));
    return out;
}

TEST(HeadlessHost, HostCommandsBuildTheDrawing) {
    Session s(
        "-LAYER\nMake\nOther\nLock\nOther\nMake\nEdges\n\n"
        "LINE\n0,0\n10,0\n@0,5\n\n"
        "PLINE\n0,0\n5,5\n10,0\nClose\n"
        "CIRCLE\n3,3\n2\n"
        "ARC\n1,0\n0,1\n-1,0\n");
    ASSERT_TRUE(s.host.runCommands()) << s.host.error();
    auto entities = modelEntities(s.db);
    ASSERT_EQ(entities.size(), 5u);
    auto* second = dynamic_cast<const Line*>(entities[1]);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->end, (Vec3{10, 5, 0}));
    EXPECT_EQ(second->layer, "Edges") << "Make sets the current layer";
    auto* pline = dynamic_cast<const LwPolyline*>(entities[2]);
    ASSERT_TRUE(pline);
    EXPECT_TRUE(pline->closed);
    EXPECT_EQ(pline->vertices.size(), 3u);
    auto* arc = dynamic_cast<const Arc*>(entities[4]);
    ASSERT_TRUE(arc);
    EXPECT_NEAR(arc->radius, 1, 1e-12);
    EXPECT_NEAR(arc->startAngle, 0, 1e-9);
    EXPECT_NEAR(arc->endAngle, 180, 1e-9);
    EXPECT_TRUE(s.db.record<Layer>(TableId::Layer, "Other")->locked());
}

TEST(HeadlessHost, ScaleScalesTheSelectionAboutItsBasePoint) {
    const struct {
        const char* factor;
        Vec3 end;       // of the line from (10, 10) to (20, 10), scaled about (10, 10)
        double radius;  // of the circle of radius 2 at (15, 15)
        const char* message;
    } cases[] = {
        {"0.5", {15, 10, 0}, 1, nullptr},
        {"0.001", {10.01, 10, 0}, 0.002, nullptr},
        {"0", {20, 10, 0}, 2, "The scale factor must be greater than 0."},
        {"-2", {20, 10, 0}, 2, "The scale factor must be greater than 0."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        // The window takes the line and the circle, not the line far off.
        Session s(std::string("LINE\n10,10\n20,10\n\nCIRCLE\n15,15\n2\nLINE\n100,0\n110,0\n\n") +
                  "SCALE\nwindow 5,5 25,25\n\n10,10\n" + c.factor + "\n");
        ASSERT_TRUE(s.host.runCommands()) << s.host.error();
        auto entities = modelEntities(s.db);
        ASSERT_EQ(entities.size(), 3u);
        auto* line = dynamic_cast<const Line*>(entities[0]);
        auto* circle = dynamic_cast<const Circle*>(entities[1]);
        auto* far = dynamic_cast<const Line*>(entities[2]);
        ASSERT_TRUE(line && circle && far);
        EXPECT_EQ(line->start, (Vec3{10, 10, 0}));
        EXPECT_NEAR(line->end.x, c.end.x, 1e-12);
        EXPECT_NEAR(circle->radius, c.radius, 1e-12);
        EXPECT_EQ(far->end, (Vec3{110, 0, 0}));
        EXPECT_EQ(s.out.str().find("The scale factor") != std::string::npos, c.message != nullptr)
            << s.out.str();
    }
}

TEST(HeadlessHost, ScriptStopsAtTheFirstBadAnswerWithItsLine) {
    Session s("LINE\n0,0\nnot a point\n20,0\n\n");
    EXPECT_FALSE(s.host.runCommands());
    EXPECT_EQ(s.host.error().rfind("test.scr:3: ", 0), 0u) << s.host.error();
    EXPECT_TRUE(modelEntities(s.db).empty()) << "nothing after the bad line is done";

    Session unknown("; a comment\nNOSUCHCOMMAND\nLINE\n0,0\n1,1\n\n");
    EXPECT_FALSE(unknown.host.runCommands());
    EXPECT_EQ(unknown.host.error(), "test.scr:2: unknown command \"NOSUCHCOMMAND\"");
}

TEST(HeadlessHost, TerminalAsksAgainAfterABadAnswer) {
    // QUIT without saving: a terminal left with unsaved changes would keep a recovery file.
    Session s("LINE\n0,0\noops\n20,0\n\nBOGUS\nQUIT\nNo\n", true);
    EXPECT_TRUE(s.host.runCommands());
    ASSERT_EQ(modelEntities(s.db).size(), 1u);
    EXPECT_NE(s.out.str().find("is not a point"), std::string::npos);
    EXPECT_NE(s.out.str().find("Unknown command \"BOGUS\""), std::string::npos);
}

TEST(HeadlessHost, CommandsByLocalAndGlobalNameAndCancel) {
    Session s("P19\n_P18\nP18\n");
    std::vector<std::string> ran;
    s.host.addCommand("Wendu", "P18", "P19", 1, [&] { ran.push_back("P18"); });
    EXPECT_FALSE(s.host.runCommands());
    EXPECT_EQ(ran, (std::vector<std::string>{"P18", "P18"}));
    EXPECT_EQ(s.host.error(), "test.scr:3: unknown command \"P18\"");

    // A question cancelled by *cancel*, and one cut off by the end of the script.
    Session c("ASK\n*cancel*\nASK\n");
    std::vector<int> statuses;
    c.host.addCommand("T", "ASK", "ASK", 1, [&] {
        statuses.push_back(currentHost().getPoint("\nPoint: ", nullptr).status);
    });
    EXPECT_TRUE(c.host.runCommands());
    EXPECT_EQ(statuses, (std::vector<int>{kCancel, kCancel}));
}

TEST(HeadlessHost, DistancesKeywordsAndUserCoordinates) {
    Session s("ASK\n2.5\n\n3,4\n@3,4\nyes\n\nUCS\n100,50\n90\nASK2\n1,0\n");
    std::vector<double> distances;
    std::vector<int> statuses;
    std::string keyword;
    Point3 wcs;
    s.host.addCommand("T", "ASK", "ASK", 1, [&] {
        Host& h = currentHost();
        auto a = h.getDistance("\nD: ", nullptr);
        distances.push_back(a.value);
        statuses.push_back(a.status);
        statuses.push_back(h.getDistance("\nD: ", nullptr).status);
        auto b = h.getDistance("\nD: ", nullptr);  // two points
        distances.push_back(b.value);
        h.initKeywords(0, "Yes No");
        keyword = h.getKeyword("\nK: ").text;
        statuses.push_back(h.getKeyword("\nK: ").status);
    });
    s.host.addCommand("T", "ASK2", "ASK2", 1, [&] {
        auto p = currentHost().getPoint("\nP: ", nullptr);
        wcs = currentHost().ucsToWcs(p.point);
    });
    ASSERT_TRUE(s.host.runCommands()) << s.host.error();
    EXPECT_EQ(distances, (std::vector<double>{2.5, 5.0}));
    EXPECT_EQ(statuses, (std::vector<int>{kNormal, kNone, kNone}));
    EXPECT_EQ(keyword, "Yes");
    EXPECT_NEAR(wcs.x, 100, 1e-9);
    EXPECT_NEAR(wcs.y, 51, 1e-9);
    Point3 back = s.host.wcsToUcs(wcs);
    EXPECT_NEAR(back.x, 1, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
}

TEST(HeadlessHost, PicksTheNearestAndAmongEqualsTheLastMade) {
    Session s(
        "LINE\n0,0\n10,0\n\nLINE\n0,0\n10,0\n\nCIRCLE\n20,0\n2\n"
        "PICK\n5,0.3\nPICK\n22.2,0\nPICK\n50,50\n"
        "SEL\nwindow -1,-1 11,1\ncrossing 19,-1 19.5,1\n\n");
    std::vector<PickAnswer> picks;
    std::vector<ObjectId> selected;
    s.host.addCommand("T", "PICK", "PICK", 1,
                      [&] { picks.push_back(currentHost().pickEntity("\nSelect object")); });
    s.host.addCommand("T", "SEL", "SEL", 1, [&] {
        SelectionSet set = 0;
        ASSERT_EQ(currentHost().select({Tag{0, "LINE"}}, set), kNormal);
        std::int64_t n = 0;
        currentHost().selectionLength(set, n);
        for (std::int64_t i = 0; i < n; ++i)
            selected.push_back(currentHost().selectionItem(set, i));
        currentHost().freeSelection(set);
    });
    ASSERT_TRUE(s.host.runCommands()) << s.host.error();
    auto entities = s.db.getAs<BlockRecord>(s.db.modelSpace())->entities;
    ASSERT_EQ(picks.size(), 3u);
    EXPECT_EQ(picks[0].entity, entities[1]) << "the later of two equal lines";
    EXPECT_EQ(picks[1].entity, entities[2]);
    EXPECT_NE(picks[2].status, kNormal);
    // The window holds both lines; the crossing box touches only the circle, which the
    // filter leaves out.
    EXPECT_EQ(selected, (std::vector<ObjectId>{entities[0], entities[1]}));
}

// A small dialog: an edit that takes numbers only, a check box, a list, and a button that
// hides the dialog for a pick.
class TestDialog : public Dialog {
  public:
    TestDialog() : Dialog("Test", 100) {
        addControl(makeControl(10, ControlKind::Edit, "", "Radius", "1"));
        addControl(makeControl(11, ControlKind::Check, "Group", "", "0"));
        addControl(makeControl(12, ControlKind::List, "", "Marking")).items = {{"P-1a", "single"},
                                                                               {"P-2a", "double"}};
        addControl(makeControl(13, ControlKind::Button, "&Draw"));
        addControl(makeControl(kIdOk, ControlKind::Button, "OK"));
        addControl(makeControl(kIdCancel, ControlKind::Button, "Cancel"));
    }
    bool onChange(int id) override {
        if (id != 10) return true;
        char* end = nullptr;
        std::strtod(control(10)->value.c_str(), &end);
        return *end == '\0';
    }
    void onButton(int id) override {
        if (id == 13) {
            beginEditorCommand();
            picked.push_back(currentHost().getPoint("\nPoint: ", nullptr));
            completeEditorCommand();
            return;
        }
        Dialog::onButton(id);
    }
    std::vector<PointAnswer> picked;
};

TEST(HeadlessHost, DialogDriver) {
    Session s(
        "DLG\nRadius = 12.5\nradius = abc\n11 = on\nMarking = p-2a\npress Draw\n3,4\npress ok\n"
        "DLG\nMarking = #0\n");
    TestDialog dialog;
    int result = 0;
    s.host.addCommand("T", "DLG", "DLG", 1, [&] { result = dialog.doModal(); });
    // The first run ends with OK; the second is cut off by the end of the script.
    EXPECT_TRUE(s.host.runCommands()) << s.host.error();
    EXPECT_EQ(result, Dialog::kIdCancel);
    EXPECT_EQ(dialog.control(10)->value, "12.5") << "a refused value is undone";
    EXPECT_EQ(dialog.control(11)->value, "1");
    EXPECT_EQ(dialog.control(12)->selected, 0);
    ASSERT_EQ(dialog.picked.size(), 1u);
    EXPECT_EQ(dialog.picked[0].point, (Vec3{3, 4, 0}));
    EXPECT_NE(s.out.str().find("[10] edit \"Radius\" = 12.5"), std::string::npos) << s.out.str();

    Session bad("DLG\npress Nothing\n");
    TestDialog other;
    bad.host.addCommand("T", "DLG", "DLG", 1, [&] { other.doModal(); });
    EXPECT_FALSE(bad.host.runCommands());
    EXPECT_EQ(bad.host.error(), "test.scr:2: the dialog has no control \"Nothing\"");
}

TEST(HeadlessHost, MenusMacrosAndSentCommands) {
    std::string menu = std::string(WENDU_SOURCE_DIR) + "/data/Menu/Wendu.mnu";
    Session s("GO\n");
    s.host.addCommand("T", "GO", "GO", 1, [&] {
        Host& h = currentHost();
        h.sendCommand({{kArgString, "_menuload"}, {kArgString, menu}, {kArgEnd, ""}});
        EXPECT_TRUE(h.isMenuGroupLoaded("wendu1_5"));
        h.sendCommand({{kArgString, "_menuunload"}, {kArgString, "Wendu1_5"}, {kArgEnd, ""}});
        EXPECT_FALSE(h.isMenuGroupLoaded("Wendu1_5"));
        h.sendCommand({{kArgString, "_-vbarun"}, {kArgString, "P18"}, {kArgEnd, ""}});
        // A native macro runs under any case of its name; removed, it is unknown again.
        int runs = 0;
        h.registerMacro("BlockZest", [&] { ++runs; });
        h.sendCommand({{kArgString, "_-vbarun"}, {kArgString, "blockzest"}, {kArgEnd, ""}});
        EXPECT_EQ(runs, 1);
        h.registerMacro("BlockZest", nullptr);
        h.sendCommand({{kArgString, "_-vbarun"}, {kArgString, "BlockZest"}, {kArgEnd, ""}});
        EXPECT_EQ(runs, 1);
    });
    ASSERT_TRUE(s.host.runCommands()) << s.host.error();
    EXPECT_NE(s.out.str().find("macro P18 is not available in this host"), std::string::npos);
    EXPECT_NE(s.out.str().find("macro BlockZest is not available in this host"), std::string::npos);
}

}  // namespace
}  // namespace wendu::host
