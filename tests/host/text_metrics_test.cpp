// Text metrics: texts measured from their fonts' glyphs, and the renderer drawing exactly what
// the extents measure.
#include "host/text/text_metrics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "host/geometry/curve_geometry.h"
#include "host/session/headless_host.h"
#include "host/render/renderer.h"

namespace wendu::host {
namespace {

namespace fs = std::filesystem;
constexpr double kPi = 3.14159265358979323846;
constexpr char kDejaVuSerif[] = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

// A drawing with the road text style (its font file is not installed anywhere).
class Metrics : public ::testing::Test {
  protected:
    void SetUp() override {
        auto style = std::make_unique<TextStyle>();
        style->name = "Drogowy";
        style->font = "Drogowa.ttf";
        style->fixedHeight = 1;
        db.addRecord(TableId::Style, std::move(style));
    }
    Text text(const std::string& s, double height = 10) {
        Text t;
        t.text = s;
        t.height = height;
        t.style = "Drogowy";
        return t;
    }
    MText mtext(const std::string& s, double height = 10, int attachment = 1) {
        MText m;
        m.contents = s;
        m.height = height;
        m.style = "Drogowy";
        m.attachment = attachment;
        return m;
    }
    Extents extents(const Entity& e) {
        auto ext = entityExtents(db, e, &metrics);
        EXPECT_TRUE(ext);
        return ext.value_or(Extents{});
    }
    double width(const Entity& e) {
        Extents x = extents(e);
        return x.max.x - x.min.x;
    }
    double height(const Entity& e) {
        Extents x = extents(e);
        return x.max.y - x.min.y;
    }

