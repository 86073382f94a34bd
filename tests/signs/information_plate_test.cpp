// The information plates E-4, E-5, E-17a, E-18a and E-21: their block names, the panel
// geometry as functions of the measured text width, the dialog, and the commands end to end in
// the headless host, read back from the saved drawing (and by ezdxf for a drawing of them all).
#include "signs/information_plate.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <random>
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
#include "signs/plate_dialog.h"
#include "signs/plate_panels.h"
#include "tests/support/ezdxf_check.h"
#include "tests/support/headless_session.h"
#include "tests/support/installation_drawings.h"
#include "tests/support/road_text_probe.h"

namespace wendu {
namespace {

namespace fs = std::filesystem;
constexpr double kPi = std::numbers::pi;
constexpr double kEps = 1e-9;

// ---- block names --------------------------------------------------------------------------

// What a block name may not hold.
bool validBlockName(const std::string& name) {
    if (name.empty() || name.back() == ' ') return false;
    for (std::size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F ||
            std::string("<>/\\\":;?*|=`,").find(static_cast<char>(c)) != std::string::npos)
            return false;
        std::size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
        if ((c & 0xC0) == 0x80 || i + length > name.size()) return false;
        char32_t code = length == 1 ? c : c & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(name[i + k]) & 0xC0) != 0x80) return false;
            code = (code << 6) | (static_cast<unsigned char>(name[i + k]) & 0x3F);
        }
        if ((code >= 0x80 && code <= 0x9F) || code == 0x2028 || code == 0x2029) return false;
        i += length;
    }
    return true;
}

TEST(PlateBlockNames, FollowTheRuleForTextsANameCanHold) {
    struct Case {
        const char* code;
        std::string text;
        char size;
        bool left;
        const char* name;
    } cases[] = {
        {"E-4", "Gdańsk", 'D', true, "E-4_Gdańsk_D_"},
        {"E-5", "Kraków 12 km", 'W', false, "E-5_Kraków 12 km_W"},
        {"E-17a", "Łódź", kNoSizeLetter, false, "E-17a_Łódź"},
        {"E-21", "  lead-in (old) #1 + [x] & 'y'", kNoSizeLetter, false,
         "E-21_  lead-in (old) #1 + [x] & 'y'"},
        // Texts a name cannot hold as they stand: every such byte as $ and two hex digits.
        {"E-21", "A/B", kNoSizeLetter, false, "E-21_A$2FB"},
        {"E-18a", "x<y>z", kNoSizeLetter, false, "E-18a_x$3Cy$3Ez"},
        {"E-4", "a\\b\"c:d;e?f*g|h=i`j,k", 'S', false,
         "E-4_a$5Cb$22c$3Ad$3Be$3Ff$2Ag$7Ch$3Di$60j$2Ck_S"},
        {"E-21", "two\nlines\r\t", kNoSizeLetter, false, "E-21_two$0Alines$0D$09"},
        {"E-21", "ends in a space ", kNoSizeLetter, false, "E-21_ends in a space$20"},
        {"E-21", "100$", kNoSizeLetter, false, "E-21_100$24"},  // the escape itself
        {"E-21",
         "\x7F"
         "del",
         kNoSizeLetter, false, "E-21_$7Fdel"},
        {"E-21", "c1 \xC2\x85", kNoSizeLetter, false, "E-21_c1 $C2$85"},  // NEXT LINE
        {"E-21", "ls\xE2\x80\xA8", kNoSizeLetter, false, "E-21_ls$E2$80$A8"},
        {"E-21", "bad \xFF\xC3", kNoSizeLetter, false, "E-21_bad $FF$C3"},  // not UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = PlateBlockName(c.code, c.text, c.size, c.left);
        EXPECT_EQ(name, c.name);
        EXPECT_TRUE(validBlockName(name));
        EXPECT_EQ(TextOfNameText(NameTextOf(c.text)), c.text);
    }
}

TEST(PlateBlockNames, DifferentTextsNeverShareAName) {
    // Texts built to collide: a text that looks like another's escape, escapes of the escape,
    // trailing and inner spaces, size letters and the left mark inside the text.
    std::vector<std::string> texts = {"<",   "$3C",  "$243C", "$",   "$24", "a ",   "a$20",
                                      "a",   "a_D",  "a_D_",  "a_",  "_",   "",     "a  ",
                                      "a\t", "a$09", "\xC3",  "$C3", "~1",  "a$~1", "A"};
    // And random texts over the bytes that matter.
    const std::string alphabet = std::string("a$_ /<2C~\n\x7F\xC3\xB3", 13) + std::string(1, '\0');
    std::mt19937 random(7);
    for (int i = 0; i < 3000; ++i) {
        std::string t;
        for (int n = static_cast<int>(random() % 6); n > 0; --n)
            t += alphabet[random() % alphabet.size()];
        texts.push_back(t);
    }
    std::map<std::string, std::string> owner;
    for (const std::string& text : texts)
        for (char size : {'D', 'M', kNoSizeLetter})
            for (bool left : {false, true}) {
                if (size == kNoSizeLetter && left) continue;
                // A size goes with the arrow plates' codes, none with the others'.
                const std::string name =
                    PlateBlockName(size == kNoSizeLetter ? "E-21" : "E-4", text, size, left);
                const std::string key = text + '\x01' + size + (left ? "L" : "R");
                auto [at, fresh] = owner.emplace(name, key);
                EXPECT_TRUE(fresh || at->second == key) << name;
                if (!text.empty()) {
                    EXPECT_TRUE(validBlockName(name)) << name;
                }
                EXPECT_EQ(TextOfNameText(NameTextOf(text)), text);
            }
    // A stand-in name for a case clash is no plate's own name.
    EXPECT_EQ(AlternativePlateBlockName("E-21_abc", 2), "E-21_abc$~2");
    for (const std::string& text : texts) EXPECT_EQ(NameTextOf(text).find("$~"), std::string::npos);
}

