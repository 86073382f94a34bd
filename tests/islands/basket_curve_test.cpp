// W_Koszowa on the headless host: the curve is read back from the drawing and measured with
// this file's own arc arithmetic, not with the construction's.
#include "islands/basket_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "core/command_table.h"
#include "core/host.h"
#include "host/database/database.h"
#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_writer.h"
#include "host/session/headless_host.h"

namespace wendu {
namespace {

using host::Database;

constexpr double kPi = std::numbers::pi;
constexpr double kOuterTurn = 15 * kPi / 180;

double rad(double degrees) {
    return degrees * kPi / 180;
}

// ---- plane arithmetic of the checks ---------------------------------------------------------

struct P {
    double x = 0, y = 0;
};
P operator+(P a, P b) {
    return {a.x + b.x, a.y + b.y};
}
P operator-(P a, P b) {
    return {a.x - b.x, a.y - b.y};
}
P operator*(double k, P a) {
    return {k * a.x, k * a.y};
}
double dot(P a, P b) {
    return a.x * b.x + a.y * b.y;
}
double cross(P a, P b) {
    return a.x * b.y - a.y * b.x;
}
double norm(P a) {
    return std::hypot(a.x, a.y);
}
P unit(P a) {
    return (1 / norm(a)) * a;
}
P rotated(P a, double angle) {
    return {a.x * std::cos(angle) - a.y * std::sin(angle),
            a.x * std::sin(angle) + a.y * std::cos(angle)};
}
P direction(double angle) {
    return {std::cos(angle), std::sin(angle)};
}

// One polyline segment: the arc from a to b with the bulge of a.
struct Segment {
    P a, b;
    double bulge = 0;
    double turn() const { return 4 * std::atan(bulge); }  // signed, counter-clockwise positive
    double radius() const { return norm(b - a) / (2 * std::sin(std::abs(turn()) / 2)); }
    P startTangent() const { return rotated(unit(b - a), -turn() / 2); }
    P endTangent() const { return rotated(unit(b - a), turn() / 2); }
};

// ---- the session --------------------------------------------------------------------------

// The headless host over a new drawing with W_Koszowa registered as the command table has it.
struct Session {
    explicit Session(const std::string& script)
        : db(Database::makeNew()), source("basket", script), host(db, source, out, {}) {
        setHost(&host);
        const CommandRow* row = FindCommand("W_Koszowa");
        if (row) host.addCommand("Wendu", row->globalName, row->localName, 1, HandlerOf(*row));
    }
    ~Session() { setHost(nullptr); }

    bool run() { return host.runCommands(); }
    std::vector<Handle> model() const { return db.getAs<BlockRecord>(db.modelSpace())->entities; }
    const LwPolyline* onlyPolyline() const {
        auto entities = model();
        if (entities.size() != 1) return nullptr;
        return db.getAs<LwPolyline>(entities[0]);
    }
    int messages() const {
        int n = 0;
        const std::string text = out.str();
        for (auto at = text.find("No basket curve"); at != std::string::npos;
             at = text.find("No basket curve", at + 1))
            ++n;
        return n;
    }