    Database db = Database::makeNew();
    TextMetrics metrics;
};

// A folder removed when the test ends.
struct TempDir {
    fs::path path = fs::temp_directory_path() /
                    ("wendu-fonts-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempDir() { fs::create_directories(path); }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

TEST_F(Metrics, WidthsFollowTheGlyphs) {
    struct Case {
        const char* narrow;
        const char* wide;
    } cases[] = {
        {"iii", "WWW"}, {"l", "m"}, {"1.1", "111"}, {"ABC", "ABCD"}, {"E-17a", "E-18a E-21"},
    };
    for (const Case& c : cases) {
        EXPECT_LT(width(text(c.narrow)), width(text(c.wide))) << c.narrow << " / " << c.wide;
        EXPECT_LT(width(mtext(c.narrow)), width(mtext(c.wide))) << c.narrow << " / " << c.wide;
    }
}

// The text height is the capital height: "H" is exactly as tall as the text, its width
// proportional to the height.
TEST_F(Metrics, TextHeightIsTheCapitalHeight) {
    double unitWidth = width(text("HH", 1));
    for (double h : {0.5, 2.5, 162.0}) {
        SCOPED_TRACE(h);
        Extents t = extents(text("H", h));
        EXPECT_NEAR(t.min.y, 0, 1e-9 * h);
        EXPECT_NEAR(t.max.y, h, 1e-9 * h);
        EXPECT_NEAR(height(mtext("H", h)), h, 1e-9 * h);
        EXPECT_NEAR(width(text("HH", h)), unitWidth * h, 1e-9 * h);
    }
}

// What a CAD program's road plates measure: "ABC" at 162 in the road style, in the
// fallback font.
TEST_F(Metrics, FallbackFontIsDejaVuSansWhateverTheStyleNames) {
    auto style = std::make_unique<TextStyle>();
    style->name = "Shape";
    style->font = "romans.shx";
    db.addRecord(TableId::Style, std::move(style));
    for (const char* name : {"Drogowy", "Standard", "Shape", "NoSuchStyle"})
        EXPECT_EQ(fs::path(metrics.fontPath(db, name)).filename(), "DejaVuSans.ttf") << name;
    MText abc = mtext("ABC", 162, 5);
    EXPECT_NEAR(width(abc), 441.95, 0.01);
    EXPECT_NEAR(height(abc), 168.08, 0.01);  // C rises above and sinks below the capitals
}

TEST_F(Metrics, StyleFontIsTakenFromTheInstallationFolderFirst) {
    TempDir dir;
    fs::create_directories(dir.path / "Fonts");
    fs::copy_file(kDejaVuSerif, dir.path / "Fonts" / "DROGOWA.TTF");
    TextMetrics installed(fontFoldersOf(dir.path.string()));
    EXPECT_EQ(installed.fontPath(db, "Drogowy"), (dir.path / "Fonts" / "DROGOWA.TTF").string());
    MText abc = mtext("ABC", 162);
    auto serif = entityExtents(db, abc, &installed);
    ASSERT_TRUE(serif);
    EXPECT_GT(std::fabs(serif->max.x - serif->min.x - width(abc)), 1);

    // The host looks in its installation folder.
    ScriptSource input("t", "");
    std::ostringstream out;
    HostOptions options;
    options.installDir = dir.path.string();
    HeadlessHost host(db, input, out, options);
    EXPECT_EQ(host.textMetrics().fontPath(db, "Drogowy"), installed.fontPath(db, "Drogowy"));
    auto fromHost = host.extents(abc);
    ASSERT_TRUE(fromHost);
    EXPECT_NEAR(fromHost->max.x, serif->max.x, 1e-9);
}

// Picks and window selections of the host find a text by its measured box.
TEST_F(Metrics, HostPicksAndSelectsTextsByTheirMeasuredBox) {
    Extents x = extents(mtext("ABC", 162, 5));
    db.appendToModelSpace(std::make_unique<MText>(mtext("ABC", 162, 5)));
    auto at = [](double px, double py) {
        std::ostringstream s;
        s.precision(17);
        s << px << "," << py;
        return s.str();
    };
    std::string script = "PICK\n" + at(x.max.x - 0.2, 0) + "\nPICK\n" + at(x.max.x + 2, 0) +
                         "\nSEL\nwindow " + at(x.min.x - 1, x.min.y - 1) + " " +
                         at(x.max.x + 1, x.max.y + 1) + "\n\nSEL\nwindow " +
                         at(x.min.x + 5, x.min.y - 1) + " " + at(x.max.x + 1, x.max.y + 1) + "\n\n";
    ScriptSource input("t", script);
    std::ostringstream out;
    HostOptions options;
    options.pickbox = 0.5;
    HeadlessHost host(db, input, out, options);
    setHost(&host);
    std::vector<ObjectId> picked;
    std::vector<std::int64_t> selected;
    host.addCommand("T", "PICK", "PICK", 1,
                    [&] { picked.push_back(currentHost().pickEntity("\nSelect object").entity); });
    host.addCommand("T", "SEL", "SEL", 1, [&] {
        SelectionSet set = 0;
        std::int64_t n = 0;
        if (currentHost().select({Tag{0, "MTEXT"}}, set) == kNormal) {
            currentHost().selectionLength(set, n);
            currentHost().freeSelection(set);
        }
        selected.push_back(n);
    });
    EXPECT_TRUE(host.runCommands()) << host.error();
    setHost(nullptr);
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_NE(picked[0], 0u);  // just inside its right edge
    EXPECT_EQ(picked[1], 0u);  // beyond it
    EXPECT_EQ(selected, (std::vector<std::int64_t>{1, 0}));
}

// A damaged or truncated font file in the installation folder: the fallback font, no crash.
TEST_F(Metrics, DamagedFontFilesFallBack) {
    std::ifstream serif(kDejaVuSerif, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(serif)), {});
    ASSERT_GT(bytes.size(), 4000u);
    std::string header = bytes.substr(0, 4000);
    struct Case {
        const char* name;
        std::string contents;
    } cases[] = {
        {"garbage", std::string(5000, '\x7f')},
        {"empty", ""},
        {"truncated", header},
        {"header of zeros", std::string("\0\1\0\0", 4) + std::string(3000, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::ofstream(dir.path / "Drogowa.ttf", std::ios::binary) << c.contents;
        TextMetrics damaged(fontFoldersOf(dir.path.string()));
        std::string path = damaged.fontPath(db, "Drogowy");
        if (c.contents != header) {
            EXPECT_EQ(fs::path(path).filename(), "DejaVuSans.ttf");
        }
        auto ext = entityExtents(db, mtext("ABC\\PDEF"), &damaged);
        ASSERT_TRUE(ext);
        EXPECT_TRUE(std::isfinite(ext->max.x - ext->min.x));
    }
}

// The first line's capitals to the last line's baseline, 5/3 of the height apart, times the
// spacing factor; empty lines count.
TEST_F(Metrics, MultiLineHeightFollowsLineSpacing) {
    struct Case {
        const char* contents;
        double factor;
        int lines;
    } cases[] = {
        {"H", 1, 1},        {"H\\PH", 1, 2},           {"H\\PH\\PH", 1.5, 3},
        {"H\\P\\PH", 1, 3}, {"{\\LH}\\P{\\OH}", 1, 2}, {"H\nH", 0.5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contents);
        MText m = mtext(c.contents, 2);
        m.lineSpacingFactor = c.factor;
        EXPECT_NEAR(height(m), 2 + (c.lines - 1) * 5.0 / 3.0 * 2 * c.factor, 1e-9);
    }
}

TEST_F(Metrics, DefinedWidthWrapsAtSpaces) {
    double two = width(mtext("HH HH")), one = width(mtext("HH"));
    MText wrapped = mtext("HH HH HH HH HH");
    wrapped.hasWidth = true;
    wrapped.width = two + 3;  // wider than its advance, side bearings and all
    EXPECT_NEAR(height(wrapped), 10 + 2 * 5.0 / 3.0 * 10, 1e-9);  // three lines
    EXPECT_NEAR(width(wrapped), two, 1e-9);
    MText narrow = mtext("HH HH HH");
    narrow.hasWidth = true;
    narrow.width = one / 2;  // a word longer than the width keeps its line
    EXPECT_NEAR(height(narrow), 10 + 2 * 5.0 / 3.0 * 10, 1e-9);
    EXPECT_NEAR(width(narrow), one, 1e-9);
    wrapped.hasWidth = false;
    EXPECT_NEAR(height(wrapped), 10, 1e-9);
}

// "HH" is symmetric: centred attachments centre its ink on the location.
TEST_F(Metrics, AttachmentPointsPlaceTheFrame) {
    double w = width(mtext("HH"));
    for (int a = 1; a <= 9; ++a) {
        SCOPED_TRACE(a);
        MText m = mtext("HH", 10, a);
        m.location = {100, 50, 0};
        Extents x = extents(m);
        int col = (a - 1) % 3, row = (a - 1) / 3;
        EXPECT_NEAR(x.max.y - 50, 10 * row / 2.0, 1e-9);
        EXPECT_NEAR(x.min.y - 50, 10 * row / 2.0 - 10, 1e-9);
        EXPECT_NEAR(x.max.x - x.min.x, w, 1e-9);
        if (col == 0) {
            EXPECT_GT(x.min.x, 100);
        }
        if (col == 1) {
            EXPECT_NEAR(x.min.x + x.max.x, 200, 1e-9);
        }
        if (col == 2) {
            EXPECT_LT(x.max.x, 100);
        }
    }
    // Single-line texts: centre and top about the alignment point, middle about both.
    struct Case {
        int halign, valign;
        double minY, maxY;
    } cases[] = {{1, 3, -10, 0}, {4, 0, -5, 5}, {1, 2, -5, 5}, {2, 0, 0, 10}};
    for (const Case& c : cases) {
        Text t = text("HH");
        t.halign = c.halign;
        t.valign = c.valign;
        t.hasAlignPoint = true;
        t.alignPoint = {20, 30, 0};
        Extents x = extents(t);
        EXPECT_NEAR(x.min.y - 30, c.minY, 1e-9) << c.halign << c.valign;
        EXPECT_NEAR(x.max.y - 30, c.maxY, 1e-9) << c.halign << c.valign;
        if (c.halign != 2) {
            EXPECT_NEAR(x.min.x + x.max.x, 40, 1e-9);
        }
        if (c.halign == 2) {
            EXPECT_LT(x.max.x, 20);
        }
    }
}

// Fit keeps the height and stretches the text between its two points; aligned scales it
// whole. Here the points run up 60 units.
TEST_F(Metrics, FitAndAlignedTextsSpanTheirTwoPoints) {
    Extents plain = extents(text("HH"));
    double aspect = (plain.max.y - plain.min.y) / (plain.max.x - plain.min.x);
    for (int halign : {3, 5}) {
        SCOPED_TRACE(halign);
        Text t = text("HH");
        t.halign = halign;
        t.hasAlignPoint = true;
        t.position = {10, 5, 0};
        t.alignPoint = {10, 65, 0};
        Extents x = extents(t);
        double along = x.max.y - x.min.y, across = x.max.x - x.min.x;
        EXPECT_GT(x.min.y, 5);  // the side bearings of the first and last glyph
        EXPECT_LT(x.max.y, 65);
        EXPECT_GT(along, 50);
        EXPECT_NEAR(x.max.x, 10, 1e-9);  // turned up: its top is to the left
        if (halign == 5) {
            EXPECT_NEAR(across, 10, 1e-9);
        } else {
            EXPECT_NEAR(across / along, aspect, 1e-9);
        }
    }
}

TEST_F(Metrics, WidthFactorAndInlineCodesScaleTheRun) {
    Extents plain = extents(text("Wy"));
    Text wide = text("Wy");
    wide.widthFactor = 2;
    Extents w = extents(wide);
    EXPECT_NEAR(w.min.x, 2 * plain.min.x, 1e-9);
    EXPECT_NEAR(w.max.x, 2 * plain.max.x, 1e-9);
    EXPECT_NEAR(w.min.y, plain.min.y, 1e-9);
    EXPECT_NEAR(width(mtext("\\W2;HH")), 2 * width(mtext("HH")), 1e-9);
    EXPECT_NEAR(height(mtext("\\H2x;H")), 20, 1e-9);
    EXPECT_NEAR(height(mtext("\\H25;H")), 25, 1e-9);
    EXPECT_NEAR(width(mtext("{\\H2x;}HH")), width(mtext("HH")), 1e-9);  // braces end it
    EXPECT_GT(std::fabs(width(mtext("\\fDejaVu Serif|b0|i0;ABC")) - width(mtext("ABC"))), 0.1);
    EXPECT_NEAR(width(mtext("\\C1;\\Q0;HH")), width(mtext("HH")), 1e-9);
    // An underline lies below the baseline, an overline above the capitals.
    EXPECT_NEAR(extents(mtext("\\LH")).min.y, -10 - 0.23 * 10, 1e-9);
    EXPECT_NEAR(extents(mtext("\\OH\\o")).max.y, 0.18 * 10, 1e-9);
    EXPECT_NEAR(height(mtext("\\KH")), 10, 1e-9);
    EXPECT_NEAR(extents(text("%%uHH%%u")).min.y, -0.23 * 10, 1e-9);
    EXPECT_NEAR(width(text("%%uHH%%U")), width(text("%%kHH")), 1e-9);
    EXPECT_NEAR(height(text("100%%%")), height(text("100%")), 1e-9);
}

// A turned text's extents hold its turned box.
TEST_F(Metrics, RotationTurnsTheBox) {
    Extents flat = extents(text("ABCgy"));
    for (double deg : {30.0, 90.0, 200.0}) {
        SCOPED_TRACE(deg);
        Text t = text("ABCgy");
        t.rotation = deg;
        MText m = mtext("ABCgy");
        m.rotation = deg;
        Extents want{{1e300, 1e300, 0}, {-1e300, -1e300, 0}};
        double c = std::cos(deg * kPi / 180), s = std::sin(deg * kPi / 180);
        for (double x : {flat.min.x, flat.max.x})
            for (double y : {flat.min.y, flat.max.y}) {
                double rx = x * c - y * s, ry = x * s + y * c;
                want.min = {std::min(want.min.x, rx), std::min(want.min.y, ry), 0};
                want.max = {std::max(want.max.x, rx), std::max(want.max.y, ry), 0};
            }
        Extents got = extents(t);
        EXPECT_NEAR(got.min.x, want.min.x, 1e-9);
        EXPECT_NEAR(got.max.y, want.max.y, 1e-9);
        // a multi-line text turned the same about its top left
        Extents gm = extents(m);
        EXPECT_NEAR(gm.max.x - gm.min.x, want.max.x - want.min.x, 1e-9);
    }
}

// Texts that cannot be laid out, or show nothing, measure as their insertion point; one
// without a finite insertion point has no extents.
TEST_F(Metrics, UnusableTextsShrinkToTheirInsertionPoint) {
    const double nan = std::nan(""), inf = INFINITY;
    Text t = text("ABC", nan);
    t.position = {3, 4, 0};
    EXPECT_EQ(extents(t).min, (Vec3{3, 4, 0}));
    EXPECT_EQ(extents(t).max, (Vec3{3, 4, 0}));
    t = text("ABC");
    t.position = {inf, 0, 0};
    EXPECT_FALSE(entityExtents(db, t, &metrics));
    for (const char* s : {"", "\\P", "{}", "\\H0;", "ABC"}) {
        MText m = mtext(s);
        m.location = {3, 4, 0};
        if (std::string(s) == "ABC") m.direction = {nan, 0, 0}, m.hasDirection = true;
        Extents x = extents(m);
        EXPECT_EQ(x.min, (Vec3{3, 4, 0})) << s;
        EXPECT_EQ(x.max, (Vec3{3, 4, 0})) << s;
    }
    // Broken codes and bytes are shown as text.
    for (const char* s : {"\\", "\\H", "\\Hx;A", "{{{A", "A}}}", "\\U+ZZZZ", "\xff\xfe", "\\S1^"})
        EXPECT_TRUE(std::isfinite(width(mtext(s)))) << s;
}

// ---- the picture agrees with the extents ----------------------------------------------------

// The box of what the renderer inks, in drawing units, seen through a square window around
// `around` at `size` pixels.
struct Inked {
    Extents box;
    double pixel = 0;  // drawing units per pixel
    bool any = false;
};

Inked inkOf(const Database& db, const Extents& around, TextMetrics& metrics, int size = 500) {
    double cx = (around.min.x + around.max.x) / 2, cy = (around.min.y + around.max.y) / 2;
    double side = 1.5 * std::max(around.max.x - around.min.x, around.max.y - around.min.y);
    RenderOptions o;
    o.width = o.height = size;
    o.margin = 0;
    o.window = Extents{{cx - side / 2, cy - side / 2, 0}, {cx + side / 2, cy + side / 2, 0}};
    o.metrics = &metrics;
    Host::Bitmap bitmap;
    EXPECT_TRUE(renderToBitmap(db, o, bitmap).ok);
    Inked ink;
    ink.pixel = side / size;
    int minC = size, maxC = -1, minR = size, maxR = -1;
    for (int r = 0; r < bitmap.height; ++r)
        for (int c = 0; c < bitmap.width; ++c)
            if (bitmap.pixels[static_cast<std::size_t>(r) * size + c] != 0xFFFFFF) {
                minC = std::min(minC, c), maxC = std::max(maxC, c);
                minR = std::min(minR, r), maxR = std::max(maxR, r);
            }
    ink.any = maxC >= 0;
    double x0 = cx - side / 2, y0 = cy - side / 2;
    ink.box = {{x0 + minC * ink.pixel, y0 + (size - maxR - 1) * ink.pixel, 0},
               {x0 + (maxC + 1) * ink.pixel, y0 + (size - minR) * ink.pixel, 0}};
    return ink;
}

TEST_F(Metrics, PictureInksWhatTheExtentsMeasure) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Entity>()> make;
    };
    auto textCase = [this](const char* s, auto change) {
        return [this, s, change] {
            auto t = std::make_unique<Text>(text(s));
            change(*t);
            return std::unique_ptr<Entity>(std::move(t));
        };
    };
    auto mtextCase = [this](const char* s, auto change) {
        return [this, s, change] {
            auto m = std::make_unique<MText>(mtext(s, 10, 5));
            change(*m);
            return std::unique_ptr<Entity>(std::move(m));
        };
    };
    Case cases[] = {
        {"text", textCase("ABCgy", [](Text&) {})},
        {"turned", textCase("ABCgy", [](Text& t) { t.rotation = 90; })},
        {"wide", textCase("Wy", [](Text& t) { t.widthFactor = 2; })},
        {"backwards", textCase("Hgy", [](Text& t) { t.generation = 2; })},
        {"centred top",
         textCase("Hg",
                  [](Text& t) {
                      t.halign = 1, t.valign = 3, t.hasAlignPoint = true, t.alignPoint = {3, 4, 0};
                  })},
        {"oblique", textCase("HIH", [](Text& t) { t.oblique = 20; })},
        {"underlined text", textCase("%%uRoad%%u %%oworks", [](Text&) {})},
        {"lines", mtextCase("HHH\\PHgy", [](MText&) {})},
        {"wrapped",
         mtextCase("Road works ahead", [](MText& m) { m.hasWidth = true, m.width = 40; })},
        {"sizes", mtextCase("{\\H2x;Big} small", [](MText& m) { m.attachment = 9; })},
        {"underlined", mtextCase("\\LRoad works\\l {\\Kahead}", [](MText&) {})},
        {"direction", mtextCase("ABC\\PDEF",
                                [](MText& m) {
                                    m.hasDirection = true, m.direction = {0, -1, 0};
                                })},
        {"reference",
         [this] {
             Handle block = db.addBlock("LABEL", {1, 1, 0});
             auto t = std::make_unique<Text>(text("AB", 2));
             t->position = {1, 1, 0};
             db.appendEntity(block, std::move(t));
             auto ins = std::make_unique<Insert>();
             ins->block = "LABEL";
             ins->position = {10, 0, 0};
             ins->scale = {3, 2, 1};
             return std::unique_ptr<Entity>(std::move(ins));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db = Database::makeNew();
        SetUp();
        Handle h = db.appendToModelSpace(c.make());
        Extents want = extents(*db.getAs<Entity>(h));
        Inked ink = inkOf(db, want, metrics);
        ASSERT_TRUE(ink.any);
        double tol = 1.5 * ink.pixel;
        EXPECT_NEAR(ink.box.min.x, want.min.x, tol);
        EXPECT_NEAR(ink.box.max.x, want.max.x, tol);
        EXPECT_NEAR(ink.box.min.y, want.min.y, tol);
        EXPECT_NEAR(ink.box.max.y, want.max.y, tol);
        // The renderer frames the drawing by the same extents.
        auto framed = renderExtents(db, {}, &metrics);
        ASSERT_TRUE(framed);
        EXPECT_NEAR(framed->min.x, want.min.x, 1e-9);
        EXPECT_NEAR(framed->max.y, want.max.y, 1e-9);
    }
}

TEST_F(Metrics, InlineColourIsDrawn) {
    auto m = std::make_unique<MText>(mtext("{\\C1;H}\\C3;H"));
    db.appendToModelSpace(std::move(m));
    Extents x = extents(*db.getAs<Entity>(db.getAs<BlockRecord>(db.modelSpace())->entities[0]));
    RenderOptions o;
    o.width = o.height = 200;
    o.margin = 0;
    o.window = x;
    o.metrics = &metrics;
    Host::Bitmap bitmap;
    ASSERT_TRUE(renderToBitmap(db, o, bitmap).ok);
    bool red = false, green = false;
    for (std::uint32_t p : bitmap.pixels) red |= p == 0xFF0000, green |= p == 0x00FF00;
    EXPECT_TRUE(red);
    EXPECT_TRUE(green);
}

}  // namespace
}  // namespace wendu::host