TEST(PlateBlockNames, LongNamesAreShortenedApartAndAlike) {
    const std::string long3000(3000, 'x');
    const struct {
        const char* name;
        std::string text;
        char size;
        bool left;
    } cases[] = {
        {"3,000 letters", long3000, kNoSizeLetter, false},
        {"the same but the last", long3000.substr(0, 2999) + "y", kNoSizeLetter, false},
        {"an arrow plate pointing left", long3000, 'D', true},
        {"the same pointing right", long3000, 'D', false},
        {"two-byte letters", std::string(300, 'a') + "łódź" + std::string(200, 'a'), kNoSizeLetter,
         false},
        {"letters of two bytes throughout",
         [] {
             std::string t;
             for (int i = 0; i < 200; ++i) t += "ł";
             return t;
         }(),
         kNoSizeLetter, false},
        {"escapes throughout", std::string(400, '/'), kNoSizeLetter, false},
        {"an escape at the cut", std::string(230, 'a') + std::string(30, '/'), kNoSizeLetter,
         false},
    };
    std::set<std::string> names;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = PlateBlockName("E-4", c.text, c.size, c.left);
        EXPECT_LE(name.size(), kLongestPlateBlockName);
        EXPECT_LE(AlternativePlateBlockName(name, 1000).size(), 255u);
        EXPECT_TRUE(validBlockName(name)) << name;
        EXPECT_NE(name.find(kShortenedMark), std::string::npos);
        EXPECT_EQ(name.rfind("E-4_", 0), 0u) << "it begins as the full name";
        EXPECT_EQ(PlateBlockName("E-4", c.text, c.size, c.left), name) << "the same every time";
        EXPECT_TRUE(names.insert(name).second) << "a name of its own";
    }
    // Names that fit are as they were.
    const std::string fits(240, 'z');
    EXPECT_EQ(PlateBlockName("E-21", fits, kNoSizeLetter, false), "E-21_" + fits);
}

TEST(PlateBlockNames, OnlyTheCanonicalSpellingReadsBack) {
    for (const char* nameText : {"$61", "$2", "$", "$zz", "$2f", "a$2"}) {
        SCOPED_TRACE(nameText);
        EXPECT_FALSE(TextOfNameText(nameText));
    }
    EXPECT_TRUE(IsPlainNameText("Gdańsk 5 km"));
    EXPECT_FALSE(IsPlainNameText("5$"));
}

// ---- geometry -----------------------------------------------------------------------------

TEST(PlateGeometry, RoundedPlateWidthFollowsTheText) {
    const std::pair<double, double> cases[] = {{0, 1000},       {600, 1000}, {800, 1000},
                                               {800.5, 1000.5}, {900, 1100}, {2500, 2700}};
    for (auto [d, width] : cases) EXPECT_DOUBLE_EQ(RectangularPlateWidth(d), width) << d;
    EXPECT_DOUBLE_EQ(RectangularPlateWidth(std::nan("")), 1000);
}

TEST(PlateGeometry, RoundedRectangleOutline) {
    const double b = -std::tan(kPi / 8);
    // E-17a's outlines for a text 600 wide: P, Q and R'.
    const std::vector<LwVertex> p = RoundedRectangle(-500, 0, 500, 530, 30, 0);
    const std::vector<std::array<double, 3>> expected = {
        {-470, 0, b},  {-500, 30, 0}, {-500, 500, b}, {-470, 530, 0},
        {470, 530, b}, {500, 500, 0}, {500, 30, b},   {470, 0, 0}};
    ASSERT_EQ(p.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_DOUBLE_EQ(p[i].x, expected[i][0]) << i;
        EXPECT_DOUBLE_EQ(p[i].y, expected[i][1]) << i;
        EXPECT_DOUBLE_EQ(p[i].bulge, expected[i][2]) << i;
    }
    const auto r = RoundedRectangle(-550, 0, 550, 530, 5, 25);  // R' of a text 900 wide
    EXPECT_DOUBLE_EQ(r[0].x, -520);
    EXPECT_DOUBLE_EQ(r[0].y, 25);
    EXPECT_DOUBLE_EQ(r[5].x, 525);
    EXPECT_DOUBLE_EQ(r[5].y, 500);
}

