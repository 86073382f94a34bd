// P-17, P-18, P-20 and P-21 in the headless host: the zigzag, the bays' dividing lines, the
// envelope and the hatched area, read back from the saved drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/markings/areal/areal_session.h"

namespace wendu::areal_test {
namespace {

constexpr double kMm = 0.001;

class KerbMarkings : public ::testing::Test, protected ArealSession {};

struct Box {
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
};
Box boxOf(const LwPolyline& p) {
    Box b;
    for (const LwVertex& v : p.vertices) {
        b.x0 = std::min(b.x0, v.x), b.x1 = std::max(b.x1, v.x);
        b.y0 = std::min(b.y0, v.y), b.y1 = std::max(b.y1, v.y);
    }
    return b;
}

constexpr char kKerb[] = "LINE\n0,0\n100,0\n\n";
constexpr char kLeader[] = "90,20\n92,21\n\n";

TEST_F(KerbMarkings, BusStopZigzagHasWholeTeethCentredOnTheCarriagewaySide) {
    struct Case {
        const char* name;
        std::string picks;  // start, end, side
        double from, to;    // the zigzag's extent along the kerb
        double side;        // +1 above the kerb, -1 below
        bool warned;        // shorter than 30 m or longer than 60 m
    } cases[] = {
        {"40 m above", "10,0\n50,0\n20,5\n", 10.5, 49.5, 1, false},
        {"picked backwards, below", "50,0\n10,0\n20,-5\n", 10.5, 49.5, -1, false},
        {"a short stop is drawn with a warning", "10,0\n20,0\n20,5\n", 10.5, 19.5, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runOk(std::string(kKerb) + "P17\npress OK\n50,0\n" + c.picks + kLeader);
        const Saved s = saved();
        ASSERT_EQ(s.outlines().size(), 1u) << out.str();
        const Box b = boxOf(*s.outlines()[0]);
        EXPECT_NEAR(b.x0, c.from, 0.1);  // the mitre reaches a little beyond the ends' width
        EXPECT_NEAR(b.x1, c.to, 0.1);
        // Within the depth of 1 m from the kerb, on the carriageway side (the mitred tips
        // reach a little beyond the line's edge).
        const double near = c.side > 0 ? b.y0 : -b.y1, far = c.side > 0 ? b.y1 : -b.y0;
        EXPECT_GT(near, -0.05);
        EXPECT_LT(far, 1.05);
        EXPECT_GT(far, 0.95);
        EXPECT_EQ(out.str().find("A bus-stop line is from 30 to 60 m long") != std::string::npos,
                  c.warned);
        expectDescribedAreaMatches(s);
    }
}

TEST_F(KerbMarkings, ParkingBaysDividingLinesAtTheirPitchAndDepth) {
    struct Case {
        const char* name;
        std::string answers;  // arrangement and sizes
        int count;
        double pitch, depth, lean;  // along the kerb, across it, the far end's shift
        double lineAlong;           // a line's width measured along the kerb
    } cases[] = {
        {"perpendicular", "\n\n\n", 4, 2.5, 5.0, 0, 0.12},
        {"angled at 60 degrees", "Angled\n\n\n\n", 4, 2.5 / std::sin(M_PI / 3),
         5 * std::sin(M_PI / 3), 5 * std::cos(M_PI / 3), 0.12 / std::sin(M_PI / 3)},
        {"angled at 45 degrees, 2.3 wide", "Angled\n45\n2.3\n\n", 4, 2.3 / std::sin(M_PI / 4),
         5 * std::sin(M_PI / 4), 5 * std::cos(M_PI / 4), 0.12 / std::sin(M_PI / 4)},
        {"parallel", "Parallel\n\n\n", 4, 6.0, 2.0, 0, 0.12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runOk(std::string(kKerb) + "P19\npress OK\n" + c.answers + "50,0\n10,0\n" +
              std::to_string(c.count) + "\n20,-3\n" + kLeader);
        const Saved s = saved();
        auto lines = s.outlines();
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.count + 1)) << out.str();
        std::vector<Box> boxes;
        for (const LwPolyline* p : lines) boxes.push_back(boxOf(*p));
        std::sort(boxes.begin(), boxes.end(),
                  [](const Box& a, const Box& b) { return a.x0 < b.x0; });
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const Box& b = boxes[i];
            EXPECT_NEAR(b.x0, 10 + i * c.pitch - c.lineAlong / 2, kMm);
            EXPECT_NEAR(b.x1 - b.x0, c.lineAlong + c.lean, kMm);
            EXPECT_NEAR(b.y1, 0, kMm);  // from the kerb, on the side picked
            EXPECT_NEAR(b.y0, -c.depth, kMm);
        }
        expectDescribedAreaMatches(s);
        ASSERT_TRUE(s.description());
        EXPECT_NEAR(std::stod(s.texts(*s.description())["Area"]),
                    (c.count + 1) * c.lineAlong * c.depth, 0.0005);
    }
}

TEST_F(KerbMarkings, EnvelopeIsTheFrameAndDiagonalsWithoutOverlaps) {
    struct Case {
        const char* name;
        std::string corners;
        double length, depth;
    } cases[] = {
        {"a bay 5 x 2.5", "10,0\n15,0\n12,2.5\n", 5, 2.5},
        {"a bay 6 x 2 picked the other way", "16,0\n10,0\n12,-2\n", 6, 2},
        {"a square bay, turned", "0,0\n3,3\n0,6\n", std::sqrt(18.0), std::sqrt(18.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runOk("P20\npress OK\n" + c.corners + kLeader);
        const Saved s = saved();
        // The rectangle and its four bare triangles.
        ASSERT_EQ(s.outlines().size(), 5u) << out.str();
        // Painted: the frame (2 long, 2 short sides between them) and the two diagonals less
        // the four small pieces where each crosses the frame and the other diagonal, which is
        // what the rectangle less the bare triangles leaves; checked against the independent
        // chord-by-chord measure and against a plain bound.
        ASSERT_TRUE(s.description()) << out.str();
        const double t = 0.12;
        const double frame = 2 * c.length * t + 2 * (c.depth - 2 * t) * t;
        const double diagonals = 2 * std::hypot(c.length - 2 * t, c.depth - 2 * t) * t;
        const double area = std::stod(s.texts(*s.description())["Area"]);
        EXPECT_LT(area, frame + diagonals);
        EXPECT_GT(area, frame + diagonals - 6 * t * t * 4);
        expectDescribedAreaMatches(s);
    }
}

TEST_F(KerbMarkings, ClosedAreaStripesInsideAPolylineOrJoinedLines) {
    struct Case {
        const char* name;
        std::string boundary;  // drawing it, then the answers that pick it
        double area;           // of the boundary
    } cases[] = {
        {"a closed polyline", "PLINE\n0,0\n20,0\n20,10\n0,10\nClose\nP21\npress OK\n\n0,0\n", 200},
        {"four lines picked in any order",
         "LINE\n0,0\n20,0\n\nLINE\n0,10\n20,10\n\nLINE\n20,10\n20,0\n\nLINE\n0,0\n0,10\n\n"
         "P21\npress OK\nLines\n10,0\n20,5\n10,10\n0,5\n\n",
         200},
        {"a triangle", "PLINE\n0,0\n20,0\n10,10\nClose\nP21\npress OK\n\n0,0\n", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runOk(c.boundary + "0,-5\n10,-5\n\n\n\n" + kLeader);
        const Saved s = saved();
        ASSERT_EQ(s.all<Hatch>().size(), 1u) << out.str();
        const auto& stripes = s.all<Hatch>()[0]->paths;
        ASSERT_GT(stripes.size(), 3u) << out.str();
        // Every stripe at 45 degrees to the travel along +X, 0.5 wide across.
        for (const HatchPath& stripe : stripes) {
            double low = 1e300, high = -1e300;
            for (const LwVertex& v : stripe.vertices) {
                const double across = (-v.x + v.y) / std::sqrt(2.0);
                low = std::min(low, across), high = std::max(high, across);
            }
            EXPECT_LE(high - low, 0.5 + kMm);
        }
        ASSERT_TRUE(s.description()) << out.str();
        const double area = std::stod(s.texts(*s.description())["Area"]);
        // A third of the area is painted (0.5 of every 1.5), give or take the ends.
        EXPECT_NEAR(area, c.area / 3, c.area / 3 * 0.1);
        expectDescribedAreaMatches(s);
    }
}

TEST_F(KerbMarkings, OpenBoundariesAndLinesThatDoNotCloseDrawNothing) {
    struct Case {
        const char* name;
        std::string script;
    } cases[] = {
        {"an open polyline", "PLINE\n0,0\n20,0\n20,10\n\nP21\npress OK\n\n0,0\n"},
        {"lines with a gap",
         "LINE\n0,0\n20,0\n\nLINE\n20,0\n20,10\n\nLINE\n20,10\n0,9\n\n"
         "P21\npress OK\nLines\n10,0\n20,5\n10,9.5\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runOk(c.script);
        const Saved s = saved();
        EXPECT_TRUE(s.all<Hatch>().empty());
        EXPECT_NE(out.str().find("The boundary is not closed"), std::string::npos) << out.str();
    }
}

TEST_F(KerbMarkings, EzdxfReadsTheKerbMarkingsWithoutAuditErrors) {
    runOk(std::string(kKerb) +
          "P17\npress OK\n50,0\n10,0\n50,0\n20,5\n\nP19\npress OK\nAngled\n\n\n\n"
          "50,0\n60,0\n3\n60,-3\n\nP20\npress OK\n60,5\n66,5\n66,7\n\nPLINE\n0,-20\n20,-20\n"
          "10,-30\nClose\nP21\npress OK\n\n0,-20\n0,-25\n10,-25\n\n\n\n\n");
    const std::string read = ezdxfReads("print('hatches', len(d.modelspace().query('HATCH')))\n");
    if (read == "skipped") GTEST_SKIP() << "no ezdxf";
    EXPECT_EQ(read, "audit 0\nhatches 4\n");
}

}  // namespace
}  // namespace wendu::areal_test
