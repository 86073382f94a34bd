// A picture drawn in tiles on several threads is the picture one painter draws, pixel for
// pixel: entities across the seams of the tiles, budgets spent, the host's own index after
// changes; and vector pages of a window hold only what shows.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "host/index/spatial_index.h"
#include "host/render/renderer.h"

namespace wendu::host {
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr double kPi = 3.14159265358979323846;

// The window 0..70 × 0..50 at 700 × 500 pixels (ten a unit), cut into bands of 32 to 84 rows
// (for three threads or all cores): the cases draw about these points, each entity across
// several bands.
constexpr double kX1 = 25.6, kX2 = 51.2, kY = 24.4;

class TiledPlot : public ::testing::Test {
  public:  // the cases of a table draw through these
    Database db = Database::makeNew();

    template <class T>
    T& add(std::unique_ptr<T> e, int color = 1, int lineweight = -1) {
        e->color = color;
        e->lineweight = lineweight;
        T& ref = *e;
        db.appendToModelSpace(std::move(e));
        return ref;
    }
    Line& line(Vec3 a, Vec3 b, int color = 1, int lineweight = -1) {
        auto l = std::make_unique<Line>();
        l->start = a;
        l->end = b;
        return add(std::move(l), color, lineweight);
    }
    RenderOptions options(int threads) const {
        RenderOptions o;
        o.width = 700;
        o.height = 500;
        o.margin = 0;
        o.window = Extents{{0, 0, 0}, {70, 50, 0}};
        o.threads = threads;
        return o;
    }
    Host::Bitmap plot(RenderOptions o, RenderResult* said = nullptr) {
        Host::Bitmap b;
        RenderResult r = renderToBitmap(db, o, b);
        EXPECT_TRUE(r.ok) << r.error;
        if (said) *said = r;
        return b;
    }
    // Where two pictures differ: "" when they do not.
    static std::string difference(const Host::Bitmap& a, const Host::Bitmap& b) {
        if (a.width != b.width || a.height != b.height) return "sizes differ";
        std::ostringstream out;
        int count = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                std::size_t i = static_cast<std::size_t>(y) * a.width + x;
                if (a.pixels[i] == b.pixels[i]) continue;
                if (count++ < 5) out << " (" << x << "," << y << ")";
            }
        if (count == 0) return "";
        return std::to_string(count) + " pixels differ, e.g." + out.str();
    }
    static std::size_t ink(const Host::Bitmap& b) {
        std::size_t n = 0;
        for (std::uint32_t p : b.pixels) n += p != kWhite;
        return n;
    }
    // A block "POST": a circle, a cross and an attribute definition beside them.
    void addPostBlock() {
        Handle block = db.addBlock("POST");
        auto circle = std::make_unique<Circle>();
        circle->radius = 1.5;
        circle->color = 5;
        db.appendEntity(block, std::move(circle));
        auto cross = std::make_unique<Line>();
        cross->start = {-2, 0, 0};
        cross->end = {2, 0, 0};
        cross->lineweight = 70;
        db.appendEntity(block, std::move(cross));
        auto def = std::make_unique<AttDef>();
        def->tag = "CODE";
        def->position = {2, 0.5, 0};
        def->height = 1.2;
        db.appendEntity(block, std::move(def));
    }
    Insert& post(Vec3 at, double rotation, double scale, const char* code) {
        auto ins = std::make_unique<Insert>();
        ins->block = "POST";
        ins->position = at;
        ins->rotation = rotation;
        ins->scale = {scale, scale, 1};
        Insert& ref = add(std::move(ins), 3);
        auto a = std::make_unique<Attrib>();
        a->tag = "CODE";
        a->text = code;
        a->position = {at.x + 2 * scale, at.y + 0.5 * scale, 0};
        a->height = 1.2 * scale;
        a->rotation = rotation;
        a->color = 6;
        db.appendAttrib(ref.handle, std::move(a));
        return ref;
    }
};