TEST(PlateGeometry, ArrowPanelOfLargePlate) {
    const ArrowDimensions large = ArrowDimensionsOf('D');
    EXPECT_EQ(ArrowDimensionsOf('d').plateHeight, 450);  // without regard to case
    const double length = ArrowPlateLength(large, 1000);
    EXPECT_DOUBLE_EQ(length, 1425);
    const double r2t = std::sqrt(2.0) * 5;
    for (int k : {1, -1}) {
        SCOPED_TRACE(k);
        const ArrowOutlines a = ArrowPanelOutlines(length, 450, 5, 25, k);
        const std::vector<std::pair<double, double>> outer = {
            {0, -225}, {1200, -225}, {1425, 0}, {1200, 225}, {0, 225}};
        const std::vector<std::pair<double, double>> middle = {{5, -220},
                                                               {1200 - (r2t - 5), -220},
                                                               {1425 - r2t, 0},
                                                               {1200 - (r2t - 5), 220},
                                                               {5, 220}};
        const std::vector<std::pair<double, double>> inner = {
            {30, -195}, {1200 - r2t - 5, -195}, {1425 - 90, 0}, {1200 - r2t - 5, 195}, {30, 195}};
        const std::pair<const Outline*, const std::vector<std::pair<double, double>>*> all[] = {
            {&a.outer, &outer}, {&a.middle, &middle}, {&a.inner, &inner}};
        for (auto [got, want] : all) {
            ASSERT_EQ(got->size(), 5u);
            for (std::size_t i = 0; i < 5; ++i) {
                EXPECT_NEAR((*got)[i].x, k * (*want)[i].first, kEps) << i;
                EXPECT_NEAR((*got)[i].y, (*want)[i].second, kEps) << i;
                EXPECT_EQ((*got)[i].bulge, 0);
            }
        }
    }
    // E-5 has no outer ring.
    EXPECT_TRUE(ArrowPanelOutlines(length, 450, 0, 25, 1).outer.empty());
    // The letters by index: 0 W, 1 D, 3 M, anything else S.
    const std::pair<int, char> letters[] = {{0, 'W'}, {1, 'D'},  {2, 'S'},
                                            {3, 'M'}, {-1, 'S'}, {4, 'S'}};
    for (auto [index, letter] : letters) EXPECT_EQ(SizeLetterOfIndex(index), letter) << index;
}

TEST(PlateGeometry, BandRunsAroundTheCornersInOrder) {
    const Outline inner = RoundedRectangle(-500, 0, 500, 530, 5, 25);
    const Point2 ll{-500, 0}, ur{500, 530};
    // The parallels' ends handed in the wrong order come out nearer-first.
    const Outline band =
        DiagonalBand(inner, ll, ur, {{400, 505}, {-475, 40}}, {{-400, 25}, {475, 490}});
    const std::vector<std::array<double, 3>> expected = {
        {-470, 25, CornerBulge()}, {-475, 30, 0}, {-475, 40, 0}, {400, 505, 0},
        {470, 505, CornerBulge()}, {475, 500, 0}, {475, 490, 0}, {-400, 25, 0}};
    ASSERT_EQ(band.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_DOUBLE_EQ(band[i].x, expected[i][0]) << i;
        EXPECT_DOUBLE_EQ(band[i].y, expected[i][1]) << i;
        EXPECT_DOUBLE_EQ(band[i].bulge, expected[i][2]) << i;
    }
    EXPECT_TRUE(DiagonalBand({}, ll, ur, {}, {}).empty());
}

TEST(PlateGeometry, TextContentsKeepCodesAndTurnLineBreaksIntoParagraphs) {
    EXPECT_EQ(MTextContentsOf("a\r\nb\nc\rd"), "a\\Pb\\Pc\\Pd");
    EXPECT_EQ(MTextContentsOf("x\\Py\x01\x7F z"), "x\\Py z");
}

// ---- the dialog -----------------------------------------------------------------------------

TEST(PlateDialog, InsertAsSignRulesAddDescription) {
    DialogMemory memory;
    memory.insertAsSign = 1;
    memory.addDescription = 1;
    W_E17a_dlg dialog(memory);
    dialog.onInit();
    Control* asSign = dialog.control(W_PlateDialog::kInsertAsSignCheck);
    Control* describe = dialog.control(W_PlateDialog::kAddDescriptionCheck);
    ASSERT_TRUE(asSign && describe);
    EXPECT_TRUE(describe->enabled);
    EXPECT_EQ(describe->value, "1");

    asSign->value = "0";
    dialog.onChange(asSign->id);
    EXPECT_FALSE(describe->enabled);
    EXPECT_EQ(describe->value, "0");

    asSign->value = "1";
    dialog.onChange(asSign->id);
    EXPECT_TRUE(describe->enabled);
    EXPECT_EQ(describe->value, "0");  // ticking enables it, it stays clear
}

