// The renderer draws what a drawing holds where it lies: colours, visibility, fills with
// holes, block references and line types, checked on pixels of small pictures.
#include "host/render/renderer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "host/dxf/dxf_writer.h"
#include "host/render/render_scene.h"

namespace wendu::host {
namespace {

// Draws small drawings built in memory and reads single pixels back, so that a rule of the
// renderer shows as ink or white at a known spot. The Render fixture holds a database and a
// bitmap: tests fill the first, and the first call of at renders it into the second, which later
// calls reuse. Entities must therefore be in place before the first look, and a test that changes
// the drawing afterwards empties the bitmap. Other tests check extents, text codes and picture
// formats, and the last runs the program through the shell.
constexpr std::uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kGreen = 0x00FF00;

// A drawing seen through the window 0,0 .. 10,10 at 100 × 100 pixels: one unit is ten pixels.
class Render : public ::testing::Test {
  protected:
    Database db = Database::makeNew();

    // Gives the entity to the database and returns a reference to it, through which callers still
    // set a layer or line type or read the handle. Colour and lineweight are overwritten here, so
    // values set on them before the call are lost. Colour 1 is seen as kRed in the picture and
    // colour 3 as kGreen.
    template <class T>
    T& add(std::unique_ptr<T> e, int color = 1) {
        e->color = color;
        e->lineweight = 100;  // 1 mm: a few pixels wide
        // Taken before the move below, which leaves e empty.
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
    // The colour of the pixel at a place in drawing units. x must be at least 0 and below 10, y
    // above 0 and at most 10: y = 0 would give row 100, one past the last.
    std::uint32_t at(double x, double y) {
        if (bitmap.pixels.empty()) {
            RenderOptions o;
            o.width = o.height = 100;
            // With no margin the ten units fill the 100 pixels exactly, on which the conversion
            // below rests.
            o.margin = 0;
            o.window = Extents{{0, 0, 0}, {10, 10, 0}};
            RenderResult r = renderToBitmap(db, o, bitmap);
            EXPECT_TRUE(r.ok) << r.error;
            // Neither white, red nor green, so after a failed render a check for white fails too.
            if (!r.ok) return 0x123456;
        }
        // Rows count from the top: 5,7 is column 50 and row 100 - 70 = 30, so index 3050.
        int px = static_cast<int>(x * 10), py = static_cast<int>(100 - y * 10);
        return bitmap.pixels[static_cast<std::size_t>(py) * 100 + px];
    }
    // Whether any pixel in the box x0..x1, y0..y1 (drawing units) is not white.
    bool inkIn(double x0, double x1, double y0, double y1) {
        // Steps of 0.05 are half a pixel, so the walk skips no pixel between two steps.
        for (double y = y0; y <= y1; y += 0.05)
            for (double x = x0; x <= x1; x += 0.05)
                if (at(x, y) != kWhite) return true;
        return false;
    }
    // Empty means not yet rendered. Set it to {} after changing the drawing, or at goes on reading
    // the old picture.
    Host::Bitmap bitmap;
};

TEST_F(Render, LineIsDrawnInItsColourOnWhite) {
    line({1, 5, 0}, {9, 5, 0});
    EXPECT_EQ(at(5, 5), kRed);
    EXPECT_EQ(at(5, 7), kWhite);
    EXPECT_EQ(at(0.5, 5), kWhite);  // beyond the line's end
}

TEST_F(Render, LayersThatDoNotShowOrPlotAreLeftOut) {
    // Each layer is kept out by one thing: the frozen flag, a negative colour, plot being false,
    // and for Defpoints the name alone, as its other values are ordinary ones. The lines lie at
    // different heights, so a failure names its layer.
    struct Case {
        const char* layer;
        int flags, color;
        bool plot;
        double y;
    } cases[] = {
        {"FROZEN", Layer::kFrozen, 1, true, 3},
        {"OFF", 0, -1, true, 7},
        {"NOT_PLOTTED", 0, 1, false, 2},
        {"Defpoints", 0, 1, true, 8},  // the definition points of dimensions
    };
    for (const Case& c : cases) {
        auto layer = std::make_unique<Layer>();
        layer->name = c.layer;
        layer->flags = c.flags;
        layer->color = c.color;
        layer->plot = c.plot;
        db.addRecord(TableId::Layer, std::move(layer));
        line({1, c.y, 0}, {9, c.y, 0}).layer = c.layer;
    }
    // A line on no special layer, to show that the white found at the other heights is not simply
    // an empty picture.
    line({1, 5, 0}, {9, 5, 0});
    for (const Case& c : cases) EXPECT_EQ(at(5, c.y), kWhite) << c.layer;
    EXPECT_EQ(at(5, 5), kRed);
}

TEST_F(Render, SolidHatchLeavesItsHoleWhite) {
    auto h = std::make_unique<Hatch>();
    // The square from 4 to 6 lies inside the one from 1 to 9. Both paths carry the same flags and
    // run the same way round, so only their nesting makes the inner one a hole.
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
    // The spots follow from the block's line, 4 units long from 5,5. In the last case half size
    // leaves 2 units and the half turn sends them left, from x = 5 to 3: 4,5 has ink, while 2,5
    // would have it only at full size.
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
        // Each case needs a new drawing, as it defines FLAG again, and an empty bitmap, as at
        // would otherwise answer from the picture of the case before.
        db = Database::makeNew();
        bitmap = {};
        Handle block = db.addBlock("FLAG", {0, 0, 0});
        auto l = std::make_unique<Line>();
        l->end = {4, 0, 0};
        l->color = 0;  // by block
        l->lineweight = -2;
        // Appended directly and not through add, which would overwrite the colour and lineweight
        // just set and put the line in model space.
        db.appendEntity(block, std::move(l));
        auto ins = std::make_unique<Insert>();
        ins->block = "FLAG";
        ins->position = {5, 5, 0};
        ins->rotation = c.rotation;
        // Only x takes the sign: a minus on both axes would be a half turn and not a mirroring.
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
    // A positive length is a dash and a negative one a gap; the pattern length of 1 is the sum of
    // both without their signs.
    for (double length : {0.5, -0.5}) {
        LinetypeElement element;
        element.length = length;
        type->elements.push_back(element);
    }
    db.addRecord(TableId::Linetype, std::move(type));
    db.setHeaderVar("$LTSCALE", {{40, "2"}});  // dashes and gaps of one unit
    line({0, 5, 0}, {10, 5, 0}).linetype = "DASHED";
    // At scale 2 the pattern repeats every 2 units, with ink in the first of them. So 2.5 is 0.5
    // into the second dash, and 7.5, which leaves 1.5 after three repeats, falls in a gap.
    EXPECT_EQ(at(0.5, 5), kRed);
    EXPECT_EQ(at(1.5, 5), kWhite);
    EXPECT_EQ(at(2.5, 5), kRed);
    EXPECT_EQ(at(7.5, 5), kWhite);
}

// Two lines of a multi-line text: the second one a line spacing (5/3 of the height) below.
TEST_F(Render, MTextBreaksItsLines) {
    auto t = std::make_unique<MText>();
    // The text itself holds a single backslash and P, the code for a new line, so there are two
    // lines of HH.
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
    // The location is the top of the text, so the first capitals fill y = 7 to 9. The spacing is 2
    // × 5/3 = 3.33, which puts the second line at about 3.67 to 5.67 and leaves 5.67 to 7 white.
    // The three bands keep a little inside these limits.
    EXPECT_TRUE(inked(7.2, 8.8));   // the first line's capitals
    EXPECT_TRUE(inked(3.9, 5.4));   // the second's
    EXPECT_FALSE(inked(5.8, 6.8));  // the space between them
}

TEST_F(Render, RaysAndXLinesRunToTheEdgesOfTheView) {
    // A case that gives {} for drawn gets two points at the origin, which the loop below passes
    // over by their x of 0. A point that is to be checked for ink must therefore not have x = 0.
    struct Case {
        const char* what;
        bool xline;
        Vec3 start, direction;
        Vec3 drawn[2], empty[2];
    } cases[] = {
        {"ray to the right", false, {5, 5, 0}, {2, 0, 0}, {{9.8, 5}, {6, 5}}, {{4, 5}, {0.2, 5}}},
        {"xline both ways", true, {5, 5, 0}, {1, 0, 0}, {{9.8, 5}, {0.2, 5}}, {{5, 7}, {5, 3}}},
        {"ray from far away",
         false,
         {-1e9, 2, 0},
         {1, 0, 0},
         {{0.2, 2}, {9.8, 2}},
         {{5, 5}, {5, 8}}},
        {"diagonal xline", true, {5, 5, 0}, {1, 1, 0}, {{1, 1}, {9, 9}}, {{1, 9}, {9, 1}}},
        {"ray away from the view", false, {20, 5, 0}, {1, 0, 0}, {}, {{9.8, 5}, {5, 5}}},
        {"no direction", true, {5, 5, 0}, {0, 0, 0}, {}, {{5, 5}, {9, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db = Database::makeNew();
        bitmap = {};
        line({0.1, 0.1, 0}, {0.1, 0.1, 0}, 3);  // something to plot besides
        if (c.xline) {
            auto x = std::make_unique<XLine>();
            x->start = c.start, x->direction = c.direction;
            add(std::move(x));
        } else {
            auto r = std::make_unique<Ray>();
            r->start = c.start, r->direction = c.direction;
            add(std::move(r));
        }
        for (const Vec3& p : c.drawn)
            if (p.x != 0) {
                EXPECT_EQ(at(p.x, p.y), kRed) << p.x << "," << p.y;
            }
        for (const Vec3& p : c.empty) EXPECT_EQ(at(p.x, p.y), kWhite) << p.x << "," << p.y;
    }
    // an infinite line does not widen the extents of what is plotted
    db = Database::makeNew();
    auto ray = std::make_unique<Ray>();
    // The ray is now the only entity, and its start far outside counts for nothing: the drawing
    // has no extents at all. This asks the database and not the bitmap, which need not be emptied.
    ray->start = {1e9, 1e9, 0};
    db.appendToModelSpace(std::move(ray));
    EXPECT_FALSE(renderExtents(db));
}

// Entities kept as their tags: what they draw, from the tags a drawing file gives them.
TEST_F(Render, EntitiesKeptAsTagsAreDrawnFromThem) {
    // Makes an entity that has nothing but a type name and its tags, and gives it the red and the
    // lineweight of add.
    auto other = [&](const char* type, Tags tags) {
        auto e = std::make_unique<OtherEntity>(type);
        e->editExtra() = std::move(tags);
        add(std::move(e));
    };
    // a solid's third and fourth corners are crossed: 1,1 9,1 1,3 9,3 is a rectangle
    other("SOLID", {{100, "AcDbTrace"},
                    {10, "1"},
                    {20, "1"},
                    {11, "9"},
                    {21, "1"},
                    {12, "1"},
                    {22, "3"},
                    {13, "9"},
                    {23, "3"}});
    // a 3D face with its second edge (9,4 to 9,6) hidden
    other("3DFACE", {{100, "AcDbFace"},
                     {10, "1"},
                     {20, "4"},
                     {11, "9"},
                     {21, "4"},
                     {12, "9"},
                     {22, "6"},
                     {13, "1"},
                     {23, "6"},
                     {70, "2"}});
    // a dimension draws its block: a line at y = 7
    Handle block = db.addBlock("*D1", {0, 0, 0}, 1);
    auto l = std::make_unique<Line>();
    l->start = {1, 7, 0}, l->end = {9, 7, 0};
    // Colour 0 takes the colour of what refers to the block, here the red that add gives the
    // dimension. The lineweight is set by hand, as the line does not go through add.
    l->color = 0;
    l->lineweight = 100;
    db.appendEntity(block, std::move(l));
    other("DIMENSION", {{100, "AcDbDimension"}, {2, "*D1"}, {10, "9"}, {20, "7"}});
    // A block name that leads nowhere must not keep the rest of the picture from being drawn.
    other("DIMENSION", {{100, "AcDbDimension"}, {2, "*NO_SUCH_BLOCK"}});
    // a multiline of two elements half a unit either side of y = 9, from x = 1 to 9
    other("MLINE", {{100, "AcDbMline"},
                    {73, "2"},
                    {11, "1"},
                    {21, "9"},
                    {13, "0"},
                    {23, "1"},
                    {74, "1"},
                    {41, "0.5"},
                    {74, "1"},
                    {41, "-0.5"},
                    {11, "9"},
                    {21, "9"},
                    {13, "0"},
                    {23, "1"},
                    {74, "1"},
                    {41, "0.5"},
                    {74, "1"},
                    {41, "-0.5"}});
    // a multi-leader whose one line runs up x = 0.5 from y = 4 to its landing at y = 8
    other("MULTILEADER", {{100, "AcDbMLeader"},
                          {300, "CONTEXT_DATA{"},
                          {140, "0.5"},
                          {302, "LEADER{"},
                          {10, "0.5"},
                          {20, "8"},
                          {40, "0"},
                          {304, "LEADER_LINE{"},
                          {10, "0.5"},
                          {20, "4"},
                          {305, "}"},
                          {303, "}"},
                          {301, "}"}});
    // an image of 4 × 2 pixels of a quarter unit at 7,0.5 shows its frame: 7,0.5 .. 8,1
    other("IMAGE", {{100, "AcDbRasterImage"},
                    {10, "7"},
                    {20, "0.5"},
                    {11, "0.25"},
                    {21, "0"},
                    {12, "0"},
                    {22, "0.25"},
                    {13, "4"},
                    {23, "2"}});
    // a wipeout and an entity of an unknown kind draw nothing
    other("WIPEOUT", {{10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}});
    // Read as a line's ends, these tags would run from 0,8 to 10,8; the white expected at 5,8
    // shows that tags of a type not known are not taken for geometry.
    other("HELIX_OF_SOME_KIND", {{10, "0"}, {20, "8"}, {11, "10"}, {21, "8"}});

    EXPECT_EQ(at(5, 2), kRed) << "inside the solid";
    EXPECT_EQ(at(5, 3.5), kWhite);
    EXPECT_EQ(at(5, 4), kRed) << "the face's first edge";
    EXPECT_EQ(at(1, 5), kRed) << "the face's last edge";
    // The value 2 in the face's 70 tag hides the second edge alone: the first and last edges,
    // checked just above, still show.
    EXPECT_EQ(at(9, 5), kWhite) << "the face's hidden edge";
    EXPECT_EQ(at(5, 7), kRed) << "the dimension's block, in its colour";
    // Both vertices give the direction 0,1 for the offsets, so the elements lie at 9 + 0.5 = 9.5
    // and 9 - 0.5 = 8.5, and nothing is drawn along the vertices themselves.
    EXPECT_EQ(at(5, 9.5), kRed) << "the multiline's upper element";
    EXPECT_EQ(at(5, 8.5), kRed) << "the multiline's lower element";
    EXPECT_EQ(at(5, 9), kWhite) << "between the elements";
    EXPECT_EQ(at(0.5, 6), kRed) << "the multi-leader's line";
    EXPECT_EQ(at(0.5, 8.5), kWhite) << "beyond its landing";
    EXPECT_EQ(at(7.5, 0.5), kRed) << "the image's frame";
    // The middle of a frame only half a unit, or five pixels, high: its top and bottom lines must
    // leave white between them.
    EXPECT_EQ(at(7.5, 0.75), kWhite) << "inside the image";
    EXPECT_EQ(at(0.5, 0.5), kWhite) << "the wipeout";
    EXPECT_EQ(at(5, 8), kWhite) << "the unknown entity";
}

// A polyface mesh of one triangle 1,1 9,1 9,9 whose edge from the second corner is hidden, and
// a subdivision mesh of one square 1,1 .. 3,3 drawn in green.
TEST_F(Render, MeshesDrawTheEdgesOfTheirFaces) {
    auto mesh = std::make_unique<Polyline>();
    mesh->flags = 64;
    // The mesh has to be in the database first, since its vertices are appended to it by handle.
    Handle polyface = add(std::move(mesh)).handle;
    auto vertex = [&](int flags, Vec3 at, Tags indices) {
        auto v = std::make_unique<Vertex>();
        v->flags = flags;
        v->position = at;
        v->editExtra() = std::move(indices);
        db.appendVertex(polyface, std::move(v));
    };
    // Three corners, given by their places. The fourth vertex, with other flags, is the face: its
    // tags number the corners from 1, and the minus of -2 hides the edge that starts at the second
    // corner, from 9,1 to 9,9.
    vertex(192, {1, 1, 0}, {});
    vertex(192, {9, 1, 0}, {});
    vertex(192, {9, 9, 0}, {});
    vertex(128, {}, {{71, "1"}, {72, "-2"}, {73, "3"}});
    auto sub = std::make_unique<OtherEntity>("MESH");
    // Four corners from 1,5 to 3,7, then a face list of five numbers: the count 4 and the corners
    // 0 to 3. Corners count from 0 here, not from 1 as in the polyface mesh.
    sub->editExtra() = {{100, "AcDbSubDMesh"},
                        {92, "4"},
                        {10, "1"},
                        {20, "5"},
                        {30, "0"},
                        {10, "3"},
                        {20, "5"},
                        {30, "0"},
                        {10, "3"},
                        {20, "7"},
                        {30, "0"},
                        {10, "1"},
                        {20, "7"},
                        {30, "0"},
                        {93, "5"},
                        {90, "4"},
                        {90, "0"},
                        {90, "1"},
                        {90, "2"},
                        {90, "3"},
                        {94, "0"}};
    add(std::move(sub), 3);
    EXPECT_EQ(at(5, 1), kRed) << "the first edge";
    // The edge from the third corner 9,9 back to the first at 1,1 passes through 5,5.
    EXPECT_EQ(at(5, 5), kRed) << "the closing edge";
    EXPECT_EQ(at(9, 5), kWhite) << "the hidden edge";
    EXPECT_EQ(at(2, 5), kGreen) << "the mesh's bottom";
    EXPECT_EQ(at(3, 6), kGreen) << "its right side";
    EXPECT_EQ(at(2, 6), kWhite) << "its inside";
}

TEST_F(Render, AttributesOfReferencesAreDrawn) {
    Handle block = db.addBlock("POST", {0, 0, 0});
    auto c = std::make_unique<Circle>();
    c->radius = 0.5;
    db.appendEntity(block, std::move(c));
    auto ins = std::make_unique<Insert>();
    ins->block = "POST";
    ins->position = {1, 1, 0};
    Handle insert = add(std::move(ins), 3).handle;
    for (auto [text, flags] : {std::pair{"HHHH", 0}, {"HHHH", 1}}) {
        auto a = std::make_unique<Attrib>();
        a->text = text;
        a->flags = flags;  // 1: invisible
        // The invisible attribute stands at y = 6, apart from the visible one at y = 2, so that
        // each can be looked for by itself.
        a->position = flags ? Vec3{2, 6, 0} : Vec3{2, 2, 0};
        a->height = 2;
        a->color = 1;
        db.appendAttrib(insert, std::move(a));
    }
    EXPECT_TRUE(inkIn(2, 6, 2.2, 3.8)) << "the visible attribute";
    EXPECT_FALSE(inkIn(2, 6, 6.2, 7.8)) << "the invisible one";
    // With one row this band is empty. A second row three units up moves the text, 2 units high,
    // from y = 2 to y = 5, and so fills it in the check below.
    EXPECT_FALSE(inkIn(2, 6, 5.2, 5.8));

    // a multiple insert of two rows three units apart shows its attributes in both
    db.getAs<Insert>(insert)->rows = 2;
    db.getAs<Insert>(insert)->rowSpacing = 3;
    // The drawing has changed, so the kept picture is dropped and the next look renders both rows.
    bitmap = {};
    EXPECT_TRUE(inkIn(2, 6, 2.2, 3.8));
    EXPECT_TRUE(inkIn(2, 6, 5.2, 6.8)) << "the attribute of the second row";
}

// A line type of a dash and a gap of one unit each, with an "H" in every gap.
TEST_F(Render, LineTypeTextsSitInTheirGaps) {
    auto type = std::make_unique<Linetype>();
    type->name = "WITH_TEXT";
    LinetypeElement dash, gap;
    // The text is placed from the end of its gap: in the first one, which ends at x = 2, the H
    // starts at 2 - 0.8 = 1.2. It stands on 5 - 0.3 = 4.7 and with a height of 0.6 reaches 5.3.
    // Measured from the gap's start it would begin at 0.2, over the dash, where the test expects
    // white.
    dash.length = 1;
    gap.length = -1;
    gap.type = 2;
    gap.text = "H";
    gap.scale = 0.6;
    gap.offsetX = -0.8;
    gap.offsetY = -0.3;
    type->elements = {dash, gap};
    type->patternLength = 2;
    db.addRecord(TableId::Linetype, std::move(type));
    line({0, 5, 0}, {10, 5, 0}).linetype = "WITH_TEXT";
    line({0, 2, 0}, {10, 2, 0}).linetype = "DASHED_WITHOUT_DEFINITION";
    EXPECT_EQ(at(0.5, 5), kRed) << "a dash";
    // The box is a thin strip just under the top of the H, above the ink of the line itself, so
    // the line cannot pass for the text.
    EXPECT_TRUE(inkIn(1.1, 1.9, 5.25, 5.3)) << "the text above the line in the first gap";
    EXPECT_TRUE(inkIn(5.1, 5.9, 5.25, 5.3)) << "and in the third";
    EXPECT_FALSE(inkIn(0.1, 0.9, 5.25, 5.5)) << "nothing above the dashes";
    // In the line type above, x = 1.5 would lie in a gap; red here means the line has none.
    EXPECT_EQ(at(1.5, 2), kRed) << "an unknown line type draws solid";
}

// Texts well inside the rest leave the extents alone; one running out widens them, however
// many texts came before it.
TEST_F(Render, ExtentsReachAsFarAsTheTexts) {
    line({0, 0, 0}, {10, 10, 0});
    auto text = [&](Vec3 at, const char* s, double height) {
        auto t = std::make_unique<Text>();
        t->position = at;
        t->text = s;
        t->height = height;
        add(std::move(t));
    };
    // These stay well inside the box the line sets. Their number matters: a pass that measured
    // only the first so many texts would miss the long one that follows.
    for (int i = 0; i < 5000; ++i) text({5, 5, 0}, "H", 0.5);
    auto box = renderExtents(db);
    ASSERT_TRUE(box);
    EXPECT_DOUBLE_EQ(box->max.x, 10);
    EXPECT_DOUBLE_EQ(box->max.y, 10);
    text({9, 5, 0}, "HHHHHHHHHH", 1);
    box = renderExtents(db);
    ASSERT_TRUE(box);
    // Ten letters one unit high from x = 9 pass 14 once each takes more than half a unit: 9 + 10 ×
    // 0.5 = 14. The text's top, at about 6, stays below the line's end, so y is still 10.
    EXPECT_GT(box->max.x, 14);
    EXPECT_DOUBLE_EQ(box->max.y, 10);
}

TEST_F(Render, EmptyDrawingHasNothingToPlot) {
    // A bitmap of its own, since at expects the render to succeed and this one must fail.
    Host::Bitmap out;
    RenderResult r = renderToBitmap(db, RenderOptions{}, out);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("empty"), std::string::npos);
    EXPECT_FALSE(renderExtents(db));
}

TEST(MTextCodes, AreStrippedToPlainLines) {
    // Codes with a value, as for font and height, end at their semicolon and vanish with it, and
    // so do grouping braces. A stacked 1^2 becomes 1/2 right behind the 1 before it, hence 11/2;
    // the code with the tilde gives a space and %%d the degree sign. An escaped backslash or brace
    // stays as the character itself.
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
    // Capitals in the extension make no difference.
    EXPECT_EQ(plotFormatOf("a/b.PNG"), PlotFormat::Png);
    EXPECT_EQ(plotFormatOf("b.svg"), PlotFormat::Svg);
    EXPECT_EQ(plotFormatOf("b.pdf"), PlotFormat::Pdf);
    EXPECT_FALSE(plotFormatOf("b.bmp"));
    // The dot belongs to the directory's name, so the file has no extension and there is no
    // format.
    EXPECT_FALSE(plotFormatOf("dir.png/b"));
}

// `wendu plot` as a user runs it.
TEST(WenduPlot, WritesPicturesAndRefusesWhatItCannotDraw) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("wendu-plot-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Database full = Database::makeNew(), empty = Database::makeNew();
    auto l = std::make_unique<Line>();
    l->end = {10, 10, 0};
    full.appendToModelSpace(std::move(l));
    ASSERT_TRUE(writeDxfFile(full, (dir / "full.dxf").string()).ok);
    ASSERT_TRUE(writeDxfFile(empty, (dir / "empty.dxf").string()).ok);
    // Refused cases name an output that no earlier case writes, so a file found there could only
    // come from the refused run.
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
        // Error output goes to a file, written anew by each run, from which the message is read
        // below; ordinary output is thrown away.
        std::string cmd = std::string(WENDU_BINARY) + " plot " + (dir / c.drawing).string() +
                          " --out " + (dir / c.out).string() + " --size 200x100 2>" +
                          (dir / "err").string() + " >/dev/null";
        int raw = std::system(cmd.c_str());
        // std::system gives a wait status and not the exit code, which can be taken from it only
        // after a normal exit. Any other end becomes -1, which no case expects.
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, c.status);
        std::ifstream err(dir / "err");
        std::string text((std::istreambuf_iterator<char>(err)), {});
        if (c.status == 0) {
            EXPECT_GT(fs::file_size(dir / c.out), 100u);
        } else {
            EXPECT_NE(text.find(c.message), std::string::npos) << text;
            // A refusal must leave no file behind, also when the format is known and only the
            // drawing is empty.
            EXPECT_FALSE(fs::exists(dir / c.out));
        }
    }
    std::ifstream png(dir / "p.png", std::ios::binary);
    char sig[4] = {};
    png.read(sig, 4);
    // The signature of a PNG file starts with a byte that is no letter, so the name is compared
    // from the second byte on.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace wendu::host
