// Plots stay bounded whatever a drawing asks for: copies of arrays outside the picture or on
// one another are not drawn, a genuine large array is drawn whole, and a picture the budget
// cuts short says so.
#include <gtest/gtest.h>

#include <cmath>

#include "host/render/renderer.h"

namespace wendu::host {
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;

class PlotBudget : public ::testing::Test {
  protected:
    // A block "S": a short vertical red line from (0.5, 0) to (0.5, 0.5).
    void SetUp() override {
        Handle s = db.addBlock("S");
        auto l = std::make_unique<Line>();
        l->start = {0.5, 0, 0};
        l->end = {0.5, 0.5, 0};
        l->color = 1;
        l->lineweight = 50;
        db.appendEntity(s, std::move(l));
    }
    Insert& array(int cols, int rows, double spacing, Vec3 at = {}) {
        auto i = std::make_unique<Insert>();
        i->block = "S";
        i->position = at;
        i->columns = cols;
        i->rows = rows;
        i->columnSpacing = i->rowSpacing = spacing;
        Insert& ref = *i;
        db.appendToModelSpace(std::move(i));
        return ref;
    }
    // The picture of the window x0..x1 × 0..1 at 10 pixels a unit.
    RenderResult plot(double x0, double x1, std::size_t budget = 0) {
        RenderOptions o;
        o.width = static_cast<int>((x1 - x0) * 10);
        o.height = 10;
        o.margin = 0;
        o.window = Extents{{x0, 0, 0}, {x1, 1, 0}};
        o.primitiveBudget = budget;
        RenderResult r = renderToBitmap(db, o, bitmap);
        EXPECT_TRUE(r.ok) << r.error;
        return r;
    }
    // Whether the column of pixels through x (window starting at x0) holds ink.
    bool inkAt(double x, double x0) {
        int px = static_cast<int>((x - x0) * 10);
        for (int py = 0; py < bitmap.height; ++py)
            if (bitmap.pixels[static_cast<std::size_t>(py) * bitmap.width + px] != kWhite)
                return true;
        return false;
    }
    Database db = Database::makeNew();
    Host::Bitmap bitmap;
};

TEST_F(PlotBudget, AGenuineArrayOfMoreThanAThousandColumnsIsDrawnWhole) {
    array(1500, 1, 1);
    RenderResult r = plot(1400, 1500);
    EXPECT_TRUE(r.notice.empty()) << r.notice;
    for (double x : {1400.5, 1450.5, 1499.5}) EXPECT_TRUE(inkAt(x, 1400)) << x;
    EXPECT_FALSE(inkAt(1499.9, 1400));
}

TEST_F(PlotBudget, CopiesOutsideThePictureOrOnOneAnotherCostNothing) {
    struct Case {
        const char* name;
        int cols, rows;
        double spacing;
    };
    const Case cases[] = {
        {"32767 x 32767 on one another", 32767, 32767, 0},
        {"32767 x 32767, all but a few outside the picture", 32767, 32767, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db = Database::makeNew();
        SetUp();
        array(c.cols, c.rows, c.spacing);
        // A budget far below the copies asked for, above those that show.
        RenderResult r = plot(0, 10, 1000);
        EXPECT_TRUE(r.notice.empty()) << r.notice;
        EXPECT_TRUE(inkAt(0.5, 0));
        EXPECT_EQ(inkAt(5.5, 0), c.spacing > 0);
    }
}

TEST_F(PlotBudget, NestedArraysBeyondTheBudgetAreCutShortWithANotice) {
    // Four arrays of 10 x 10 nested: 10^8 copies of the line, all in the picture.
    Handle level = 0;
    std::string inner = "S";
    for (int k = 1; k <= 3; ++k) {
        std::string name = "N" + std::to_string(k);
        level = db.addBlock(name);
        auto i = std::make_unique<Insert>();
        i->block = inner;
        i->columns = i->rows = 10;
        i->columnSpacing = i->rowSpacing = std::pow(10.0, k - 1);
        db.appendEntity(level, std::move(i));
        inner = name;
    }
    auto top = std::make_unique<Insert>();
    top->block = inner;
    top->columns = top->rows = 10;
    top->columnSpacing = top->rowSpacing = 1000;
    db.appendToModelSpace(std::move(top));
    RenderOptions o;
    o.width = o.height = 1000;
    o.margin = 0;
    o.window = Extents{{0, 0, 0}, {10000, 10000, 0}};
    o.primitiveBudget = 5000;
    RenderResult r = renderToBitmap(db, o, bitmap);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_NE(r.notice.find("not complete"), std::string::npos) << r.notice;
    EXPECT_NE(bitmap.pixels[999 * 1000], kWhite);  // what was drawn first: bottom left
    // The extents are measured without drawing every copy: the last copy's corner.
    auto box = renderExtents(db);
    ASSERT_TRUE(box.has_value());
    EXPECT_NEAR(box->max.x, 9000 + 900 + 90 + 9 + 0.5, 1e-6);
}

}  // namespace
}  // namespace wendu::host