TEST(PlateDialog, ListsByPlateAndWhatCloseStores) {
    struct Case {
        PlateKind kind;
        const char* title;
        bool shown;
        int sizes;
    } cases[] = {{PlateKind::E4, "E-4", true, 4},
                 {PlateKind::E5, "E-5", true, 4},
                 {PlateKind::E17a, "E-17a", false, 4},
                 {PlateKind::E18a, "E-18a", false, 0},
                 {PlateKind::E21, "E-21", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        DialogMemory memory;
        memory.plateSide = 1;
        memory.plateSize = 2;
        memory.stateIndex = 2;
        memory.irradiationIndex = 1;
        W_PlateDialog dialog(c.kind, memory);
        dialog.onInit();
        EXPECT_EQ(dialog.title(), c.title);
        const Control* direction = dialog.control(W_PlateDialog::kDirectionCombo);
        const Control* size = dialog.control(W_PlateDialog::kSizeCombo);
        EXPECT_EQ(direction->visible, c.shown);
        EXPECT_EQ(size->visible, c.shown);
        EXPECT_EQ(static_cast<int>(size->items.size()), c.sizes);
        EXPECT_EQ(dialog.control(W_PlateDialog::kStateCombo)->selected, 2);
        EXPECT_EQ(dialog.control(W_PlateDialog::kIrradiationCombo)->selected, 1);
        if (c.shown) {
            EXPECT_EQ(direction->value, "Right");
        }
        dialog.onCancel();
        EXPECT_TRUE(dialog.ended());
        EXPECT_EQ(dialog.memory().plateSide, c.shown ? 1 : 0);
        EXPECT_EQ(dialog.memory().plateSize, c.sizes ? 2 : -1);
        EXPECT_EQ(dialog.memory().stateIndex, 2);
        EXPECT_EQ(dialog.memory().irradiationIndex, 1);
    }
}

// ---- the commands in the headless host ------------------------------------------------------

const std::vector<std::string> kDescriptionTags = {"Symbol",      "State",      "Size",
                                                   "Irradiation", "Additional", "Remark"};

void writeInstallation(const fs::path& dir) {
    test_support::writeDrawingFile(
        test_support::descriptionDrawing(kDescriptionTags),
        dir / "Templates" / "Description" / "P_Description_Vertical.dxf");
    host::Database post = host::Database::makeNew();
    auto line = std::make_unique<Line>();
    line->end = {0, 100, 0};
    post.appendToModelSpace(std::move(line));
    test_support::writeDrawingFile(post, dir / "Templates" / "Mounting" / "Słupek.dxf");
}

struct Saved : test_support::SavedDrawing {
    template <class T>
    std::vector<const T*> modelOf() const {
        return all<T>();
    }
    // The block of exactly this name.
    const BlockRecord* block(const std::string& name) const {
        const BlockRecord* b = db.record<BlockRecord>(host::TableId::BlockRecord, name);
        return b && b->name == name ? b : nullptr;
    }
    template <class T>
    std::vector<const T*> in(const std::string& blockName) const {
        std::vector<const T*> out;
        if (const BlockRecord* b = block(blockName))
            for (const Entity* e : entitiesOf(*b))
                if (auto* t = dynamic_cast<const T*>(e)) out.push_back(t);
        return out;
    }
};

class PlateCommands : public ::testing::Test, protected test_support::HeadlessSession<> {
  protected:
    PlateCommands() : HeadlessSession("wendu_plates_") { writeInstallation(dir); }
    ~PlateCommands() override { LastMounting() = "Słupek"; }

    bool run(const std::string& script, const std::function<void()>& prepare = {}) {
        host::HostOptions options;
        options.installDir = dir.string();
        startSession(script, options);
        ReplaceDialogMemory(std::make_unique<DialogMemory>());
        if (!addCommands({"E4", "E5", "E17a", "E18a", "E21"})) return false;
        if (prepare) prepare();
        return host->runCommands();
    }
    void runOk(const std::string& script, const std::function<void()>& prepare = {}) {
        ASSERT_TRUE(run(script, prepare)) << host->error() << out.str();
    }

    Saved saved() { return test_support::savedCopy<Saved>(*db); }

    // The width of the text's extents as the host measures it.
    double measured(const std::string& text, double height) {
        auto box = test_support::measuredRoadText(*host, text, height);
        return box ? box->max.x - box->min.x : 0;
    }
    std::optional<Extents> extentsOf(Handle h) {
        auto e = host->open<Entity>(h);
        return e ? host->extents(*e) : std::nullopt;
    }
};

// A free plate of the command with the dialog lines, inserted at `at`.
std::string freePlate(const std::string& command, const std::vector<std::string>& lines,
                      const std::string& at = "0,0") {
    std::string s = command + "\nInsert as roadsign = off\n";
    for (const std::string& l : lines) s += l + "\n";
    return s + "press OK\n" + at + "\npress Close\n";
}

void expectOutline(const LwPolyline& got, const Outline& want) {
    ASSERT_EQ(got.vertices.size(), want.size());
    EXPECT_TRUE(got.closed);
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got.vertices[i].x, want[i].x, 1e-6) << i;
        EXPECT_NEAR(got.vertices[i].y, want[i].y, 1e-6) << i;
        EXPECT_NEAR(got.vertices[i].bulge, want[i].bulge, 1e-12) << i;
    }
}

