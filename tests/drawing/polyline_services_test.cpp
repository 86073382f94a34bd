#include "drawing/polyline_services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "drawing/double_array.h"
#include "drawing/drawing_services.h"
#include "drawing/picked_curve.h"
#include "host/database/database.h"
#include "host/session/headless_host.h"

namespace wendu {
namespace {

using host::Database;
using host::TableId;

constexpr double kEps = 1e-9;
const double kTan8 = std::tan(std::numbers::pi / 8);  // a quarter circle's bulge

// The headless host over a new drawing, answering picks from a script text.
struct Session {
    explicit Session(const std::string& answers = "")
        : db(Database::makeNew()), source("t", answers), host(db, source, out, {}) {
        setHost(&host);
        auto layer = std::make_unique<Layer>();
        layer->name = "Roads";
        db.addRecord(TableId::Layer, std::move(layer));
    }
    ~Session() { setHost(nullptr); }

    std::vector<Handle> model() const { return db.getAs<BlockRecord>(db.modelSpace())->entities; }
    template <class T>
    T* get(ObjectId id) const {
        return db.getAs<T>(id);
    }
    void lockLayer(const std::string& name) {
        db.record<Layer>(TableId::Layer, name)->flags |= Layer::kLocked;
    }

    Database db;
    host::ScriptSource source;
    std::ostringstream out;
    host::HeadlessHost host;
};

// A vertex as the tables write it: x, y, bulge and the two widths.
struct V {
    double x = 0, y = 0, bulge = 0, startWidth = 0, endWidth = 0;
};

LwVertex lwVertex(const V& v) {
    LwVertex w;
    w.x = v.x, w.y = v.y, w.bulge = v.bulge, w.startWidth = v.startWidth, w.endWidth = v.endWidth;
    return w;
}

ObjectId appendLw(const std::vector<V>& vertices, bool closed = false,
                  const std::string& layer = "Roads") {
    auto polyline = std::make_unique<LwPolyline>();
    for (const V& v : vertices) polyline->vertices.push_back(lwVertex(v));
    polyline->closed = closed;
    polyline->layer = layer;
    return AppendToBlock(std::move(polyline));
}

// A 2D polyline (POLYLINE with VERTEX entities) through the points.
ObjectId append2d(Session& s, const std::vector<V>& vertices, int flags = 0) {
    auto polyline = std::make_unique<Polyline>();
    polyline->flags = flags;
    polyline->layer = "Roads";
    polyline->color = 3;
    const ObjectId id = AppendToBlock(std::move(polyline));
    for (const V& v : vertices) {
        auto vertex = std::make_unique<Vertex>();
        vertex->position = {v.x, v.y, 0};
        vertex->bulge = v.bulge;
        s.db.appendVertex(id, std::move(vertex));
    }
    return id;
}

template <class T>
ObjectId appendOnRoads(std::unique_ptr<T> entity) {
    entity->layer = "Roads";
    entity->color = 3;
    return AppendToBlock(std::move(entity));
}

ObjectId appendLine(Vec3 a, Vec3 b) {
    auto line = std::make_unique<Line>();
    line->start = a;
    line->end = b;
    return appendOnRoads(std::move(line));
}

ObjectId appendArc(Vec3 centre, double radius, double startDeg, double endDeg,
                   Vec3 normal = kNormalZ) {
    auto arc = std::make_unique<Arc>();
    arc->center = centre;
    arc->radius = radius;
    arc->startAngle = startDeg;
    arc->endAngle = endDeg;
    arc->setNormal(normal);
    return appendOnRoads(std::move(arc));
}

ObjectId appendCircle(Vec3 centre, double radius) {
    auto circle = std::make_unique<Circle>();
    circle->center = centre;
    circle->radius = radius;
    return appendOnRoads(std::move(circle));
}

void expectVertices(const std::vector<LwVertex>& actual, const std::vector<V>& expected,
                    const std::string& what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(what + ", vertex " + std::to_string(i));
        EXPECT_NEAR(actual[i].x, expected[i].x, kEps);
        EXPECT_NEAR(actual[i].y, expected[i].y, kEps);
        EXPECT_NEAR(actual[i].bulge, expected[i].bulge, kEps);
        EXPECT_NEAR(actual[i].startWidth, expected[i].startWidth, kEps);
        EXPECT_NEAR(actual[i].endWidth, expected[i].endWidth, kEps);
    }
}

void expectNear(const Vec3& actual, const Vec3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, kEps) << what;
    EXPECT_NEAR(actual.y, expected.y, kEps) << what;
    EXPECT_NEAR(actual.z, expected.z, kEps) << what;
}

