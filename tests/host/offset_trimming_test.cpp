// Dropping the offset segments that turn back: the neighbours-only update against joining
// every segment anew after each drop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/geometry/offset_joins.h"

namespace wendu::host::curves {
namespace {

// The plain way: join all segments, drop the first that turns back, and start again.
OffsetSegs trimmedByRejoiningAll(OffsetSegs segs, bool closed, double tol) {
    while (!segs.empty()) {
        for (OffsetSeg& g : segs) {
            g.s = g.s0, g.e = g.e0;
            g.join = OffsetSeg::Join::Meet;
        }
        const std::size_t m = segs.size();
        const std::size_t joints = closed ? (m > 1 ? m : 0) : m - 1;
        for (std::size_t j = 0; j < joints; ++j) joinSegments(segs[j], segs[(j + 1) % m], tol);
        auto bad = std::find_if(segs.begin(), segs.end(),
                                [&](const OffsetSeg& g) { return segReversed(g, tol); });
        if (bad == segs.end()) break;
        segs.erase(bad);
    }
    return segs;
}

struct Shape {
    const char* name;
    std::vector<PlVertex> vertices;
    bool closed;
    double distance;
    bool drops;  // whether some segments turn back
};

// A dense zigzag of teeth `tooth` wide and `height` high, `count` teeth.
std::vector<PlVertex> zigzag(int count, double tooth, double height) {
    std::vector<PlVertex> v;
    for (int i = 0; i <= 2 * count; ++i) v.push_back({i * tooth / 2, i % 2 ? height : 0, 0, 0, 0});
    return v;
}

// A circle drawn with `count` chords, or arcs of bulge `bulge`, counter-clockwise.
std::vector<PlVertex> polygon(int count, double radius, double bulge) {
    std::vector<PlVertex> v;
    for (int i = 0; i < count; ++i) {
        double a = 2 * M_PI * i / count;
        v.push_back({radius * std::cos(a), radius * std::sin(a), bulge, 0, 0});
    }
    return v;
}

// A circle of `count` chords whose vertices lie in turn `jag` inside and outside it, as a
// surveyed line is drawn: many short segments that an offset of some size turns back.
std::vector<PlVertex> jagged(int count, double radius, double jag) {
    std::vector<PlVertex> v;
    for (int i = 0; i < count; ++i) {
        double a = 2 * M_PI * i / count, r = radius + (i % 2 ? jag : -jag);
        v.push_back({r * std::cos(a), r * std::sin(a), 0, 0, 0});
    }
    return v;
}

// A wave of straights and arcs whose inner side is tighter than the offset in places.
std::vector<PlVertex> wave(int count) {
    std::vector<PlVertex> v;
    for (int i = 0; i < count; ++i)
        v.push_back(
            {i * 0.3, (i % 4 < 2) ? 0.0 : 0.2, (i % 2) ? ((i % 3) ? 0.4 : -0.7) : 0.0, 0, 0});
    return v;
}

TEST(OffsetTrimming, DropsTheSameSegmentsAndJoinsThemAsRejoiningAll) {
    const Shape shapes[] = {
        {"zigzag, offset beyond its teeth", zigzag(40, 0.2, 0.1), false, 0.5, false},
        {"zigzag, the other side", zigzag(40, 0.2, 0.1), false, -0.5, true},
        {"zigzag, within its teeth", zigzag(40, 1, 1), false, 0.05, false},
        {"dense polygon inward", polygon(200, 1, 0), true, 0.9, false},
        {"dense polygon outward", polygon(200, 1, 0), true, -0.3, false},
        {"polygon inward, all but two segments dropped", polygon(60, 1, 0), true, 0.999, true},
        {"jagged polygon inward", jagged(300, 1, 0.02), true, 0.5, true},
        {"jagged polygon outward", jagged(300, 1, 0.02), true, -0.5, false},
        {"arcs inward", polygon(30, 2, 0.05), true, 1.5, false},
        {"arcs, open",
         [] {
             auto v = polygon(30, 2, 0.05);
             v.pop_back();
             return v;
         }(),
         false, 1.7, false},
        {"wave both ways", wave(120), false, 0.24, false},
        {"wave, the other side", wave(120), false, -0.24, false},
        {"wave, far", wave(120), false, 2, true},
        {"two segments closed", {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}}, true, 0.3, false},
        {"triangle inward past its centre",
         {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0.5, 0.8, 0, 0, 0}},
         true,
         0.5,
         true},
    };
    const double tol = 1e-9;
    for (const Shape& shape : shapes) {
        auto segs = offsetSegments(shape.vertices, shape.closed, shape.distance, tol);
        ASSERT_TRUE(segs) << shape.name;
        const OffsetSegs expected = trimmedByRejoiningAll(*segs, shape.closed, tol);
        OffsetSegs trimmed = *segs;
        trimReversedSegments(trimmed, shape.closed, tol);
        ASSERT_EQ(trimmed.size(), expected.size()) << shape.name;
        // The table is worth its name only where segments are dropped.
        EXPECT_EQ(trimmed.size() < segs->size(), shape.drops) << shape.name;
        for (std::size_t i = 0; i < trimmed.size(); ++i) {
            const OffsetSeg &a = trimmed[i], &b = expected[i];
            EXPECT_EQ(a.source, b.source) << shape.name << " segment " << i;
            EXPECT_EQ(a.s.x, b.s.x) << shape.name << " segment " << i;
            EXPECT_EQ(a.s.y, b.s.y) << shape.name << " segment " << i;
            EXPECT_EQ(a.e.x, b.e.x) << shape.name << " segment " << i;
            EXPECT_EQ(a.e.y, b.e.y) << shape.name << " segment " << i;
            EXPECT_EQ(a.join, b.join) << shape.name << " segment " << i;
            if (a.join == OffsetSeg::Join::Round) {
                EXPECT_EQ(a.roundSweep, b.roundSweep) << shape.name << " segment " << i;
            }
        }
    }
}