TEST_F(PlateCommands, RoundedPlatesFollowTheMeasuredText) {
    struct Case {
        const char* command;
        const char* code;
        double border, gap;
        int textAttachment;
        std::int32_t panel, lettering;
    } cases[] = {// White is written (254, 254, 254): readers print pure white black on paper.
                 {"E17a", "E-17a", 5, 20, 8, 0x009926, 0xFEFEFE},
                 {"E18a", "E-18a", 5, 20, 5, 0x009926, 0xFEFEFE},
                 {"E21", "E-21", 0, 25, 5, 0xFEFEFE, 0x0000FF}};
    for (const Case& c : cases)
        for (const std::string text : {"Ul", "Szczebrzeszyn Wielkie Grzmiące Ponad Wisłą"}) {
            SCOPED_TRACE(std::string(c.command) + " " + text);
            runOk(freePlate(c.command, {"Text = " + text}));
            const Saved s = saved();
            const std::string name = std::string(c.code) + "_" + text;
            const double width = RectangularPlateWidth(measured(text, 162));
            const auto outlines = s.in<LwPolyline>(name);
            ASSERT_GE(outlines.size(), c.border > 0 ? 3u : 2u);
            std::size_t at = 0;
            if (c.border > 0) {
                expectOutline(*outlines[at],
                              RoundedRectangle(-width / 2, 0, width / 2, 530, 30, 0));
                EXPECT_EQ(outlines[at++]->color, 256);
            }
            expectOutline(*outlines[at],
                          RoundedRectangle(-width / 2, 0, width / 2, 530, 30 - c.border, c.border));
            EXPECT_EQ(outlines[at++]->trueColor, c.lettering);
            expectOutline(*outlines[at], RoundedRectangle(-width / 2, 0, width / 2, 530,
                                                          30 - c.border - c.gap, c.border + c.gap));
            EXPECT_EQ(outlines[at]->trueColor, c.panel);
            // Palette white beside it is 255, white on any background, never 7.
            for (const LwPolyline* p : outlines) {
                if (p->trueColor == 0xFEFEFE) {
                    EXPECT_EQ(p->color, 255);
                }
            }
            for (const LwPolyline* p : outlines) EXPECT_EQ(p->layer, "0");

            // The fills: ring, gap and inside in turn.
            const auto hatches = s.in<Hatch>(name);
            std::vector<std::int32_t> fills;
            for (const Hatch* h : hatches) fills.push_back(h->trueColor);
            std::vector<std::int32_t> expected;
            if (c.border > 0) expected.push_back(c.panel);
            expected.push_back(c.lettering);
            expected.push_back(c.panel);
            if (std::string(c.code) == "E-18a") expected.push_back(-1);  // the red band
            EXPECT_EQ(fills, expected);

            const auto mtexts = s.in<MText>(name);
            ASSERT_EQ(mtexts.size(), 1u);
            EXPECT_EQ(mtexts[0]->contents, text);
            EXPECT_EQ(mtexts[0]->style, "Drogowy");
            EXPECT_EQ(mtexts[0]->attachment, c.textAttachment);
            EXPECT_DOUBLE_EQ(mtexts[0]->height, 162);
            EXPECT_EQ(mtexts[0]->location, (Vec3{0, 265, 0}));
            EXPECT_EQ(mtexts[0]->trueColor, c.lettering);

            const auto plates = s.inserts(name);
            ASSERT_EQ(plates.size(), 1u);
            EXPECT_EQ(plates[0]->scale, (Vec3{1, 1, 1}));
            EXPECT_EQ(plates[0]->position, (Vec3{0, 0, 0}));
            // The measuring text is gone.
            EXPECT_TRUE(s.modelOf<MText>().empty());
        }
}

TEST_F(PlateCommands, E18aBandLiesAlongTheDiagonal) {
    runOk(freePlate("E18a", {"Text = Koniec"}));
    const Saved s = saved();
    const double width = RectangularPlateWidth(measured("Koniec", 162));
    const auto outlines = s.in<LwPolyline>("E-18a_Koniec");
    ASSERT_EQ(outlines.size(), 4u);
    const LwPolyline& band = *outlines[3];
    EXPECT_EQ(band.color, 1);
    ASSERT_EQ(band.vertices.size(), 8u);
    const Outline inner = RoundedRectangle(-width / 2, 0, width / 2, 530, 5, 25);
    for (int i : {0, 1, 4, 5}) {
        EXPECT_NEAR(band.vertices[i].x, inner[i].x, 1e-6) << i;
        EXPECT_NEAR(band.vertices[i].y, inner[i].y, 1e-6) << i;
    }
    EXPECT_NEAR(band.vertices[0].bulge, std::tan(-kPi / 8), 1e-12);
    EXPECT_NEAR(band.vertices[4].bulge, std::tan(-kPi / 8), 1e-12);
    // Signed distance from the diagonal: +25 on the upper-left side, -25 on the lower-right.
    const double length = std::hypot(width, 530);
    auto side = [&](const LwVertex& v) {
        return (width * (v.y - 0) - 530 * (v.x + width / 2)) / length;
    };
    EXPECT_NEAR(side(band.vertices[2]), 25, 1e-6);
    EXPECT_NEAR(side(band.vertices[3]), 25, 1e-6);
    EXPECT_NEAR(side(band.vertices[6]), -25, 1e-6);
    EXPECT_NEAR(side(band.vertices[7]), -25, 1e-6);
    EXPECT_LT(band.vertices[2].x, band.vertices[3].x);  // nearer (-W/2, 0) first
    EXPECT_GT(band.vertices[6].x, band.vertices[7].x);  // nearer (W/2, 530) first
    // The construction lines are gone.
    EXPECT_TRUE(s.modelOf<Line>().empty());
}

