// The renderer draws what a drawing holds where it lies: colours, visibility, fills with
// holes, block references and line types, checked on pixels of small pictures.
#include "host/renderer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "host/dxf_writer.h"
#include "host/render_scene.h"

namespace wendu::host {
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kGreen = 0x00FF00;

// A drawing seen through the window 0,0 .. 10,10 at 100 × 100 pixels: one unit is ten pixels.
class Render : public ::testing::Test {
  protected:
    Database db = Database::makeNew();

    template <class T>
    T& add(std::unique_ptr<T> e, int color = 1) {
        e->color = color;
        e->lineweight = 100;  // 1 mm: a few pixels wide
        T& ref = *e;
        db.appendToModelSpace(std::move(e));
        return ref;
    }
    Line& line(Vec3 a, Vec3 b, int color = 1) {
        auto l = std::make_unique<Line>();
        l->start = a;
        l->end = b;
        return add(std::move(l), color);
    }
    std::uint32_t at(double x, double y) {
        if (bitmap.pixels.empty()) {
            RenderOptions o;
            o.width = o.height = 100;
            o.margin = 0;
            o.window = Extents{{0, 0, 0}, {10, 10, 0}};
            RenderResult r = renderToBitmap(db, o, bitmap);
            EXPECT_TRUE(r.ok) << r.error;
            if (!r.ok) return 0x123456;
        }
        int px = static_cast<int>(x * 10), py = static_cast<int>(100 - y * 10);
        return bitmap.pixels[static_cast<std::size_t>(py) * 100 + px];
    }
    Host::Bitmap bitmap;
};

TEST_F(Render, LineIsDrawnInItsColourOnWhite) {
    line({1, 5, 0}, {9, 5, 0});
    EXPECT_EQ(at(5, 5), kRed);
    EXPECT_EQ(at(5, 7), kWhite);
    EXPECT_EQ(at(0.5, 5), kWhite);  // beyond the line's end
}

TEST_F(Render, FrozenAndOffLayersAreLeftOut) {
    for (auto [name, flags, color] : {std::tuple{"FROZEN", Layer::kFrozen, 1}, {"OFF", 0, -1}}) {
        auto layer = std::make_unique<Layer>();
        layer->name = name;
        layer->flags = flags;
        layer->color = color;
        db.addRecord(TableId::Layer, std::move(layer));
    }
    line({1, 3, 0}, {9, 3, 0}).layer = "FROZEN";
    line({1, 7, 0}, {9, 7, 0}).layer = "OFF";
    line({1, 5, 0}, {9, 5, 0});
    EXPECT_EQ(at(5, 3), kWhite);
    EXPECT_EQ(at(5, 7), kWhite);
    EXPECT_EQ(at(5, 5), kRed);
}

TEST_F(Render, SolidHatchLeavesItsHoleWhite) {
    auto h = std::make_unique<Hatch>();
    for (auto [lo, hi] : {std::pair{1.0, 9.0}, {4.0, 6.0}}) {
        HatchPath p;
        p.flags = 2;
        p.vertices = {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}};
        h->paths.push_back(p);
    }
    add(std::move(h));
    EXPECT_EQ(at(2.5, 2.5), kRed);
    EXPECT_EQ(at(5, 5), kWhite);
    EXPECT_EQ(at(0.5, 0.5), kWhite);
}

// A block holding a line from its base point 4 units along +x, referenced at 5,5.
TEST_F(Render, BlockReferencesPlaceTheirContents) {
    struct Case {
        double rotation, sx;
        Vec3 drawn, empty;
    } cases[] = {
        {0, 1, {7, 5}, {5, 7}},
        {90, 1, {5, 7}, {7, 5}},
        {0, -1, {3, 5}, {7, 5}},     // mirrored
        {180, 0.5, {4, 5}, {2, 5}},  // half size, turned back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        db = Database::makeNew();
        bitmap = {};
        Handle block = db.addBlock("FLAG", {0, 0, 0});
        auto l = std::make_unique<Line>();
        l->end = {4, 0, 0};
        l->color = 0;  // by block
        l->lineweight = -2;
        db.appendEntity(block, std::move(l));
        auto ins = std::make_unique<Insert>();
        ins->block = "FLAG";
        ins->position = {5, 5, 0};
        ins->rotation = c.rotation;
        ins->scale = {c.sx, std::fabs(c.sx), 1};
        add(std::move(ins), 3);
        EXPECT_EQ(at(c.drawn.x, c.drawn.y), kGreen);  // the reference's colour, by block
        EXPECT_EQ(at(c.empty.x, c.empty.y), kWhite);
    }
}