    Database db;
    host::ScriptSource source;
    std::ostringstream out;
    host::HeadlessHost host;
};

std::string point(P p) {
    char text[96];
    std::snprintf(text, sizeof text, "%.17g,%.17g", p.x, p.y);
    return text;
}

std::string basketScript(double radius, P first, P corner, P second) {
    char r[32];
    std::snprintf(r, sizeof r, "%.17g", radius);
    return std::string("W_Koszowa\n") + r + "\n" + point(first) + "\n" + point(corner) + "\n" +
           point(second) + "\n";
}

std::vector<Segment> segmentsOf(const LwPolyline& polyline) {
    std::vector<Segment> segments;
    for (std::size_t i = 0; i + 1 < polyline.vertices.size(); ++i) {
        const LwVertex& v = polyline.vertices[i];
        const LwVertex& w = polyline.vertices[i + 1];
        segments.push_back({{v.x, v.y}, {w.x, w.y}, v.bulge});
    }
    return segments;
}

void expectSameDirection(P actual, P expected, const char* what) {
    EXPECT_NEAR(cross(actual, expected), 0, 1e-9) << what;
    EXPECT_GT(dot(actual, expected), 0) << what;
}

// The basket curve of middle radius R at the corner V between the edge along `first` (from V
// outward) and the edge along `second`: three arcs of radii 2R, R, 3R, tangent to each other
// and to both edges, the outer ones turning 15°, all turning the way the road turns.
void expectBasketCurve(const LwPolyline* polyline, double R, P V, P first, P second) {
    ASSERT_NE(polyline, nullptr);
    ASSERT_EQ(polyline->vertices.size(), 4u);
    EXPECT_FALSE(polyline->closed);
    EXPECT_FALSE(polyline->hasConstantWidth);
    EXPECT_EQ(polyline->vertices[3].bulge, 0);
    for (const LwVertex& v : polyline->vertices) {
        EXPECT_EQ(v.startWidth, 0);
        EXPECT_EQ(v.endWidth, 0);
    }
    const double eps = 1e-9 + 1e-12 * norm(V);
    const P u1 = unit(first), u3 = unit(second);
    const P in = -1 * u1;  // driving along the first edge towards the corner
    const double roadTurn = std::atan2(cross(in, u3), dot(in, u3));
    const double side = roadTurn > 0 ? 1 : -1;

    std::vector<Segment> s = segmentsOf(*polyline);
    EXPECT_NEAR(s[0].turn(), side * kOuterTurn, 1e-9);
    EXPECT_NEAR(s[2].turn(), side * kOuterTurn, 1e-9);
    EXPECT_NEAR(s[1].turn(), roadTurn - 2 * side * kOuterTurn, 1e-9);

    EXPECT_NEAR(s[0].radius(), 2 * R, eps) << "the first edge's arc";
    EXPECT_NEAR(s[1].radius(), R, eps) << "the middle arc";
    EXPECT_NEAR(s[2].radius(), 3 * R, eps) << "the second edge's arc";

    // On both edges (on the corner's own half-lines), leaving and joining them tangentially.
    EXPECT_NEAR(cross(s[0].a - V, u1), 0, eps) << "T1 on the first edge";
    EXPECT_GT(dot(s[0].a - V, u1), 0);
    EXPECT_NEAR(cross(s[2].b - V, u3), 0, eps) << "T3 on the second edge";
    EXPECT_GT(dot(s[2].b - V, u3), 0);
    expectSameDirection(s[0].startTangent(), in, "tangent to the first edge");
    expectSameDirection(s[2].endTangent(), u3, "tangent to the second edge");
    expectSameDirection(s[1].startTangent(), s[0].endTangent(), "tangent at J1");
    expectSameDirection(s[2].startTangent(), s[1].endTangent(), "tangent at J3");
}

void expectSameVertices(const LwPolyline& actual, const LwPolyline& expected, double eps) {
    ASSERT_EQ(actual.vertices.size(), expected.vertices.size());
    for (std::size_t i = 0; i < actual.vertices.size(); ++i) {
        EXPECT_NEAR(actual.vertices[i].x, expected.vertices[i].x, eps) << "vertex " << i;
        EXPECT_NEAR(actual.vertices[i].y, expected.vertices[i].y, eps) << "vertex " << i;
        EXPECT_NEAR(actual.vertices[i].bulge, expected.vertices[i].bulge, 1e-9) << "vertex " << i;
    }
}

// ---- the worked example -------------------------------------------------------------------

TEST(BasketCurve, WorkedExampleSurvivesTheSavedDrawing) {
    std::string saved;
    {
        Session s(basketScript(20, {0, 50}, {0, 0}, {60, 0}));
        ASSERT_TRUE(s.run()) << s.host.error();
        EXPECT_EQ(s.messages(), 0) << s.out.str();
        saved = host::writeDxf(s.db);
    }
    Database read;
    host::ReadResult result = host::readDxf(saved, read);
    ASSERT_TRUE(result.ok) << result.error;
    auto entities = read.getAs<BlockRecord>(read.modelSpace())->entities;
    ASSERT_EQ(entities.size(), 1u);
    const auto* curve = read.getAs<LwPolyline>(entities[0]);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->layer, "0");
    ASSERT_EQ(curve->vertices.size(), 4u);
    const auto& v = curve->vertices;
    // T1 ≈ (0, 26.5), J1 ≈ (1.36, 16.2), J3 ≈ (15.5, 2.04), T3 ≈ (31.0, 0).
    EXPECT_NEAR(v[0].x, 0, 0.05);
    EXPECT_NEAR(v[0].y, 26.5, 0.05);
    EXPECT_NEAR(v[1].x, 1.36, 0.005);
    EXPECT_NEAR(v[1].y, 16.2, 0.05);
    EXPECT_NEAR(v[2].x, 15.5, 0.05);
    EXPECT_NEAR(v[2].y, 2.04, 0.005);
    EXPECT_NEAR(v[3].x, 31.0, 0.05);
    EXPECT_NEAR(v[3].y, 0, 0.05);
    EXPECT_NEAR(v[0].bulge, std::tan(kOuterTurn / 4), 1e-12);
    EXPECT_NEAR(v[1].bulge, std::tan(rad(15)), 1e-12);  // a 60° arc
    EXPECT_NEAR(v[2].bulge, std::tan(kOuterTurn / 4), 1e-12);
    EXPECT_EQ(v[3].bulge, 0);
    expectBasketCurve(curve, 20, {0, 0}, {0, 50}, {60, 0});
}

TEST(BasketCurve, ExchangedEdgesGiveTheMirroredClockwiseCurve) {
    Session s(basketScript(20, {60, 0}, {0, 0}, {0, 50}));
    ASSERT_TRUE(s.run()) << s.host.error();
    const LwPolyline* curve = s.onlyPolyline();
    expectBasketCurve(curve, 20, {0, 0}, {60, 0}, {0, 50});
    ASSERT_NE(curve, nullptr);
    // The worked example mirrored in y = x: (26.5, 0), (16.2, 1.36), (2.04, 15.5), (0, 31.0).
    const auto& v = curve->vertices;
    EXPECT_NEAR(v[0].x, 26.5, 0.05);
    EXPECT_NEAR(v[1].y, 1.36, 0.005);
    EXPECT_NEAR(v[2].x, 2.04, 0.005);
    EXPECT_NEAR(v[3].y, 31.0, 0.05);
    EXPECT_NEAR(v[0].bulge, -std::tan(kOuterTurn / 4), 1e-12);
    EXPECT_NEAR(v[1].bulge, -std::tan(rad(15)), 1e-12);
    EXPECT_NEAR(v[2].bulge, -std::tan(kOuterTurn / 4), 1e-12);
}

// ---- corners of other turns, both ways, picks near and far ----------------------------------

// The turning side must come from the side of the second edge. A side test by distances (is
// V + 2R·normal nearer the second pick than that pick is to the first edge?) answers
// "counter-clockwise" for every clockwise corner turning 45° or less or 135° or more, and for
// the others once the picks are far out; its curve then turns 330° less the corner's turn.
TEST(BasketCurve, EveryCornerGetsTangentArcsOfTheRightTurnWhereverTheEdgesArePicked) {
    const double R = 20;
    const P V{0, 0};
    for (double turn : {45.0, 60.0, 90.0, 120.0, 135.0, 150.0}) {
        for (int way : {+1, -1}) {               // +1 counter-clockwise, -1 clockwise
            const P first = direction(rad(10));  // the first edge runs out from V this way
            const P second = direction(rad(10 + 180 + way * turn));
            std::vector<std::unique_ptr<Session>> runs;
            for (auto [d1, d3] : {std::pair{1.0, 2.0}, {0.2, 0.3}, {900.0, 1500.0}}) {
                SCOPED_TRACE(::testing::Message() << "turn " << turn << "° way " << way
                                                  << " picks at " << d1 << ", " << d3);
                auto s = std::make_unique<Session>(basketScript(R, d1 * first, V, d3 * second));
                ASSERT_TRUE(s->run()) << s->host.error();
                EXPECT_EQ(s->messages(), 0) << s->out.str();
                expectBasketCurve(s->onlyPolyline(), R, V, first, second);
                runs.push_back(std::move(s));
            }
            // Only the directions of the edges matter, not where on them the picks lie.
            for (std::size_t i = 1; i < runs.size(); ++i)
                if (runs[0]->onlyPolyline() && runs[i]->onlyPolyline())
                    expectSameVertices(*runs[i]->onlyPolyline(), *runs[0]->onlyPolyline(), 1e-8);
        }
    }
}

// ---- frame independence -------------------------------------------------------------------

// The picks of the worked example and of a clockwise 120° corner, turned and moved: the curve
// is the same curve turned and moved, whether the picks are typed in world coordinates or in
// a user coordinate system with that origin and rotation.
TEST(BasketCurve, TurnedAndMovedPicksGiveTheTurnedAndMovedCurve) {
    struct Corner {
        double R;
        P first, corner, second;
    };
    const Corner corners[] = {
        {20, {0, 50}, {0, 0}, {60, 0}},
        {7.5, P{3, -2} + 40 * direction(rad(150)), {3, -2}, P{3, -2} + 30 * direction(rad(210))},
    };
    struct Frame {
        double angle;
        P origin;
    };
    const Frame frames[] = {{37, {1234.5, -678.9}}, {200, {-50, 25}}, {-100, {7.5e6, 5.6e6}}};
    for (const Corner& c : corners) {
        Session base(basketScript(c.R, c.first, c.corner, c.second));
        ASSERT_TRUE(base.run()) << base.host.error();
        const LwPolyline* reference = base.onlyPolyline();
        ASSERT_NE(reference, nullptr);
        for (const Frame& f : frames) {
            SCOPED_TRACE(::testing::Message()
                         << "R " << c.R << " frame " << f.angle << "° at " << point(f.origin));
            auto move = [&](P p) { return f.origin + rotated(p, rad(f.angle)); };
            LwPolyline expected = *reference;
            for (LwVertex& v : expected.vertices) {
                P moved = move({v.x, v.y});
                v.x = moved.x;
                v.y = moved.y;
            }
            const double eps = 1e-9 + 1e-12 * norm(f.origin);

            Session world(basketScript(c.R, move(c.first), move(c.corner), move(c.second)));
            ASSERT_TRUE(world.run()) << world.host.error();
            ASSERT_NE(world.onlyPolyline(), nullptr) << world.out.str();
            expectSameVertices(*world.onlyPolyline(), expected, eps);
            expectBasketCurve(world.onlyPolyline(), c.R, move(c.corner),
                              rotated(c.first - c.corner, rad(f.angle)),
                              rotated(c.second - c.corner, rad(f.angle)));

            char ucs[128];
            std::snprintf(ucs, sizeof ucs, "UCS\n%s\n%.17g\n", point(f.origin).c_str(), f.angle);
            Session user(ucs + basketScript(c.R, c.first, c.corner, c.second));
            ASSERT_TRUE(user.run()) << user.host.error();
            ASSERT_NE(user.onlyPolyline(), nullptr) << user.out.str();
            expectSameVertices(*user.onlyPolyline(), expected, eps);
        }
    }
}

TEST(BasketCurve, PicksAtOtherElevationsGiveTheCurveOfTheirPlan) {
    Session flat(basketScript(20, {0, 50}, {0, 0}, {60, 0}));
    ASSERT_TRUE(flat.run());
    Session raised("W_Koszowa\n20\n0,50,12\n0,0,-3\n60,0,40\n");
    ASSERT_TRUE(raised.run()) << raised.host.error();
    ASSERT_NE(flat.onlyPolyline(), nullptr);
    ASSERT_NE(raised.onlyPolyline(), nullptr) << raised.out.str();
    expectSameVertices(*raised.onlyPolyline(), *flat.onlyPolyline(), 1e-9);
    EXPECT_EQ(raised.onlyPolyline()->elevation, 0);
}

// ---- values without a curve -----------------------------------------------------------------

TEST(BasketCurve, ValuesWithoutACurvePrintOneMessageAndDrawNothing) {
    const P V{10, 5};
    auto at = [&](double degrees, double distance) {
        return V + distance * direction(rad(degrees));
    };
    struct Case {
        const char* what;
        double R;
        P first, corner, second;
        const char* message;
    };
    const Case cases[] = {
        {"R = 0", 0, at(90, 50), V, at(0, 60), "middle radius must be greater than 0"},
        {"R < 0", -20, at(90, 50), V, at(0, 60), "middle radius must be greater than 0"},
        {"first pick on the corner", 20, V, V, at(0, 60), "must differ from their intersection"},
        {"second pick on the corner", 20, at(90, 50), V, V, "must differ from their intersection"},
        {"all picks at one point", 20, V, V, V, "must differ from their intersection"},
        {"a 30° turn", 20, at(0, 50), V, at(150, 60), "turn through more than 30 degrees"},
        {"a 29.9° turn", 20, at(0, 50), V, at(150.1, 60), "turn through more than 30 degrees"},
        {"a 10° turn", 20, at(0, 50), V, at(170, 60), "turn through more than 30 degrees"},
        {"a straight road", 20, at(0, 50), V, at(180, 60), "the road edges are parallel"},
        {"edges along one half-line", 20, at(0, 50), V, at(0, 60), "the road edges are parallel"},
        {"both picks at one point", 20, at(30, 50), V, at(30, 50), "the road edges are parallel"},
        {"R too small to measure", 1e-300, at(90, 50), V, at(0, 60), "no curve that can be drawn"},
        {"R too large to compute", 1e300, at(90, 50), V, at(0, 60), "no curve that can be drawn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s(basketScript(c.R, c.first, c.corner, c.second));
        ASSERT_TRUE(s.run()) << s.host.error();
        EXPECT_TRUE(s.model().empty());
        EXPECT_EQ(s.messages(), 1) << s.out.str();
        EXPECT_NE(s.out.str().find("\nNo basket curve: "), std::string::npos);
        EXPECT_NE(s.out.str().find(c.message), std::string::npos) << s.out.str();
    }
}

TEST(BasketCurve, AnUnansweredQuestionEndsTheCommandQuietly) {
    const char* scripts[] = {
        "W_Koszowa\n",
        "W_Koszowa\n\n",  // Enter for the radius
        "W_Koszowa\n*cancel*\n",
        "W_Koszowa\n20\n*cancel*\n",
        "W_Koszowa\n20\n0,50\n*cancel*\n",
        "W_Koszowa\n20\n0,50\n0,0\n*cancel*\n",
        "W_Koszowa\n20\n0,50\n0,0\n\n",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        Session s(script);
        s.run();
        EXPECT_TRUE(s.model().empty());
        EXPECT_EQ(s.messages(), 0) << s.out.str();
    }
}

}  // namespace
}  // namespace wendu