TEST_F(PlateCommands, ArrowPlatesPointWithTheirTipAtTheLength) {
    struct Case {
        const char* command;
        const char* size;
        const char* direction;
        const char* name;
        double height, margin, text;
        bool ring;
    } cases[] = {
        {"E4", "Large", "Right", "E-4_Gdynia_D", 450, 100, 210, true},
        {"E4", "Huge", "Left", "E-4_Gdynia_W_", 650, 120, 282, true},
        {"E5", "Small", "Right", "E-5_Gdynia_M", 300, 100, 132, false},
        {"E5", "Medium", "Left", "E-5_Gdynia_S_", 300, 100, 132, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runOk(freePlate(c.command, {"Text = Gdynia", std::string("Size = ") + c.size,
                                    std::string("Direction = ") + c.direction}));
        const Saved s = saved();
        const double d = measured("Gdynia", c.text);
        const double length = c.margin + c.height / 2 + d + c.margin;
        const int k = std::string(c.direction) == "Left" ? -1 : 1;
        const auto outlines = s.in<LwPolyline>(c.name);
        ASSERT_EQ(outlines.size(), c.ring ? 3u : 2u);
        // The tip of the outermost outline.
        EXPECT_NEAR(outlines[0]->vertices[2].x, k * length, 1e-6);
        EXPECT_NEAR(outlines[0]->vertices[2].y, 0, 1e-9);
        const auto mtexts = s.in<MText>(c.name);
        ASSERT_EQ(mtexts.size(), 1u);
        EXPECT_EQ(mtexts[0]->attachment, kAttachMiddleLeft);
        EXPECT_NEAR(mtexts[0]->location.x, k > 0 ? c.margin : -(d + c.margin), 1e-9);
        EXPECT_DOUBLE_EQ(mtexts[0]->height, c.text);
        EXPECT_EQ(s.inserts(c.name).size(), 1u);
    }
}

TEST_F(PlateCommands, SameTextReusesItsBlockAndOtherCaseGetsItsOwn) {
    runOk(freePlate("E21", {"Text = Parking"}) + freePlate("E21", {"Text = Parking"}, "5,5") +
          freePlate("E21", {"Text = PARKING"}, "9,9") + freePlate("E21", {"Text = a/b"}, "3,3"));
    const Saved s = saved();
    EXPECT_EQ(s.inserts("E-21_Parking").size(), 2u);
    EXPECT_EQ(s.in<MText>("E-21_Parking").size(), 1u);  // built once
    // "E-21_PARKING" is the same name to the drawing: the other text gets a stand-in.
    ASSERT_EQ(s.inserts("E-21_PARKING$~1").size(), 1u);
    EXPECT_EQ(s.in<MText>("E-21_PARKING$~1")[0]->contents, "PARKING");
    ASSERT_EQ(s.inserts("E-21_a$2Fb").size(), 1u);
    EXPECT_EQ(s.in<MText>("E-21_a$2Fb")[0]->contents, "a/b");
}

TEST_F(PlateCommands, AVeryLongTextGetsAShortNameAndItsBlockIsReused) {
    const std::string text(3000, 'W');
    runOk(freePlate("E17a", {"Text = " + text}) + freePlate("E17a", {"Text = " + text}, "5,5"));
    const Saved s = saved();
    const std::string name = PlateBlockName("E-17a", text, kNoSizeLetter, false);
    EXPECT_LE(name.size(), 255u);
    EXPECT_EQ(s.inserts(name).size(), 2u);
    ASSERT_EQ(s.in<MText>(name).size(), 1u);  // built once
    EXPECT_EQ(s.in<MText>(name)[0]->contents, text);
}

TEST_F(PlateCommands, CloseOfARoundedPlateTurnsTheNextArrowLeft) {
    runOk("E17a\npress Close\n" + freePlate("E4", {"Text = Hel", "Size = Large"}));
    EXPECT_NE(out.str().find("\"Direction\" = Left"), std::string::npos) << out.str();
    const Saved s = saved();
    EXPECT_EQ(s.inserts("E-4_Hel_D_").size(), 1u);
    EXPECT_EQ(CurrentDialogMemory()->plateSide, 0);
}

TEST_F(PlateCommands, DeletedFreePlateIsCrossedOutAtScaleOne) {
    runOk(freePlate("E21", {"Text = Stop", "State = Deleted"}, "10,20"));
    const Saved s = saved();
    const auto plates = s.inserts("E-21_Stop");
    ASSERT_EQ(plates.size(), 1u);
    EXPECT_EQ(plates[0]->scale, (Vec3{1, 1, 1}));
    const auto box = extentsOf(plates[0]->handle);
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->max.y - box->min.y, 530, 1e-6);
    const auto cross = s.modelOf<LwPolyline>();
    ASSERT_EQ(cross.size(), 2u);
    const double ends[2][4] = {{box->min.x, box->min.y, box->max.x, box->max.y},
                               {box->min.x, box->max.y, box->max.x, box->min.y}};
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(cross[i]->vertices.size(), 2u);
        EXPECT_NEAR(cross[i]->vertices[0].x, ends[i][0], 1e-9);
        EXPECT_NEAR(cross[i]->vertices[0].y, ends[i][1], 1e-9);
        EXPECT_NEAR(cross[i]->vertices[1].x, ends[i][2], 1e-9);
        EXPECT_NEAR(cross[i]->vertices[1].y, ends[i][3], 1e-9);
        EXPECT_EQ(cross[i]->color, 1);
        EXPECT_DOUBLE_EQ(cross[i]->constantWidth, 0.5);
    }
    // The group holds the plate only.
    const auto groups = s.groups();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->entities, (std::vector<Handle>{plates[0]->handle}));
}

