// P-15, P-16, P-22, P-23, P-24 and texts on the carriageway: the traced letters and
// pictograms, and the symbols as placed in the lane, read back from the saved drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "markings/areal/cell_outline.h"
#include "markings/areal/pictograms.h"
#include "markings/areal/road_font.h"
#include "tests/markings/areal/areal_session.h"

namespace wendu::areal_test {
namespace {

constexpr double kMm = 0.001;

TEST(CellOutlines, AreaIsThePaintedCellsAndHolesRunClockwise) {
    struct Case {
        const char* name;
        CellGrid rows;
        std::size_t outer, holes;
    } cases[] = {
        {"a ring", {"###", "#.#", "###"}, 1, 1},
        {"two holes (B)", {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}, 1, 2},
        {"cells touching at a corner", {"#.", ".#"}, 1, 0},
        {"a hole touching the outside at a corner", {"##.", "#.#", ".##"}, 1, 1},
        {"nothing painted", {"...", "..."}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outlines = TraceCells(c.rows, {10, 20}, 0.5, 2.0);
        std::size_t outer = 0, holes = 0;
        for (const PaintOutline& o : outlines) (SignedArea(o) > 0 ? outer : holes)++;
        EXPECT_EQ(outer + holes, c.outer + c.holes);
        EXPECT_EQ(outer, c.outer);
        EXPECT_NEAR(PaintedArea(outlines), PaintedCells(c.rows) * 0.5 * 2.0, 1e-12);
    }
}

TEST(RoadFont, LettersStretchAlongTheDirectionOfTravel) {
    struct Case {
        const char* text;
        double width;  // across: 5 cells a letter and 1 between, 3 a space
        const char* missing;
    } cases[] = {
        {"STOP", (4 * 5 + 3) * 0.12, ""},
        {"bus", (3 * 5 + 2) * 0.12, ""},
        {"Łódź 1", (5 * 5 + 3 + 3 + 1) * 0.12, ""},
        {"A€B", (2 * 5 + 1) * 0.12, "€"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const PaintedText painted = PaintText(c.text, 1.6, 0.6);
        EXPECT_NEAR(painted.width, c.width, 1e-9);
        EXPECT_EQ(painted.missing, c.missing);
        double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
        for (const PaintOutline& o : painted.outlines)
            for (const LwVertex& v : o.vertices) {
                x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
                y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
            }
        EXPECT_GE(x0, -c.width / 2 - 1e-9);
        EXPECT_LE(x1, c.width / 2 + 1e-9);
        // S and P fill their cells' width, and capitals without accents the height, centred.
        if (std::string(c.text) == "STOP") {
            EXPECT_NEAR(x0, -c.width / 2, 1e-9);
            EXPECT_NEAR(x1, c.width / 2, 1e-9);
            EXPECT_NEAR(y0, -0.8, 1e-9);
            EXPECT_NEAR(y1, 0.8, 1e-9);
        }
    }
}

class Symbols : public ::testing::Test, protected ArealSession {};

// Extents of every closed outline in the frame of travel along +Y through (5, 5): x across
// to the right of travel, y ahead.
struct Box {
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
};
Box boxOf(const Saved& s) {
    Box b;
    for (const LwPolyline* p : s.outlines())
        for (const LwVertex& v : p->vertices) {
            const double x = v.x - 5, y = v.y - 5;  // travel +Y: right is +X
            b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
            b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
        }
    return b;
}

TEST_F(Symbols, EachSymbolHasItsSizeCentredAndItsPaintedArea) {
    struct Case {
        const char* name;
        std::string answers;  // after "press OK", before the placement
        const char* symbol;
        double across, along;
        double area;  // 0: not known beforehand
    } cases[] = {
        {"P15", "\n", "P-15", 1.0, 2.0, 1.0},
        {"P15", "Large\n", "P-15", 1.5, 5.0, 3.75},
        {"P16", "\n", "P-16", 23 * 0.12, 1.6, 0},
        {"P16", "Large\n", "P-16", 23 * 0.1875, 2.5, 0},
        {"P22", "\n", "P-22", 17 * 0.12, 1.6, 0},
        {"P22", "2\n", "P-22", 17 * 0.15, 2.0, 0},
        {"P23", "\n", "P-23", 1.0, 1.7, 0},
        {"P24", "\n", "P-24", 1.0, 1.5, 0},
        {"PTekst", "KOPERTA\n\n", "Text", 41 * 0.12, 1.6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.answers);
        runOk(std::string(c.name) + "\npress OK\n" + c.answers +
              "5,0\n5,10\n5,5\n20,20\n22,21\n\n");
        const Saved s = saved();
        const Box b = boxOf(s);
        EXPECT_NEAR(b.x1 - b.x0, c.across, kMm) << out.str();
        EXPECT_NEAR(b.y1 - b.y0, c.along, kMm);
        EXPECT_NEAR(b.x0 + b.x1, 0, kMm);
        EXPECT_NEAR(b.y0 + b.y1, 0, kMm);
        const Insert* description = s.description();
        ASSERT_TRUE(description);
        EXPECT_EQ(s.texts(*description)["Symbol"], c.symbol);
        // The description turns with the direction of travel.
        EXPECT_NEAR(description->rotation, 90, 1e-9);
        expectDescribedAreaMatches(s);
        if (c.area > 0) {
            EXPECT_NEAR(std::stod(s.texts(*description)["Area"]), c.area, 0.0005);
        }
        ASSERT_EQ(s.all<Hatch>().size(), 1u);
    }
}

TEST_F(Symbols, TheTriangleTipPointsTowardsTheDriver) {
    runOk("P15\npress OK\n\n0,0\n10,0\n5,1\n\n");
    const Saved s = saved();
    ASSERT_EQ(s.outlines().size(), 1u);
    const LwPolyline& triangle = *s.outlines()[0];
    // Travel along +X: the tip behind the centre, the base ahead across the lane.
    int tips = 0, base = 0;
    for (const LwVertex& v : triangle.vertices) {
        if (std::fabs(v.x - 4) < kMm && std::fabs(v.y - 1) < kMm) ++tips;
        if (std::fabs(v.x - 6) < kMm && std::fabs(std::fabs(v.y - 1) - 0.5) < kMm) ++base;
    }
    EXPECT_EQ(tips, 1);
    EXPECT_EQ(base, 2);
}

TEST_F(Symbols, NothingToPaintOrNoDirectionDrawsNothing) {
    struct Case {
        const char* name;
        std::string script;
        const char* message;
    } cases[] = {
        {"a text of unknown characters", "PTekst\npress OK\n€€\n\n", "nothing is drawn"},
        {"two equal points", "P16\npress OK\n\n1,1\n1,1\n", "no direction of travel"},
        {"an empty text", "PTekst\npress OK\n\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runOk(c.script);
        const Saved s = saved();
        EXPECT_TRUE(s.outlines().empty());
        EXPECT_TRUE(s.all<Hatch>().empty());
        if (*c.message) {
            EXPECT_NE(out.str().find(c.message), std::string::npos) << out.str();
        }
    }
}

TEST_F(Symbols, EzdxfReadsTheSymbolsWithoutAuditErrors) {
    runOk(
        "P16\npress OK\nLarge\n0,0\n10,0\n5,0\n\nP23\npress OK\n\n0,5\n0,15\n10,10\n\n"
        "PTekst\npress OK\nĄĘ ŻÓŁW\n\n0,20\n10,20\n5,20\n\n");
    const std::string read = ezdxfReads("print('hatches', len(d.modelspace().query('HATCH')))\n");
    if (read == "skipped") GTEST_SKIP() << "no ezdxf";
    EXPECT_EQ(read, "audit 0\nhatches 3\n");
}

}  // namespace
}  // namespace wendu::areal_test