// ---- conversion ---------------------------------------------------------------------------

TEST(PolylineServicesConvert, CurvesBecomePolylinesWithTheirBulges) {
    struct Case {
        const char* name;
        ObjectId (*make)(Session&);
        std::vector<V> vertices;
        bool closed;
        bool sourceStays;  // a 2D polyline stays and gives its properties to nobody
    };
    const std::vector<Case> cases = {
        {"circle of radius 5 at (10, 0)",
         [](Session&) {
             return appendCircle({10, 0, 0}, 5);
         },
         {{15, 0, 1}, {5, 0, 1}},
         true,
         false},
        {"line, z dropped",
         [](Session&) {
             return appendLine({0, 0, 7}, {10, 0, 7});
         },
         {{0, 0}, {10, 0}},
         false,
         false},
        {"quarter arc",
         [](Session&) {
             return appendArc({0, 0, 0}, 1, 0, 90);
         },
         {{1, 0, kTan8}, {0, 1}},
         false,
         false},
        {"half arc through angle 0",
         [](Session&) {
             return appendArc({0, 0, 0}, 1, 270, 90);
         },
         {{0, -1, 1}, {0, 1}},
         false,
         false},
        {"three-quarter arc",
         [](Session&) {
             return appendArc({2, 3, 0}, 2, 0, 270);
         },
         {{4, 3, std::tan(3 * std::numbers::pi / 8)}, {2, 1}},
         false,
         false},
        {"closed 2D polyline with a bulge",
         [](Session& s) {
             return append2d(s, {{0, 0}, {5, 0, 0.5}, {5, 5}}, 1);
         },
         {{0, 0}, {5, 0}, {5, 5}},
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        const ObjectId source = c.make(s);
        const ObjectId id = ConvertToPolyline(source);
        ASSERT_NE(id, 0u);
        ASSERT_NE(id, source);
        const auto* polyline = s.get<LwPolyline>(id);
        ASSERT_NE(polyline, nullptr);
        expectVertices(polyline->vertices, c.vertices, c.name);
        EXPECT_EQ(polyline->closed, c.closed);
        EXPECT_EQ(s.get<Entity>(source) != nullptr, c.sourceStays);
        EXPECT_EQ(polyline->layer, c.sourceStays ? "0" : "Roads");
        EXPECT_EQ(polyline->color, c.sourceStays ? 256 : 3);
        EXPECT_EQ(s.model().back(), id) << "appended to model space";
    }
}

// An arc seen from below runs clockwise in world coordinates; the polyline lies on it.
TEST(PolylineServicesConvert, ArcFromBelowStaysWhereItWas) {
    Session s;
    const ObjectId arc = appendArc({3, 1, 0}, 2, 10, 100, {0, 0, -1});
    std::vector<Point3> expected;
    {
        Opened<Entity> e = currentHost().open<Entity>(arc);
        const double a0 = *currentHost().startParam(*e), a1 = *currentHost().endParam(*e);
        for (double t : {a0, (a0 + a1) / 2, a1})
            expected.push_back(*currentHost().pointAtParam(*e, t));
    }
    const ObjectId id = ConvertToPolyline(arc);
    ASSERT_NE(id, 0u);
    Opened<Entity> polyline = currentHost().open<Entity>(id);
    const std::vector<double> params = {0, 0.5, 1};
    for (std::size_t i = 0; i < params.size(); ++i)
        expectNear(*currentHost().pointAtParam(*polyline, params[i]), expected[i],
                   "at parameter " + std::to_string(params[i]));
}

TEST(PolylineServicesConvert, WhatCannotBeConvertedGivesNoneAndStays) {
    struct Case {
        const char* name;
        ObjectId (*make)(Session&);
        bool sameId;  // a lightweight polyline comes back as itself
    };
    const std::vector<Case> cases = {
        {"lightweight polyline",
         [](Session&) {
             return appendLw({{0, 0, 0.3, 1, 2}, {4, 0}});
         },
         true},
        {"text", [](Session&) { return appendOnRoads(std::make_unique<MText>()); }, false},
        {"line on a locked layer",
         [](Session& s) {
             ObjectId id = appendLine({0, 0, 0}, {1, 0, 0});
             s.lockLayer("Roads");
             return id;
         },
         false},
        {"3D polyline",
         [](Session& s) {
             return append2d(s, {{0, 0}, {1, 1}}, 8);
         },
         false},
        {"circle of radius 0",
         [](Session&) {
             return appendCircle({0, 0, 0}, 0);
         },
         false},
        {"arc whose ends meet",
         [](Session&) {
             return appendArc({0, 0, 0}, 1, 30, 390);
         },
         false},
        {"no such object", [](Session&) { return ObjectId{987654}; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        const ObjectId source = c.make(s);
        const std::size_t before = s.model().size();
        const std::vector<LwVertex> vertices =
            c.sameId ? s.get<LwPolyline>(source)->vertices : std::vector<LwVertex>{};
        EXPECT_EQ(ConvertToPolyline(source), c.sameId ? source : 0u);
        EXPECT_EQ(s.model().size(), before);
        if (c.sameId) {
            EXPECT_EQ(s.get<LwPolyline>(source)->vertices, vertices);
        }
    }
}

// ---- splitting ----------------------------------------------------------------------------

TEST(PolylineServicesSplit, CutsIntoTheRestAndACopyOfTheBeginning) {
    const double r3 = std::sqrt(3.0) / 2;
    struct Case {
        const char* name;
        std::vector<V> vertices;
        bool closed;
        Point3 point;
        std::vector<V> rest;   // the given polyline afterwards
        std::vector<V> start;  // the copy; empty when nothing is cut
    };
    const std::vector<Case> cases = {
        {"line at (4, 0) with widths",
         {{0, 0, 0, 0.2, 0.4}, {10, 0}},
         false,
         {4, 0, 0},
         {{4, 0, 0, 0.2, 0.4}, {10, 0}},
         {{0, 0, 0, 0.2, 0.4}, {4, 0, 0, 0.2, 0.4}}},
        {"a point beside the line is projected",
         {{0, 0}, {10, 0}},
         false,
         {4, 2.5, 0},
         {{4, 0}, {10, 0}},
         {{0, 0}, {4, 0}}},
        {"middle vertex: cut in the second segment",
         {{0, 0, 0, 1, 1}, {5, 0, 0, 2, 3}, {5, 5}},
         false,
         {5, 0, 0},
         {{5, 0, 0, 2, 3}, {5, 5}},
         {{0, 0, 0, 1, 1}, {5, 0, 0, 2, 3}, {5, 0, 0, 2, 3}}},
        {"half circle at its top",
         {{1, 0, 1}, {-1, 0}},
         false,
         {0, 1, 0},
         {{0, 1, kTan8}, {-1, 0}},
         {{1, 0, kTan8}, {0, 1}}},
        {"half circle at 60 degrees",
         {{1, 0, 1}, {-1, 0}},
         false,
         {0.5, r3, 0},
         {{0.5, r3, std::tan(std::numbers::pi / 6)}, {-1, 0}},
         {{1, 0, std::tan(std::numbers::pi / 12)}, {0.5, r3}}},
        {"clockwise half circle at its bottom",
         {{1, 0, -1}, {-1, 0}},
         false,
         {0, -1, 0},
         {{0, -1, -kTan8}, {-1, 0}},
         {{1, 0, -kTan8}, {0, -1}}},
        {"an arc owns its end vertex: the rest starts with a point",
         {{1, 0, 1}, {-1, 0}, {-1, -5}},
         false,
         {-1, 0, 0},
         {{-1, 0}, {-1, 0}, {-1, -5}},
         {{1, 0, 1}, {-1, 0}}},
        {"closed square, inner segment",
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
         true,
         {10, 5, 0},
         {{10, 5}, {10, 10}, {0, 10}},
         {{0, 0}, {10, 0}, {10, 5}}},
        {"closed square, closing segment: no cut",
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
         true,
         {0, 5, 0},
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
         {}},
        {"within 0.001 of the start: no cut",
         {{0, 0}, {10, 0}},
         false,
         {0.0009, 0, 0},
         {{0, 0}, {10, 0}},
         {}},
        {"within 0.001 of the end: no cut",
         {{0, 0}, {10, 0}},
         false,
         {9.9991, 0.5, 0},
         {{0, 0}, {10, 0}},
         {}},
        {"just beyond 0.001 of the end: cut",
         {{0, 0}, {10, 0}},
         false,
         {9.998, 0, 0},
         {{9.998, 0}, {10, 0}},
         {{0, 0}, {9.998, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        const ObjectId id = appendLw(c.vertices, c.closed);
        const std::vector<ObjectId> pieces = SplitPolylineAt(id, c.point);
        ASSERT_FALSE(pieces.empty());
        EXPECT_EQ(pieces[0], id);
        expectVertices(s.get<LwPolyline>(id)->vertices, c.rest, "rest");
        EXPECT_EQ(s.get<LwPolyline>(id)->closed, c.closed);
        if (c.start.empty()) {
            EXPECT_EQ(pieces.size(), 1u);
            EXPECT_EQ(s.model().size(), 1u) << "no copy stays in the drawing";
            continue;
        }
        ASSERT_EQ(pieces.size(), 2u);
        const auto* copy = s.get<LwPolyline>(pieces[1]);
        ASSERT_NE(copy, nullptr);
        expectVertices(copy->vertices, c.start, "copy");
        EXPECT_EQ(copy->closed, c.closed);
        EXPECT_EQ(copy->layer, "Roads");
        EXPECT_EQ(s.model(), (std::vector<Handle>{id, pieces[1]}));
    }
}

TEST(PolylineServicesSplit, OnlyAWritablePolylineIsCut) {
    Session s;
    const ObjectId line = appendLine({0, 0, 0}, {10, 0, 0});
    EXPECT_TRUE(SplitPolylineAt(line, {4, 0, 0}).empty());
    const ObjectId polyline = appendLw({{0, 0}, {10, 0}});
    s.lockLayer("Roads");
    EXPECT_TRUE(SplitPolylineAt(polyline, {4, 0, 0}).empty());
    EXPECT_EQ(s.get<LwPolyline>(polyline)->vertices.size(), 2u);
    EXPECT_EQ(s.model().size(), 2u);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    s.db.record<Layer>(TableId::Layer, "Roads")->flags = 0;
    EXPECT_EQ(SplitPolylineAt(polyline, {nan, 0, 0}), std::vector<ObjectId>{polyline});
    EXPECT_EQ(s.model().size(), 2u);
}

TEST(PolylineServicesSplit, PointOnSegmentIncludesTheStartAndTheArcsEnds) {
    struct Case {
        const char* name;
        Point2 p, s, e;
        double bulge;
        bool on;
    };
    const std::vector<Case> cases = {
        {"line: inside", {4, 0}, {0, 0}, {10, 0}, 0, true},
        {"line: the start belongs to it", {0, 0}, {0, 0}, {10, 0}, 0, true},
        {"line: the end does not", {10, 0}, {0, 0}, {10, 0}, 0, false},
        {"line: beyond the end", {11, 0}, {0, 0}, {10, 0}, 0, false},
        {"line: before the start", {-1, 0}, {0, 0}, {10, 0}, 0, false},
        {"line: 0.00005 off", {4, 0.00005}, {0, 0}, {10, 0}, 0, true},
        {"line: 0.01 off", {4, 0.01}, {0, 0}, {10, 0}, 0, false},
        {"line: no length", {0, 0}, {0, 0}, {0, 0}, 0, false},
        {"arc: on it", {0, 1}, {1, 0}, {-1, 0}, 1, true},
        {"arc: on its circle outside the arc", {0, -1}, {1, 0}, {-1, 0}, 1, false},
        {"arc: its start", {1, 0}, {1, 0}, {-1, 0}, 1, true},
        {"arc: its end", {-1, 0}, {1, 0}, {-1, 0}, 1, true},
        {"arc: a rounding error before its start", {1, -1e-12}, {1, 0}, {-1, 0}, 1, true},
        {"arc: a rounding error past its end", {-1, -1e-12}, {1, 0}, {-1, 0}, 1, true},
        {"arc: 0.0005 off its circle", {0, 1.0005}, {1, 0}, {-1, 0}, 1, true},
        {"arc: 0.002 off its circle", {0, 1.002}, {1, 0}, {-1, 0}, 1, false},
        {"clockwise arc: on it", {0, -1}, {1, 0}, {-1, 0}, -1, true},
        {"clockwise arc: outside it", {0, 1}, {1, 0}, {-1, 0}, -1, false},
        {"arc across angle 0: on it", {1, 0}, {0, -1}, {0, 1}, 1, true},
        {"arc across angle 0: outside it", {-1, 0}, {0, -1}, {0, 1}, 1, false},
        {"arc with no chord", {0, 0}, {0, 0}, {0, 0}, 1, false},
    };
    for (const Case& c : cases) EXPECT_EQ(PointOnSegment(c.p, c.s, c.e, c.bulge), c.on) << c.name;
}

// ---- picked curves ------------------------------------------------------------------------

TEST(PolylineServicesPickedCurve, VertexPointsAndTheirParametersByKind) {
    struct Case {
        const char* name;
        ObjectId (*make)(Session&);
        const char* pick;
        std::vector<Vec3> points;
        std::vector<double> params;
    };
    const std::vector<Case> cases = {
        {"circle",
         [](Session&) {
             return appendCircle({0, 0, 0}, 2);
         },
         "2,0",
         {},
         {}},
        {"line",
         [](Session&) {
             return appendLine({1, 1, 0}, {7, 1, 0});
         },
         "3,1",
         {{1, 1, 0}, {7, 1, 0}},
         {0, 6}},
        {"arc",
         [](Session&) {
             return appendArc({0, 0, 0}, 1, 0, 90);
         },
         "1,0",
         {{1, 0, 0}, {0, 1, 0}},
         {0, std::numbers::pi / 2}},
        {"open polyline",
         [](Session&) {
             return appendLw({{0, 0}, {4, 0, 0.5}, {4, 4}, {8, 4}});
         },
         "2,0",
         {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {8, 4, 0}},
         {0, 1, 2, 3}},
        {"closed polyline ends where it starts",
         [](Session&) {
             return appendLw({{0, 0}, {4, 0}, {4, 4}}, true);
         },
         "2,0",
         {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 0, 0}},
         {0, 1, 2, 0}},
        {"2D polyline",
         [](Session& s) {
             return append2d(s, {{0, 0}, {3, 0}, {3, 3}});
         },
         "1,0",
         {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}},
         {0, 1, 2}},
        {"ray: its start only, never walked",
         [](Session&) {
             auto ray = std::make_unique<Ray>();
             ray->start = {2, 0, 0};
             return appendOnRoads(std::move(ray));
         },
         "5,0",
         {{2, 0, 0}},
         {0}},
        {"xline: no ends, never walked",
         [](Session&) { return appendOnRoads(std::make_unique<XLine>()); },
         "5,0",
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s(std::string(c.pick) + "\n");
        const ObjectId id = c.make(s);
        PickedCurve curve;
        ASSERT_TRUE(curve.pick("\nSelect top edge"));
        EXPECT_EQ(curve.curve(), id);
        const std::vector<Point3> points = curve.vertexPoints();
        ASSERT_EQ(points.size(), c.points.size());
        for (std::size_t i = 0; i < points.size(); ++i)
            expectNear(points[i], c.points[i], "point " + std::to_string(i));
        const UI_DoubleArray params = curve.ownVertexParameters();
        ASSERT_EQ(params.count(), c.params.size());
        for (std::size_t i = 0; i < c.params.size(); ++i)
            EXPECT_NEAR(*params.at(i), c.params[i], kEps) << "parameter " << i;
    }
}

TEST(PolylineServicesPickedCurve, DistancesAndParametersOfPoints) {
    Session s("5,0\n");
    appendLine({0, 0, 0}, {10, 0, 0});
    PickedCurve curve;
    ASSERT_TRUE(curve.pick("\nSelect bottom edge"));
    EXPECT_NEAR(curve.distance({15, 3, 0}, false), std::sqrt(34.0), kEps);
    EXPECT_NEAR(curve.distance({15, 3, 0}, true), 3, kEps);
    // A point whose nearest curve point cannot be found is left out.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const UI_DoubleArray params = curve.parameters({{2, 1, 0}, {nan, 0, 0}, {7, -3, 0}});
    EXPECT_EQ(params.values(), (std::vector<double>{2, 7}));
}

TEST(PolylineServicesPickedCurve, PickOutcomes) {
    struct Case {
        const char* name;
        const char* answers;
        bool picked;
        bool curve;
        bool errorPrinted;
    };
    const std::vector<Case> cases = {
        {"a line", "5,0\n", true, true, false},
        {"a text: picked, but no curve", "20,20\n", true, false, false},
        {"nothing there", "50,-50\n", false, false, true},
        {"Enter", "\n", false, false, true},
        {"cancelled", "*cancel*\n", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s(c.answers);
        appendLine({0, 0, 0}, {10, 0, 0});
        auto text = std::make_unique<MText>();
        text->location = {20, 20, 0};
        text->contents = "KM 1+200";
        AppendToBlock(std::move(text));
        PickedCurve curve;
        EXPECT_EQ(curve.pick("\nSelect top edge"), c.picked);
        EXPECT_EQ(curve.hasCurve(), c.curve);
        EXPECT_EQ(s.out.str().find("Error selecting the entity!") != std::string::npos,
                  c.errorPrinted);
        if (!c.curve) {
            EXPECT_EQ(curve.distance({1, 1, 0}, true), -1);
            EXPECT_TRUE(curve.vertexPoints().empty());
            EXPECT_TRUE(curve.parameters({{1, 1, 0}}).empty());
        }
    }
}

// ---- lists of reals -----------------------------------------------------------------------

TEST(PolylineServicesDoubleArray, SortDuplicatesMinimumMaximum) {
    UI_DoubleArray a{3, 1, 2, 1};
    a.sort();
    a.removeDuplicates();
    EXPECT_EQ(a.values(), (std::vector<double>{1, 2, 3}));

    UI_DoubleArray b{3, 1, 3, 2, 1, 0.0, -0.0};
    b.removeDuplicates();
    EXPECT_EQ(b.values(), (std::vector<double>{3, 1, 2, 0}));
    EXPECT_FALSE(std::signbit(*b.at(3))) << "the first of equal values stays";

    // Sorting without duplicates in one go keeps what removing them and sorting kept.
    const std::vector<UI_DoubleArray> lists = {
        {}, {5}, {3, 1, 3, 2, 1, 0.0, -0.0}, {-0.0, 2, 0.0, -0.0, 2, -7}, {4, 4, 4}};
    for (const UI_DoubleArray& list : lists) {
        UI_DoubleArray once = list, twice = list;
        once.sortWithoutDuplicates();
        twice.removeDuplicates();
        twice.sort();
        ASSERT_EQ(once.values(), twice.values());
        for (std::size_t i = 0; i < once.count(); ++i)
            EXPECT_EQ(std::signbit(*once.at(i)), std::signbit(*twice.at(i))) << i;
    }

    UI_DoubleArray c{3, -1, 2};
    EXPECT_EQ(c.minimum(), -1);
    EXPECT_EQ(c.maximum(), 3);
    EXPECT_EQ(c.at(2), 2);
    EXPECT_FALSE(c.at(3));
    EXPECT_FALSE(c.add(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(c.add(std::numeric_limits<double>::infinity()));
    EXPECT_EQ(c.count(), 3u);

    const UI_DoubleArray empty;
    EXPECT_FALSE(empty.minimum());
    EXPECT_FALSE(empty.maximum());
}

TEST(PolylineServicesDoubleArray, OverlapKeepsTheCommonRange) {
    struct Case {
        const char* name;
        UI_DoubleArray mine, other;
        std::vector<double> out;  // `out` held 99 before
    };
    const std::vector<Case> cases = {
        {"both long: this list's, then the other's in [4, 10]",
         {0, 5, 10},
         {4, 12},
         {99, 5, 10, 4}},
        {"ends of the range included", {10, 0, 4}, {4, 10, 11}, {99, 10, 4, 4, 10}},
        {"no common range", {0, 1}, {5, 6}, {99}},
        {"this list short: a copy of the other", {7}, {1, 2}, {1, 2}},
        {"this list empty: a copy of the other", {}, {}, {}},
        {"the other short: all of this list", {3, 1, 2}, {7}, {99, 3, 1, 2}},
    };
    for (const Case& c : cases) {
        UI_DoubleArray out{99};
        c.mine.overlap(c.other, out);
        EXPECT_EQ(out.values(), c.out) << c.name;
    }
}

}  // namespace
}  // namespace wendu
