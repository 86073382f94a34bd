// P-10 and P-11 in the headless host, typed as their menu rows: the stripes and squares read
// back from the saved drawing and measured in the road axis's own coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "records/drawing_settings.h"
#include "tests/markings/areal/areal_session.h"

namespace wendu::areal_test {
namespace {

constexpr double kMm = 0.001;

// An outline's extent in the coordinates of a straight axis through `origin` along `angle`.
struct Extent {
    double s0 = 1e300, s1 = -1e300, d0 = 1e300, d1 = -1e300;
};
Extent extentOf(const LwPolyline& p, Point2 origin, double angle) {
    Extent e;
    const double tx = std::cos(angle), ty = std::sin(angle);
    for (const LwVertex& v : p.vertices) {
        const double s = (v.x - origin.x) * tx + (v.y - origin.y) * ty;
        const double d = -(v.x - origin.x) * ty + (v.y - origin.y) * tx;
        e.s0 = std::min(e.s0, s), e.s1 = std::max(e.s1, s);
        e.d0 = std::min(e.d0, d), e.d1 = std::max(e.d1, d);
    }
    return e;
}

std::vector<Extent> sortedExtents(const Saved& s, Point2 origin, double angle) {
    std::vector<Extent> out;
    for (const LwPolyline* p : s.outlines()) out.push_back(extentOf(*p, origin, angle));
    std::sort(out.begin(), out.end(), [](const Extent& a, const Extent& b) { return a.d0 < b.d0; });
    return out;
}

std::string pt(double x, double y) {
    return std::to_string(x) + "," + std::to_string(y);
}

class Crossings : public ::testing::Test, protected ArealSession {};

TEST_F(Crossings, StripesAreWholeCentredAndAlongAStraightAxis) {
    struct Case {
        const char* name;
        double angle;       // of the axis, degrees
        double low, high;   // the edges' offsets from the axis
        double skew;        // the second edge point this far along the axis from the first
        std::string width;  // typed crossing width ("" = Enter)
        std::string gap;
        double expectedWidth, expectedGap;
        int stripes;
    } cases[] = {
        {"7 m, the usual crossing", 0, -3.5, 3.5, 0, "", "", 4, 0.5, 7},
        {"7 m, gaps of 0.6", 0, -3.5, 3.5, 0, "", "0.6", 4, 0.6, 6},
        {"a one-sided carriageway at 30 degrees, 2.5 m", 30, 1.0, 6.3, 0, "2.5", "", 2.5, 0.5, 5},
        {"picked at a slant across a 6 m road", 120, -3.0, 3.0, 1.5, "5", "0.55", 5, 0.55, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double a = c.angle * std::numbers::pi / 180;
        const double tx = std::cos(a), ty = std::sin(a);
        auto at = [&](double s, double d) { return pt(s * tx - d * ty, s * ty + d * tx); };
        runOk("LINE\n" + at(-20, 0) + "\n" + at(40, 0) + "\n\nP10\npress OK\n" + at(0, 0) + "\n" +
              at(10, c.low) + "\n" + at(10 + c.skew, c.high) + "\n" + c.width + "\n" + c.gap +
              "\nNo\n" + at(12, 8) + "\n" + at(14, 9) + "\n\n");
        const Saved s = saved();
        const auto stripes = sortedExtents(s, {-20 * tx, -20 * ty}, a);
        ASSERT_EQ(stripes.size(), static_cast<std::size_t>(c.stripes)) << out.str();
        for (std::size_t i = 0; i < stripes.size(); ++i) {
            const Extent& e = stripes[i];
            EXPECT_NEAR(e.d1 - e.d0, 0.5, kMm);
            EXPECT_NEAR(e.s1 - e.s0, c.expectedWidth, kMm);
            // Each stripe is centred where the line between the picks reaches its offset.
            const double mid = (e.d0 + e.d1) / 2;
            const double expectedStation = 30 + c.skew * (mid - c.low) / (c.high - c.low);
            EXPECT_NEAR((e.s0 + e.s1) / 2, expectedStation, kMm);
            if (i) {
                EXPECT_NEAR(e.d0 - stripes[i - 1].d1, c.expectedGap, kMm);
            }
        }
        // Centred: the same margin at both edges, and less than one stripe and gap.
        const double before = stripes.front().d0 - c.low, after = c.high - stripes.back().d1;
        EXPECT_NEAR(before, after, kMm);
        EXPECT_LT(before, (0.5 + c.expectedGap) / 2 + kMm);
        const Insert* description = s.description();
        ASSERT_TRUE(description);
        EXPECT_EQ(s.texts(*description)["Symbol"], "P-10");
        expectDescribedAreaMatches(s);
        EXPECT_NEAR(std::stod(s.texts(*description)["Area"]), c.stripes * 0.5 * c.expectedWidth,
                    0.0005);
    }
}

TEST_F(Crossings, OnA50MetreCurveTheStripesFollowTheAxis) {
    // The axis: an arc of radius 50 about the origin; the crossing at 45 degrees across a 7 m
    // carriageway.
    const double r = 50, q = std::numbers::pi / 4;
    auto polar = [](double radius, double angle) {
        return pt(radius * std::cos(angle), radius * std::sin(angle));
    };
    runOk("ARC\n" + polar(r, 0) + "\n" + polar(r, q) + "\n" + polar(r, 2 * q) +
          "\nP10\npress OK\n" + polar(r, 0.3) + "\n" + polar(r - 3.5, q) + "\n" +
          polar(r + 3.5, q) + "\n\n\nNo\n40,40\n42,42\n\n");
    const Saved s = saved();
    const auto outlines = s.outlines();
    ASSERT_EQ(outlines.size(), 7u) << out.str();
    std::vector<double> inner;
    for (const LwPolyline* p : outlines) {
        ASSERT_EQ(p->vertices.size(), 4u);
        double rmin = 1e300, rmax = 0;
        int arcs = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const LwVertex& a = p->vertices[i];
            const LwVertex& b = p->vertices[(i + 1) % 4];
            const double ra = std::hypot(a.x, a.y), rb = std::hypot(b.x, b.y);
            rmin = std::min(rmin, ra), rmax = std::max(rmax, ra);
            if (a.bulge == 0) {
                // The ends run across the road: along a radius.
                EXPECT_NEAR(std::fabs(a.x * b.y - a.y * b.x) / (ra * rb), 0, 1e-9);
                continue;
            }
            ++arcs;
            // The long edges are arcs about the axis's centre.
            const double angle = 4 * std::atan(a.bulge);
            const double chord = std::hypot(b.x - a.x, b.y - a.y);
            const double along = chord / 2 / std::tan(angle / 2);
            const double cx = (a.x + b.x) / 2 - (b.y - a.y) / chord * along;
            const double cy = (a.y + b.y) / 2 + (b.x - a.x) / chord * along;
            EXPECT_NEAR(std::hypot(cx, cy), 0, kMm);
            EXPECT_NEAR(ra, rb, kMm);
        }
        EXPECT_EQ(arcs, 2);
        EXPECT_NEAR(rmax - rmin, 0.5, kMm);
        // Centred on the crossing's line and 4 m long along its middle.
        double from = 1e300, to = -1e300;
        for (const LwVertex& v : p->vertices) {
            const double angle = std::atan2(v.y, v.x);
            from = std::min(from, angle), to = std::max(to, angle);
        }
        EXPECT_NEAR((from + to) / 2, q, kMm / r);
        EXPECT_NEAR((to - from) * (rmin + rmax) / 2, 4, kMm);
        inner.push_back(rmin);
    }
    std::sort(inner.begin(), inner.end());
    EXPECT_NEAR(inner.front() - (r - 3.5), 0.25, kMm);
    for (std::size_t i = 1; i < inner.size(); ++i) EXPECT_NEAR(inner[i] - inner[i - 1], 1.0, kMm);
    expectDescribedAreaMatches(s);
}

TEST_F(Crossings, CycleCrossingsAloneAndBesideThePedestrianCrossing) {
    struct Case {
        const char* name;
        std::string script;  // after the axis along X and the picks across 7 m at x = 10
        const char* symbol;
        std::vector<std::pair<double, double>> rows;  // the x ranges of the square rows
        int stripes;
        double area;
    } cases[] = {
        {"P-11 with the usual width",
         "P11\npress OK\n0,0\n10,-3.5\n10,3.5\n\n",
         "P-11",
         {{9, 9.5}, {10.5, 11}},
         0,
         14 * 0.25},
        {"P-11 3 m wide",
         "P11\npress OK\n0,0\n10,-3.5\n10,3.5\n3\n",
         "P-11",
         {{8.5, 9}, {11, 11.5}},
         0,
         14 * 0.25},
        {"P-10 with P-11 ahead",
         "P10\npress OK\n0,0\n10,-3.5\n10,3.5\n\n\nYes\n\n20,0\n",
         "P-10+P-11",
         {{13.5, 14}},
         7,
         14 + 7 * 0.25},
        {"P-10 with P-11 behind, 1.5 m",
         "P10\npress OK\n0,0\n10,-3.5\n10,3.5\n\n\nYes\n1.5\n-5,1\n",
         "P-10+P-11",
         {{6.5, 7}},
         7,
         14 + 7 * 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runOk("LINE\n-20,0\n40,0\n\n" + c.script + "12,8\n14,9\n\n");
        const Saved s = saved();
        int stripes = 0;
        std::vector<std::pair<double, double>> squares;
        for (const LwPolyline* p : s.outlines()) {
            const Extent e = extentOf(*p, {0, 0}, 0);
            if (e.s1 - e.s0 > 1) {
                ++stripes;
                continue;
            }
            EXPECT_NEAR(e.s1 - e.s0, 0.5, kMm);
            EXPECT_NEAR(e.d1 - e.d0, 0.5, kMm);
            squares.push_back({e.s0, e.s1});
        }
        EXPECT_EQ(stripes, c.stripes);
        ASSERT_EQ(squares.size(), 7 * c.rows.size()) << out.str();
        for (const auto& [from, to] : squares) {
            const bool inARow = std::any_of(c.rows.begin(), c.rows.end(), [&](const auto& row) {
                return std::fabs(from - row.first) < kMm && std::fabs(to - row.second) < kMm;
            });
            EXPECT_TRUE(inARow) << from << " " << to;
        }
        const Insert* description = s.description();
        ASSERT_TRUE(description);
        EXPECT_EQ(s.texts(*description)["Symbol"], c.symbol);
        EXPECT_NEAR(std::stod(s.texts(*description)["Area"]), c.area, 0.0005);
        expectDescribedAreaMatches(s);
    }
}

TEST_F(Crossings, StateLayerGroupAndDescription) {
    auto settings = [] {
        DrawingSettings values = DefaultDrawingSettings();
        values.existingLayer = "Istniejace";
        WriteDrawingSettings(values);
        currentHost().sendCommand({{kArgString, "-LAYER"},
                                   {kArgString, "Make"},
                                   {kArgString, "Istniejace"},
                                   {kArgString, ""},
                                   {kArgEnd, ""}});
    };
    runOk(
        "LINE\n-20,0\n40,0\n\nP10\nState = Existing\npress OK\n0,0\n10,-3.5\n10,3.5\n\n\nNo\n"
        "12,8\n14,9\n\n",
        settings);
    const Saved s = saved();
    const Insert* description = s.description();
    ASSERT_TRUE(description);
    auto texts = s.texts(*description);
    EXPECT_EQ(texts["State"], "Exis.");
    EXPECT_EQ(texts["Length"], "4.00 x 7.00");
    EXPECT_EQ(texts["Area"], "14.000");
    EXPECT_EQ(description->layer, "Istniejace");
    for (const LwPolyline* p : s.outlines()) EXPECT_EQ(p->layer, "Istniejace");
    ASSERT_EQ(s.all<Hatch>().size(), 1u);
    EXPECT_EQ(s.all<Hatch>()[0]->layer, "Istniejace");
    EXPECT_TRUE(s.all<Hatch>()[0]->solid);
    // The seven outlines, the hatch, the leader and the description in one group.
    const auto groups = s.groups();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->entities.size(), 10u);

    // The next crossing opens with the state chosen last.
    runOk("P10\n*cancel*\n");
    EXPECT_NE(out.str().find("= Existing"), std::string::npos) << out.str();
}

TEST_F(Crossings, RefusedAnswersAndDegenerateCrossingsDrawNothing) {
    struct Case {
        const char* name;
        std::string script;
        const char* message;  // printed; empty for none expected
        std::size_t outlines;
    } cases[] = {
        {"a width under the minimum is asked again",
         "P10\npress OK\n0,0\n10,-3.5\n10,3.5\n2\n3\n\nNo\n\n", "The value must be from 2.5 to 16",
         7},
        {"a gap outside 0.5 to 0.6 is asked again",
         "P10\npress OK\n0,0\n10,-3.5\n10,3.5\n\n0.8\n0.5\nNo\n\n",
         "The value must be from 0.5 to 0.6", 7},
        {"a carriageway narrower than one stripe", "P10\npress OK\n0,0\n10,-0.2\n10,0.2\n\n\nNo\n",
         "narrower than one stripe", 0},
        {"both points at one offset", "P10\npress OK\n0,0\n10,1\n12,1\n", "no carriageway", 0},
        {"no axis picked", "P10\npress OK\n5,30\n", "Error selecting the entity", 0},
        {"the dialog cancelled", "P11\npress Cancel\n", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runOk("LINE\n-20,0\n40,0\n\n" + c.script);
        const Saved s = saved();
        EXPECT_EQ(s.outlines().size(), c.outlines) << out.str();
        if (!c.outlines) {
            EXPECT_TRUE(s.all<Hatch>().empty());
        }
        if (*c.message) {
            EXPECT_NE(out.str().find(c.message), std::string::npos) << out.str();
        }
    }
}

TEST_F(Crossings, EzdxfReadsTheCrossingsWithoutAuditErrors) {
    runOk(
        "ARC\n50,0\n35.3553,35.3553\n0,50\nP10\npress OK\n50,0\n32.88,32.88\n37.83,37.83\n\n\n"
        "Yes\n\n0,50\n40,40\n42,42\n\nLINE\n-20,-50\n40,-50\n\nP11\npress OK\n0,-50\n10,-53.5\n"
        "10,-46.5\n\n12,-40\n14,-39\n\n");
    const std::string read = ezdxfReads(
        "m = d.modelspace()\n"
        "print('hatches', len(m.query('HATCH')))\n"
        "print('loops', sum(len(h.paths) for h in m.query('HATCH')))\n");
    if (read == "skipped") GTEST_SKIP() << "no ezdxf";
    EXPECT_EQ(read, "audit 0\nhatches 2\nloops 28\n");
}

}  // namespace
}  // namespace wendu::areal_test