TEST_F(TiledPlot, TilesOnSeveralThreadsDrawTheOnePaintersPicture) {
    struct Case {
        const char* name;
        std::function<void(TiledPlot&)> draw;
    };
    const Case cases[] = {
        {"lines and arcs across the seams",
         [](TiledPlot& t) {
             for (int i = 0; i < 24; ++i) {
                 double a = i * kPi / 12;
                 t.line({kX1 + 3 * std::cos(a), kY + 3 * std::sin(a), 0},
                        {kX1 + 20 * std::cos(a), kY + 20 * std::sin(a), 0}, 1 + i % 6);
             }
             auto arc = std::make_unique<Arc>();
             arc->center = {kX2, kY, 0};
             arc->radius = 9.7;
             arc->startAngle = 10;
             arc->endAngle = 300;
             t.add(std::move(arc), 4);
             auto circle = std::make_unique<Circle>();
             circle->center = {kX1 + 0.05, kY - 0.05, 0};
             circle->radius = 6.3;
             t.add(std::move(circle), 2);
         }},
        {"texts across the seams",
         [](TiledPlot& t) {
             auto text = std::make_unique<Text>();
             text->text = "Droga 25+600";
             text->position = {kX1 - 9, kY - 1.2, 0};
             text->height = 3;
             t.add(std::move(text), 7);
             auto turned = std::make_unique<Text>();
             turned->text = "Skrzyzowanie";
             turned->position = {kX2 - 5, kY - 6, 0};
             turned->height = 2.5;
             turned->rotation = 35;
             t.add(std::move(turned), 1);
             auto tiny = std::make_unique<Text>();  // under two pixels: drawn as a stroke
             tiny->text = "a text too small to read";
             tiny->position = {kX1 - 3, kY + 0.3, 0};
             tiny->height = 0.1;
             t.add(std::move(tiny), 3);
             auto m = std::make_unique<MText>();
             m->contents = "Pas ruchu\\Pdo skretu";
             m->location = {kX2 - 4, kY + 5, 0};
             m->height = 2;
             t.add(std::move(m), 5);
         }},
        {"hatches across the seams",
         [](TiledPlot& t) {
             auto solid = std::make_unique<Hatch>();
             HatchPath outer;
             outer.flags = 1 | 2;
             for (auto [x, y] : {std::pair{-6.0, -5.0}, {7.0, -4.0}, {6.0, 6.0}, {-5.0, 5.5}})
                 outer.vertices.push_back({kX2 + x, kY + y, 0, 0, 0});
             HatchPath hole;
             hole.flags = 2;
             for (auto [x, y] : {std::pair{-2.0, -2.0}, {2.0, -2.0}, {2.0, 2.0}, {-2.0, 2.0}})
                 hole.vertices.push_back({kX2 + x, kY + y, 0, 0, 0});
             solid->paths = {outer, hole};
             t.add(std::move(solid), 3);
             auto lines = std::make_unique<Hatch>();
             HatchPath path;
             path.flags = 1 | 2;
             for (auto [x, y] : {std::pair{-7.0, -6.0}, {8.0, -6.0}, {5.0, 7.0}})
                 path.vertices.push_back({kX1 + x, kY + y, 0, 0, 0});
             lines->paths.push_back(path);
             lines->solid = false;
             lines->pattern = "ANSI31";
             HatchPatternLine pl;
             pl.angle = 45;
             pl.offsetX = -0.9;
             pl.offsetY = 0.9;
             lines->patternLines.push_back(pl);
             t.add(std::move(lines), 1);
         }},
        {"block references and an array across the seams",
         [](TiledPlot& t) {
             t.addPostBlock();
             t.post({kX1 + 0.5, kY - 0.3, 0}, 30, 2, "A-7");
             t.post({kX2 - 1, kY + 1, 0}, -70, 1.5, "B-33");
             Insert& array = t.post({kX1 - 12, kY - 8, 0}, 10, 1, "D-1");
             array.columns = 12;
             array.rows = 4;
             array.columnSpacing = 4.5;
             array.rowSpacing = 5;
         }},
        {"block references whose contents lie far from where they are inserted",
         [](TiledPlot& t) {
             // The contents 5 to 12 units from the base point, off to one side: turned,
             // mirrored and scaled they land in other bands than the insertion point.
             Handle block = t.db.addBlock("FAR", Vec3{1, 1, 0});
             auto arm = std::make_unique<Line>();
             arm->start = {6, 1, 0};
             arm->end = {13, 2, 0};
             arm->lineweight = 50;
             t.db.appendEntity(block, std::move(arm));
             auto head = std::make_unique<Circle>();
             head->center = {13, 2, 0};
             head->radius = 1;
             t.db.appendEntity(block, std::move(head));
             for (auto [x, rotation, sx, sy] : {std::tuple{kX1, 90.0, 1.0, 1.0},
                                                {kX2, 200.0, 1.5, 1.5},
                                                {kX1 + 9, -60.0, -1.0, 1.0},
                                                {kX2 - 6, 30.0, 1.2, -0.8}}) {
                 auto ins = std::make_unique<Insert>();
                 ins->block = "FAR";
                 ins->position = {x, kY, 0};
                 ins->rotation = rotation;
                 ins->scale = {sx, sy, 1};
                 t.add(std::move(ins), 4);
             }
         }},
        {"line weights, wide polylines and points across the seams",
         [](TiledPlot& t) {
             t.line({kX1 - 10, kY + 3, 0}, {kX2 + 10, kY - 2, 0}, 1, 200);
             t.line({kX1 - 0.02, 2, 0}, {kX1 + 0.02, 48, 0}, 5, 50);
             auto wide = std::make_unique<LwPolyline>();
             wide->hasConstantWidth = true;
             wide->constantWidth = 1.5;
             for (auto [x, y, b] : {std::tuple{-8.0, -3.0, 0.0}, {2.0, -1.0, 0.4}, {9.0, 4.0, 0.0}})
                 wide->vertices.push_back({kX2 + x, kY + y, 0, 0, b});
             t.add(std::move(wide), 2);
             auto varying = std::make_unique<LwPolyline>();
             for (auto [x, y, w] : {std::tuple{-6.0, 6.0, 0.2}, {0.0, 5.0, 2.4}, {7.0, 8.0, 0.5}})
                 varying->vertices.push_back({kX1 + x, kY + y, w, w / 2, 0.2});
             t.add(std::move(varying), 4);
             for (double x : {kX1 - 0.05, kX2 + 0.02}) {
                 auto point = std::make_unique<PointEntity>();
                 point->position = {x, kY + 0.04, 0};
                 t.add(std::move(point), 1, 100);
             }
         }},
        {"line types and infinite lines across the seams",
         [](TiledPlot& t) {
             auto dashed = std::make_unique<Linetype>();
             dashed->name = "DASHED";
             for (double length : {2.0, -1.0, 0.0, -1.0}) {
                 LinetypeElement e;
                 e.length = length;
                 dashed->elements.push_back(e);
                 dashed->patternLength += std::fabs(length);
             }
             t.db.addRecord(TableId::Linetype, std::move(dashed));
             Line& l = t.line({kX1 - 15, kY - 10, 0}, {kX2 + 12, kY + 9, 0}, 1, 50);
             l.linetype = "DASHED";
             auto xline = std::make_unique<XLine>();
             xline->start = {kX1, kY, 0};
             xline->direction = {1, -0.35, 0};
             XLine& x = t.add(std::move(xline), 6);
             x.linetype = "DASHED";
             auto ray = std::make_unique<Ray>();
             ray->start = {kX2 + 0.3, 3, 0};
             ray->direction = {-0.2, 1, 0};
             t.add(std::move(ray), 3, 35);
         }},
        {"on the bands' edges and just outside the picture",
         [](TiledPlot& t) {
             // Rows 64 and 168 are edges of bands of 32 and of 84 rows (y = 43.6 and 33.2).
             for (double y : {43.6, 33.2}) t.line({kX1 - 20, y, 0}, {kX2 + 15, y, 0}, 1, 0);
             t.line({5, 50.04, 0}, {65, 50.04, 0}, 2, 60);  // above the top, its width in
             t.line({-0.05, 3, 0}, {-0.05, 47, 0}, 3, 60);  // left of the picture
             t.line({70.06, 3, 0}, {70.06, 47, 0}, 4, 60);  // right of it
             t.line({5, -0.05, 0}, {65, -0.05, 0}, 5, 60);  // below the bottom
             t.line({-30, 20, 0}, {-10, 30, 0}, 6, 200);    // wholly outside: never drawn
             auto wide = std::make_unique<LwPolyline>();    // a band reaching too far for a box
             wide->hasConstantWidth = true;
             wide->constantWidth = 16;
             wide->vertices = {{10, 12, 0, 0, 0}, {60, 16, 0, 0, 0}};
             t.add(std::move(wide), 3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db = Database::makeNew();
        c.draw(*this);
        Host::Bitmap one = plot(options(1));
        ASSERT_GT(ink(one), 500u);
        for (int threads : {3, 0}) {
            SCOPED_TRACE("threads " + std::to_string(threads));
            EXPECT_EQ(difference(one, plot(options(threads))), "");
        }
    }
}

TEST_F(TiledPlot, AllKindsTogetherInTheirOrderOverOneAnother) {
    // Later entities cover earlier ones where they cross, in every tile alike.
    addPostBlock();
    for (int i = 0; i < 40; ++i) {
        double x = 3 + (i * 7.3 - std::floor(i * 7.3 / 64) * 64),
               y = 3 + (i * 11.9 - std::floor(i * 11.9 / 44) * 44);
        if (i % 4 == 0) post({x, y, 0}, i * 17, 1 + i % 3, "P");
        if (i % 4 == 1) line({x - 8, y, 0}, {x + 8, y + 3, 0}, 1 + i % 7, 100);
        if (i % 4 == 2) {
            auto c = std::make_unique<Circle>();
            c->center = {x, y, 0};
            c->radius = 4;
            add(std::move(c), 2, 80);
        }
        if (i % 4 == 3) {
            auto h = std::make_unique<Hatch>();
            HatchPath p;
            p.flags = 1 | 2;
            for (auto [dx, dy] : {std::pair{-3.0, -3.0}, {3.0, -3.0}, {0.0, 4.0}})
                p.vertices.push_back({x + dx, y + dy, 0, 0, 0});
            h->paths.push_back(p);
            add(std::move(h), 1 + i % 5);
        }
    }
    Host::Bitmap one = plot(options(1));
    EXPECT_EQ(difference(one, plot(options(0))), "");
}

TEST_F(TiledPlot, ManyEntitiesSortedIntoBandsOnSeveralThreadsKeepTheirOrder) {
    // Enough for model space to be sorted into the bands in pieces on several threads: wide
    // lines over one another in changing colours, each later one covering the earlier ones
    // where they cross, across the seams of the pieces as of the bands.
    for (int i = 0; i < 9000; ++i) {
        double x = 2 + (i * 7.31 - std::floor(i * 7.31 / 60) * 60),
               y = 2 + (i * 3.77 - std::floor(i * 3.77 / 42) * 42);
        line({x, y, 0}, {x + 6 - i % 11, y + 4 - i % 7, 0}, 1 + i % 200, 40 + 10 * (i % 5));
    }
    Host::Bitmap one = plot(options(1));
    for (int threads : {3, 0}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        EXPECT_EQ(difference(one, plot(options(threads))), "");
    }
}

TEST_F(TiledPlot, ASpentBudgetGivesTheOnePaintersPictureAndSaysSo) {
    // 400 x 300 copies of a square, all in the picture: more than the budget allows.
    Handle s = db.addBlock("S");
    for (auto [a, b] :
         {std::pair{Vec3{0, 0, 0}, Vec3{0.1, 0, 0}}, {Vec3{0.1, 0, 0}, Vec3{0.1, 0.1, 0}}}) {
        auto l = std::make_unique<Line>();
        l->start = a;
        l->end = b;
        l->color = 1;
        db.appendEntity(s, std::move(l));
    }
    auto i = std::make_unique<Insert>();
    i->block = "S";
    i->columns = 400;
    i->rows = 300;
    i->columnSpacing = i->rowSpacing = 0.17;
    add(std::move(i));
    RenderOptions o = options(1);
    o.primitiveBudget = 20000;
    RenderResult serial, tiled;
    Host::Bitmap one = plot(o, &serial);
    o.threads = 0;
    Host::Bitmap tiles = plot(o, &tiled);
    EXPECT_NE(serial.notice.find("not complete"), std::string::npos) << serial.notice;
    EXPECT_EQ(tiled.notice, serial.notice);
    EXPECT_EQ(difference(one, tiles), "");
    // Within the budget the tiles draw it all, without a notice.
    o.primitiveBudget = 10'000'000;
    Host::Bitmap whole = plot(o, &tiled);
    EXPECT_EQ(tiled.notice, "");
    EXPECT_GT(ink(whole), ink(one));
}

TEST_F(TiledPlot, TheHostsIndexIsFollowedThroughChanges) {
    // The index a host keeps for its drawing, asked before and after the drawing changes.
    line({1, 1, 0}, {69, 49, 0});
    SpatialIndex index(db);
    RenderOptions o = options(0);
    o.index = &index;
    EXPECT_EQ(difference(plot(options(1)), plot(o)), "");
    Line& moved = line({kX1 - 5, 40, 0}, {kX2 + 5, 40, 0}, 3, 100);
    Line& erased = line({2, 45, 0}, {60, 2, 0}, 5);
    db.erase(erased.handle);
    moved.start.y = moved.end.y = 10;
    db.touch(moved.handle);
    Host::Bitmap one = plot(options(1));
    EXPECT_EQ(difference(one, plot(o)), "");
    EXPECT_NE(one.pixels[static_cast<std::size_t>(400) * 700 + 350], kWhite);  // at y = 10
}

TEST_F(TiledPlot, AVectorPageOfAWindowHoldsOnlyWhatShows) {
    // A thousand lines far outside the window, and one inside.
    for (int i = 0; i < 1000; ++i) line({1000.0 + i, 1000, 0}, {1000.5 + i, 1001, 0});
    line({10, 10, 0}, {60, 40, 0});
    auto path = std::filesystem::temp_directory_path() / "wendu-tiled-window.svg";
    RenderOptions o = options(0);
    RenderResult r = renderToFile(db, path.string(), PlotFormat::Svg, o);
    ASSERT_TRUE(r.ok) << r.error;
    std::ifstream in(path);
    std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    std::size_t paths = 0;
    for (std::size_t at = svg.find("<path"); at != std::string::npos;
         at = svg.find("<path", at + 1))
        ++paths;
    EXPECT_GE(paths, 1u);
    EXPECT_LT(paths, 10u);
}

TEST_F(TiledPlot, ExtentsOfALargeDrawingMeasuredInPiecesReachAllOfIt) {
    // Enough entities to be measured in pieces on several threads: a circle first, a text and
    // a line last, far from the many lines between.
    auto circle = std::make_unique<Circle>();
    circle->center = {-100, -50, 0};
    circle->radius = 5;
    add(std::move(circle));
    for (int i = 0; i < 30000; ++i)
        line({i % 100 * 0.1, i / 100 * 0.03, 0}, {i % 100 * 0.1 + 0.05, 1, 0});
    auto text = std::make_unique<Text>();
    text->text = "Koniec";
    text->position = {500, 300, 0};
    text->height = 4;
    add(std::move(text));
    line({-20, 30, 0}, {-20, 320, 0});
    auto box = renderExtents(db);
    ASSERT_TRUE(box.has_value());
    EXPECT_NEAR(box->min.x, -105, 0.1);
    EXPECT_NEAR(box->min.y, -55, 0.1);
    EXPECT_GT(box->max.x, 510);  // the text's letters, not only its insertion point
    EXPECT_LT(box->max.x, 540);
    EXPECT_NEAR(box->max.y, 320, 1e-9);
}

}  // namespace
}  // namespace wendu::host