// Long offsets' segments are made on several cores, each written straight to its place: the
// same segments in the same order as one vertex after the other, those that give none
// (coincident vertices, arcs whose radius vanishes) left out where the chunks meet too.
TEST(OffsetTrimming, LongOffsetsHaveTheSegmentsOfOneVertexAfterTheOther) {
    std::vector<PlVertex> v;
    for (int i = 0; i < 200000; ++i) {
        double bulge = i % 5 == 1 ? 0.3 : (i % 5 == 2 ? -0.25 : 0.0);
        if (i % 13 == 4)
            bulge = 1;  // a half circle of about 0.25: an offset of 0.6 inward vanishes
        v.push_back({0.5 * i, (i % 7 == 3) ? 0.4 : 0.0, bulge, 0, 0});
        if (i % 11 == 0) v.push_back(v.back());
    }
    const double tol = 1e-9;
    auto same = [](const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    for (bool closed : {false, true})
        for (double d : {0.24, 0.6, -0.6}) {
            SCOPED_TRACE(::testing::Message() << (closed ? "closed " : "open ") << d);
            std::vector<OffsetSeg> expected;
            const std::size_t segments = closed ? v.size() : v.size() - 1;
            for (std::size_t i = 0; i < segments; ++i) {
                OffsetSeg g;
                bool hasLength = false;
                if (offsetSegment(v, i, d, tol, g, hasLength)) expected.push_back(g);
            }
            const auto segs = offsetSegments(v, closed, d, tol);
            ASSERT_TRUE(segs);
            ASSERT_LT(expected.size(), segments);  // some give none
            ASSERT_EQ(segs->size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i) {
                const OffsetSeg &a = (*segs)[i], &b = expected[i];
                ASSERT_TRUE(a.source == b.source && a.arc == b.arc && same(a.s0, b.s0) &&
                            same(a.e0, b.e0) && same(a.dir, b.dir) && same(a.centre, b.centre) &&
                            a.radius == b.radius && a.sweep == b.sweep &&
                            a.startAngle == b.startAngle && same(a.vertexStart, b.vertexStart) &&
                            same(a.vertexEnd, b.vertexEnd))
                    << "segment " << i;
            }
        }
}

// The offset's vertices one segment after the other, a vertex at the place of the one before
// it taking that one's place.
std::vector<PlVertex> verticesOneByOne(const std::vector<PlVertex>& v, const OffsetSegs& segs,
                                       bool closed, double tol) {
    std::vector<PlVertex> out;
    auto push = [&](const Vec3& p, double bulge, double sw, double ew) {
        if (!out.empty() && std::hypot(out.back().x - p.x, out.back().y - p.y) <= tol)
            out.pop_back();
        out.push_back({p.x, p.y, bulge, sw, ew});
    };
    for (const OffsetSeg& g : segs) {
        const PlVertex& src = v[g.source];
        push(g.s, g.arc ? std::tan(segTrimmedSweep(g) / 4) : 0, src.startWidth, src.endWidth);
        if (g.join == OffsetSeg::Join::Round)
            push(g.e, std::tan(g.roundSweep / 4), src.endWidth, src.endWidth);
        else if (g.join == OffsetSeg::Join::Straight)
            push(g.e, 0, src.endWidth, src.endWidth);
    }
    if (!closed)
        push(segs.back().e, 0, v.back().startWidth, v.back().endWidth);
    else if (out.size() > 1 &&
             std::hypot(out.back().x - out.front().x, out.back().y - out.front().y) <= tol)
        out.pop_back();
    return out;
}

// Long offsets are made on several cores, in chunks of segments joined in order: the same
// vertices as one segment after the other, where the chunks meet too.
TEST(OffsetTrimming, LongOffsetsHaveTheVerticesOfOneSegmentAfterTheOther) {
    // Straights, arcs both ways, repeated vertices (offsets that meet in one point) and teeth
    // whose outer offsets join round.
    std::vector<PlVertex> v;
    for (int i = 0; i < 300000; ++i) {
        const double x = 0.5 * i, y = (i % 7 == 3) ? 0.4 : 0.0;
        const double bulge = i % 5 == 1 ? 0.3 : (i % 5 == 2 ? -0.25 : 0.0);
        v.push_back({x, y, bulge, 0.01 * (i % 3), 0.02 * (i % 2)});
        if (i % 11 == 0) v.push_back(v.back());
    }
    for (bool closed : {false, true})
        for (double d : {0.24, -0.24, 0.6}) {
            SCOPED_TRACE(d);
            Box box;
            for (const PlVertex& p : v) box.add({p.x, p.y, 0});
            const double tol = 1e-9 * std::max(1.0, distance(box.min, box.max) + std::fabs(d)) +
                               1e-14 * std::max(maxAbs(box.min), maxAbs(box.max));
            auto segs = offsetSegments(v, closed, d, tol);
            ASSERT_TRUE(segs);
            trimReversedSegments(*segs, closed, tol);
            const std::vector<PlVertex> expected = verticesOneByOne(v, *segs, closed, tol);
            const auto offset = offsetPolyline(v, closed, d);
            ASSERT_TRUE(offset);
            ASSERT_EQ(offset->size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i) {
                const PlVertex &a = (*offset)[i], &b = expected[i];
                ASSERT_TRUE(a.x == b.x && a.y == b.y && a.bulge == b.bulge &&
                            a.startWidth == b.startWidth && a.endWidth == b.endWidth)
                    << "vertex " << i;
            }
        }
}

}  // namespace
}  // namespace wendu::host::curves
