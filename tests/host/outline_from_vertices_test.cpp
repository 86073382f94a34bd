// A lightweight polyline's distance (a pick's) and box (the spatial index's), measured from its
// vertices, are exactly those of its outline: the same points, whatever the shape (and on
// several cores for long polylines, where the chunks meet too).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "host/database/database.h"
#include "host/geometry/entity_outline.h"

namespace wendu::host {
namespace {

struct Shape {
    const char* name;
    std::vector<LwVertex> vertices;  // x, y, start width, end width, bulge
    bool closed = false;
    double elevation = 0;
    Vec3 normal = kNormalZ;
};

std::unique_ptr<LwPolyline> polylineOf(const Shape& shape) {
    auto p = std::make_unique<LwPolyline>();
    p->vertices = shape.vertices;
    p->closed = shape.closed;
    p->elevation = shape.elevation;
    p->normal = shape.normal;
    return p;
}

// Probes around the shape's vertices and far from them, on it and off it.
std::vector<Vec3> probesFor(const std::vector<LwVertex>& vertices) {
    std::vector<Vec3> probes{{0, 0, 0}, {1e4, -3e3, 0}, {-0.37, 2.9, 5}};
    for (std::size_t i = 0; i < vertices.size(); i += std::max<std::size_t>(1, vertices.size() / 8))
        probes.push_back({vertices[i].x + 0.13, vertices[i].y - 0.41, 0});
    return probes;
}

void expectSameDistances(const Database& db, const Shape& shape, std::vector<Vec3> probes = {}) {
    auto polyline = polylineOf(shape);
    const auto outline = entityOutline(db, *polyline);
    for (const Vec3& p : probesFor(shape.vertices)) probes.push_back(p);
    bool nonFinite = false, expectedNonFinite = false;
    const Box box = entityFiniteBox(db, *polyline, nullptr, nonFinite);
    const Box expectedBox = finiteOutlineBox(outline, expectedNonFinite);
    EXPECT_EQ(nonFinite, expectedNonFinite) << shape.name;
    EXPECT_EQ(box.empty, expectedBox.empty) << shape.name;
    if (!expectedBox.empty) {
        EXPECT_EQ(box.min, expectedBox.min) << shape.name;
        EXPECT_EQ(box.max, expectedBox.max) << shape.name;
    }
    for (const Vec3& p : probes) {
        const double expected = distanceToOutline(outline, p);
        const double found = distanceToEntityOutline(db, *polyline, p);
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(found)) << shape.name;
        } else {
            EXPECT_EQ(found, expected) << shape.name << " at " << p.x << "," << p.y;
        }
    }
}

TEST(OutlineFromVertices, PolylineDistanceAndBoxAreThoseOfItsOutline) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Shape shapes[] = {
        {"straight", {{0, 0, 0, 0, 0}, {10, 0, 0, 0, 0}, {10, 5, 0, 0, 0}}},
        {"bulged both ways",
         {{0, 0, 0, 0, 0.4}, {4, 1, 0, 0, -0.7}, {8, 0, 0, 0, 0}, {9, 3, 0, 0, 0}}},
        {"closed with an arc back to the start",
         {{0, 0, 0, 0, 0}, {5, 0, 0, 0, 0}, {5, 5, 0, 0, 1}},
         true},
        {"widths", {{0, 0, 0.5, 1.5, 0}, {3, 3, 2, 0, 0.2}, {6, 0, 0, 0, 0}}},
        {"coincident vertices",
         {{1, 1, 0, 0, 0.5}, {1, 1, 0, 0, 0.5}, {4, 1, 0, 0, 0}, {4, 1, 0, 0, 0}}},
        {"one vertex", {{2.5, -1, 0, 0, 0}}},
        {"one vertex, closed", {{2.5, -1, 0, 0, 0.3}}, true},
        {"huge bulge", {{0, 0, 0, 0, 1e300}, {2, 0, 0, 0, -1e12}, {4, 0, 0, 0, 0}}},
        {"tiny bulge", {{0, 0, 0, 0, 1e-13}, {2, 0, 0, 0, 0}}},
        {"bulge not finite",
         {{0, 0, 0, 0, nan},
          {2, 2, 0, 0, std::numeric_limits<double>::infinity()},
          {4, 0, 0, 0, 0}}},
        {"a vertex not finite", {{0, 0, 0, 0, 0.2}, {nan, 1, 0, 0, 0}, {4, 0, 0, 0, 0}}},
        {"raised and upside down",
         {{0, 0, 0, 0, 0.3}, {3, 2, 0, 0, 0}, {6, 0, 0, 0, 0}},
         false,
         7.5,
         {0, 0, -1}},
        {"tilted", {{0, 0, 0, 0, -0.3}, {3, 2, 0, 0, 0}, {6, 1, 0, 0, 0}}, true, 2, {0.6, 0, 0.8}},
        {"empty", {}},
    };
    Database db = Database::makeNew();
    for (const Shape& shape : shapes) expectSameDistances(db, shape);
    // Nothing to measure: as far as the outline says.
    EXPECT_EQ(distanceToEntityOutline(db, *polylineOf({"empty", {}}), {1, 1, 0}),
              std::numeric_limits<double>::infinity());
}

// Long enough to be measured in chunks on several cores: straights and arcs in turn, repeated
// vertices, open and closed.
TEST(OutlineFromVertices, LongPolylineDistanceAndBoxAreThoseOfItsOutline) {
    Shape shape{"long wave", {}};
    for (int i = 0; i < 200000; ++i) {
        shape.vertices.push_back({0.5 * i, (i % 4 < 2) ? 0.0 : 0.7, 0, 0, i % 3 == 1 ? 0.35 : 0.0});
        if (i % 17 == 0) shape.vertices.push_back(shape.vertices.back());
    }
    // Probes just beside the end of the segment before each place the segments could be cut
    // into chunks (into 2 to 8 of them: a chunk takes 32768 at least), where only the pair across
    // the cut is nearest.
    const auto& v = shape.vertices;
    Database db = Database::makeNew();
    for (bool closed : {false, true}) {
        shape.closed = closed;
        const std::size_t segments = closed ? v.size() : v.size() - 1;
        std::vector<Vec3> probes;
        for (std::size_t chunks = 2; chunks <= 8; ++chunks)
            for (std::size_t k = 1; k < chunks; ++k) {
                const std::size_t b = segments * k / chunks;
                const LwVertex &a = v[b - 1], &e = v[b % v.size()];
                probes.push_back({0.1 * a.x + 0.9 * e.x, 0.1 * a.y + 0.9 * e.y + 0.01, 0});
            }
        expectSameDistances(db, shape, probes);
    }
    // A point not finite far along: said of the whole polyline, whichever chunk meets it.
    shape.vertices[shape.vertices.size() * 3 / 4].y = std::numeric_limits<double>::infinity();
    expectSameDistances(db, shape);
}

}  // namespace
}  // namespace wendu::host