// A plate as a sign: road along `first`-`second`, post at `at`, leader to `leaderEnd`.
std::string signPlate(const std::string& command, const std::vector<std::string>& lines,
                      const std::string& leader, const std::string& first = "0,0",
                      const std::string& second = "10,0", const std::string& at = "5,-2") {
    std::string s = command + "\nInsert as roadsign = on\nAdd description = on\n";
    for (const std::string& l : lines) s += l + "\n";
    s += "press OK\n" + first + "\n" + second + "\n" + at + "\n";
    s += leader.empty() ? "\n" : leader + "\n\n";
    return s + "press Close\n";
}

TEST_F(PlateCommands, SignPlateStandsOnTheLeaderWithItsDescription) {
    struct Case {
        std::string command, text, name;
        std::vector<std::string> lines;
        std::string second, leader;
        double postRotation;  // degrees
        double leaderAngle;   // of the last segment, degrees
        const char* size;
    } cases[] = {
        {"E21",
         "Parking",
         "E-21_Parking",
         {"State = Existing", "Irradiation = II Generation"},
         "10,0",
         "5,3",
         -90,
         90,
         ""},
        {"E17a", "Hel", "E-17a_Hel", {}, "0,10", "8,2", 0, std::atan2(4, 3) * 180 / kPi, ""},
        {"E4",
         "Puck",
         "E-4_Puck_D_",
         {"Size = Large", "Direction = Left"},
         "10,0",
         "5,3",
         -90,
         90,
         "D"},
        {"E5",
         "Puck",
         "E-5_Puck_W",
         {"Size = Huge", "Direction = Right"},
         "-10,0",
         "2,-5",
         90,
         -135,
         "W"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines = c.lines;
        lines.push_back("Text = " + c.text);
        runOk(signPlate(c.command, lines, c.leader, "0,0", c.second));
        const Saved s = saved();
        const double scale = 5 * 0.001;

        const auto posts = s.inserts("Słupek");
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_NEAR(posts[0]->position.x, 5, kEps);
        EXPECT_NEAR(posts[0]->position.y, -2, kEps);
        EXPECT_NEAR(posts[0]->scale.x, 20 * 0.001, kEps);
        EXPECT_NEAR(std::remainder(posts[0]->rotation - c.postRotation, 360), 0, 1e-9);

        const auto leaders = s.modelOf<Leader>();
        ASSERT_EQ(leaders.size(), 1u);
        EXPECT_FALSE(leaders[0]->arrowHead);
        const Vec3 end = leaders[0]->vertices.back();

        const auto plates = s.inserts(c.name);
        ASSERT_EQ(plates.size(), 1u);
        EXPECT_NEAR(plates[0]->scale.x, scale, kEps);
        const double rho = c.leaderAngle - 90;
        EXPECT_NEAR(std::remainder(plates[0]->rotation - rho, 360), 0, 1e-9);
        // The bottom centre of the plate is at the leader's end: measured across the turned
        // plate, the extents' middle of the bottom edge.
        const auto box = [&] {
            // The plate turned back upright about the leader's end.
            Insert upright = *plates[0];
            const double r = -rho * kPi / 180;
            const double dx = upright.position.x - end.x, dy = upright.position.y - end.y;
            upright.position = {end.x + dx * std::cos(r) - dy * std::sin(r),
                                end.y + dx * std::sin(r) + dy * std::cos(r), 0};
            upright.rotation = 0;
            return host->extents(upright);
        }();
        ASSERT_TRUE(box);
        EXPECT_NEAR((box->min.x + box->max.x) / 2, end.x, 1e-6);
        EXPECT_NEAR(box->min.y, end.y, 1e-6);

        const auto descriptions = s.inserts("P_Description_Vertical");
        ASSERT_EQ(descriptions.size(), 1u);
        const Insert& d = *descriptions[0];
        EXPECT_NEAR(d.scale.x, 1000 * 0.001, kEps);
        EXPECT_NEAR(std::remainder(d.rotation - rho, 360), 0, 1e-9);
        const double w = box->max.x - box->min.x, h = box->max.y - box->min.y;
        const double r = rho * kPi / 180;
        EXPECT_NEAR(d.position.x, end.x + (w / 2 + h / 2) * std::cos(r) - h / 2 * std::sin(r),
                    1e-6);
        EXPECT_NEAR(d.position.y, end.y + (w / 2 + h / 2) * std::sin(r) + h / 2 * std::cos(r),
                    1e-6);
        auto texts = s.texts(d);
        EXPECT_EQ(texts["Symbol"], c.name.substr(0, c.name.find('_')));
        EXPECT_EQ(texts["State"], c.command == "E21" ? "Exis" : "Desi");
        EXPECT_EQ(texts["Size"], c.size);
        EXPECT_EQ(texts["Irradiation"], c.command == "E21" ? "II Generation" : "I Generation");
        EXPECT_EQ(texts["Additional"], c.text);
        EXPECT_EQ(texts["Remark"], "-");

        const auto groups = s.groups();
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups[0]->entities, (std::vector<Handle>{posts[0]->handle, leaders[0]->handle,
                                                            plates[0]->handle, d.handle}));
    }
}