TEST_F(Render, DashedLineHasGapsScaledByTheDrawingsScale) {
    auto type = std::make_unique<Linetype>();
    type->name = "DASHED";
    type->patternLength = 1;
    for (double length : {0.5, -0.5}) {
        LinetypeElement element;
        element.length = length;
        type->elements.push_back(element);
    }
    db.addRecord(TableId::Linetype, std::move(type));
    db.setHeaderVar("$LTSCALE", {{40, "2"}});  // dashes and gaps of one unit
    line({0, 5, 0}, {10, 5, 0}).linetype = "DASHED";
    EXPECT_EQ(at(0.5, 5), kRed);
    EXPECT_EQ(at(1.5, 5), kWhite);
    EXPECT_EQ(at(2.5, 5), kRed);
    EXPECT_EQ(at(7.5, 5), kWhite);
}

// Two lines of a multi-line text: the second one a line spacing (5/3 of the height) below.
TEST_F(Render, MTextBreaksItsLines) {
    auto t = std::make_unique<MText>();
    t->contents = "HH\\PHH";
    t->location = {1, 9, 0};
    t->height = 2;
    add(std::move(t));
    auto inked = [&](double y0, double y1) {
        for (double y = y0; y < y1; y += 0.1)
            for (double x = 1; x < 3; x += 0.1)
                if (at(x, y) != kWhite) return true;
        return false;
    };
    EXPECT_TRUE(inked(7.2, 8.8));   // the first line's capitals
    EXPECT_TRUE(inked(3.9, 5.4));   // the second's
    EXPECT_FALSE(inked(5.8, 6.8));  // the space between them
}

TEST_F(Render, EmptyDrawingHasNothingToPlot) {
    Host::Bitmap out;
    RenderResult r = renderToBitmap(db, RenderOptions{}, out);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("empty"), std::string::npos);
    EXPECT_FALSE(renderExtents(db));
}

TEST(MTextCodes, AreStrippedToPlainLines) {
    struct Case {
        const char* contents;
        const char* plain;
    } cases[] = {
        {"Line 1\\PLine 2", "Line 1\nLine 2"},
        {"{\\fArial|b1;bold} \\H2.5x;big", "bold big"},
        {"1\\S1^2; in\\~%%d", "11/2 in \u00b0"},
        {"a\\\\b \\{c\\}", "a\\b {c}"},
    };
    for (const Case& c : cases) EXPECT_EQ(render::plainMText(c.contents), c.plain) << c.contents;
}

TEST(PlotFormat, ByExtension) {
    EXPECT_EQ(plotFormatOf("a/b.PNG"), PlotFormat::Png);
    EXPECT_EQ(plotFormatOf("b.svg"), PlotFormat::Svg);
    EXPECT_EQ(plotFormatOf("b.pdf"), PlotFormat::Pdf);
    EXPECT_FALSE(plotFormatOf("b.bmp"));
    EXPECT_FALSE(plotFormatOf("dir.png/b"));
}

// `wendu plot` as a user runs it.
TEST(WenduPlot, WritesPicturesAndRefusesWhatItCannotDraw) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("wendu-plot-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Database full = Database::makeNew(), empty = Database::makeNew();
    auto l = std::make_unique<Line>();
    l->end = {10, 10, 0};
    full.appendToModelSpace(std::move(l));
    ASSERT_TRUE(writeDxfFile(full, (dir / "full.dxf").string()).ok);
    ASSERT_TRUE(writeDxfFile(empty, (dir / "empty.dxf").string()).ok);
    struct Case {
        std::string drawing, out;
        int status;
        std::string message;
    } cases[] = {
        {"full.dxf", "p.png", 0, ""},       {"full.dxf", "p.svg", 0, ""},
        {"full.dxf", "p.pdf", 0, ""},       {"full.dxf", "p.bmp", 2, "unknown picture format"},
        {"empty.dxf", "e.png", 2, "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        std::string cmd = std::string(WENDU_BINARY) + " plot " + (dir / c.drawing).string() +
                          " --out " + (dir / c.out).string() + " --size 200x100 2>" +
                          (dir / "err").string() + " >/dev/null";
        int raw = std::system(cmd.c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, c.status);
        std::ifstream err(dir / "err");
        std::string text((std::istreambuf_iterator<char>(err)), {});
        if (c.status == 0) {
            EXPECT_GT(fs::file_size(dir / c.out), 100u);
        } else {
            EXPECT_NE(text.find(c.message), std::string::npos) << text;
            EXPECT_FALSE(fs::exists(dir / c.out));
        }
    }
    std::ifstream png(dir / "p.png", std::ios::binary);
    char sig[4] = {};
    png.read(sig, 4);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace wendu::host