TEST_F(PlateCommands, SignPlateWithoutMountingOrLeaderStillStands) {
    // No mounting drawing of the chosen name: the leader and the plate are placed.
    runOk(signPlate("E21", {"Text = Bus", "State = Deleted"}, "5,3"),
          [] { LastMounting() = "Wspornik"; });
    {
        const Saved s = saved();
        EXPECT_TRUE(s.inserts("Wspornik").empty());
        ASSERT_EQ(s.modelOf<Leader>().size(), 1u);
        const auto plates = s.inserts("E-21_Bus");
        ASSERT_EQ(plates.size(), 1u);
        EXPECT_NEAR(plates[0]->position.x, 5, kEps);
        EXPECT_NEAR(plates[0]->position.y, 3, kEps);
        EXPECT_EQ(s.modelOf<LwPolyline>().size(), 2u);  // crossed out: it is the plate
        ASSERT_EQ(s.groups().size(), 1u);
        EXPECT_EQ(s.groups()[0]->entities.size(), 3u);
    }
    // Enter at the leader's second point: the plate stands at the post, turned as the post.
    LastMounting() = "Słupek";
    runOk(signPlate("E21", {"Text = Bus"}, "", "0,0", "0,10", "4,4"));
    const Saved s = saved();
    EXPECT_TRUE(s.modelOf<Leader>().empty());
    const auto plates = s.inserts("E-21_Bus");
    ASSERT_EQ(plates.size(), 1u);
    EXPECT_NEAR(plates[0]->position.x, 4, kEps);
    EXPECT_NEAR(plates[0]->position.y, 4, kEps);
    EXPECT_NEAR(std::remainder(plates[0]->rotation - s.inserts("Słupek")[0]->rotation, 360), 0,
                1e-9);
}

TEST_F(PlateCommands, NothingWithoutTextAndCancelledPickKeepsTheBlock) {
    runOk("E21\nInsert as roadsign = off\npress OK\nText = Ok\npress OK\n*cancel*\npress Close\n");
    const Saved s = saved();
    EXPECT_TRUE(s.modelOf<Insert>().empty());
    EXPECT_TRUE(s.block("E-21_Ok"));
}

// ---- what an independent reader sees ---------------------------------------------------------

TEST_F(PlateCommands, EveryPlateReadsCleanInEzdxf) {
    if (::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "no python3";
    runOk(freePlate("E4", {"Text = Gdańsk 12", "Size = Huge"}) +
          freePlate("E5", {"Text = a<b>|c", "Size = Small", "Direction = Left"}, "0,2000") +
          freePlate("E17a", {"Text = Łódź"}, "3000,0") +
          freePlate("E18a", {"Text = Łódź"}, "3000,1000") +
          freePlate("E21", {"Text = x$y "}, "3000,2000") +
          freePlate("E21", {"Text = ABC"}, "3000,3000") +
          freePlate("E21", {"Text = abc"}, "3000,4000") +
          signPlate("E18a", {"Text = Koniec"}, "5,3"));
    const fs::path file = dir / "plates.dxf";
    auto written = host::writeDxfFile(*db, file.string());
    ASSERT_TRUE(written.ok) << written.error;
    const test_support::EzdxfRun reader = test_support::readWithEzdxf(
        file, "print('inserts', len(d.modelspace().query('INSERT')))\n");
    ASSERT_NE(reader.status, -1);
    if (reader.status == 77) GTEST_SKIP() << "no ezdxf";
    EXPECT_EQ(reader.output, "audit 0\ninserts 10\n");
}

}  // namespace
}  // namespace wendu
