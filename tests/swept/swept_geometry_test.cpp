// What a drive sweeps: the envelope, the wheel tracks as arcs, the report.
#include "swept/swept_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "swept/arc_fit.h"

namespace wendu::swept {
namespace {

constexpr double kPi = 3.14159265358979323846;

Vehicle bus() {
    Unit u;
    u.wheelbase = 5.9;
    u.frontOverhang = 2.7;
    u.rearOverhang = 3.4;
    u.width = 2.55;
    u.track = 2.1;
    u.maxSteerDeg = 50;
    return {"bus", {u}};
}

Vehicle semi() {
    Unit tractor;
    tractor.wheelbase = 3.8;
    tractor.frontOverhang = 1.4;
    tractor.rearOverhang = 0.8;
    tractor.width = 2.5;
    tractor.track = 2.05;
    tractor.maxSteerDeg = 45;
    Unit trailer;
    trailer.hitchOffset = -0.5;
    trailer.wheelbase = 7.7;
    trailer.frontOverhang = 1.6;
    trailer.rearOverhang = 4.0;
    trailer.width = 2.55;
    trailer.track = 2.05;
    return {"semi", {tractor, trailer}};
}

TEST(SweptEnvelope, OnAStraightItIsABandOfTheWidthFromTheRearAtStartToTheFrontAtEnd) {
    GuidePath path({*pieceWithBulge({0, 0}, {50, 0}, 0)});
    for (double margin : {0.0, 0.3}) {
        Vehicle v = bus();
        Drive d = drive(v, path, DriveOptions{});
        std::string problem;
        auto ring = sweptEnvelope(v, path, d, margin, 0.1, problem);
        ASSERT_FALSE(ring.empty()) << problem;
        double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
        for (Vec2 p : ring) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        const Unit& u = v.units[0];
        EXPECT_NEAR(maxY, u.width / 2 + margin, 1e-9);
        EXPECT_NEAR(minY, -u.width / 2 - margin, 1e-9);
        // From the rear of the vehicle standing at the start to its front at the end (the
        // run-out of a straight is nothing).
        EXPECT_NEAR(minX, -u.wheelbase - u.rearOverhang - margin, 1e-6);
        EXPECT_NEAR(maxX, d.poses.back().s + u.frontOverhang + margin, 1e-6);
        EXPECT_FALSE(ringCrossesItself(ring));
    }
}

TEST(SweptEnvelope, ThroughATurnItIsOneRingWithoutCrossingsHoldingEveryBodyCorner) {
    // A semi-trailer through a right angle of radius 15.
    GuidePath path({*pieceWithBulge({0, 0}, {30, 0}, 0),
                    *pieceWithBulge({30, 0}, {45, 15}, std::tan(kPi / 8)),
                    *pieceWithBulge({45, 15}, {45, 50}, 0)});
    Vehicle v = semi();
    DriveOptions o;
    Drive d = drive(v, path, o);
    std::string problem;
    auto ring = sweptEnvelope(v, path, d, 0, 0.1, problem);
    ASSERT_FALSE(ring.empty()) << problem;
    EXPECT_FALSE(ringCrossesItself(ring));
    // Every corner of every outline lies inside the ring or within a few millimetres of it.
    auto inside = [&](Vec2 p) {
        bool in = false;
        for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
            if ((ring[i].y > p.y) != (ring[j].y > p.y) &&
                p.x < (ring[j].x - ring[i].x) * (p.y - ring[i].y) / (ring[j].y - ring[i].y) +
                          ring[i].x)
                in = !in;
        return in;
    };
    auto nearRing = [&](Vec2 p) {
        double best = 1e9;
        for (std::size_t i = 0; i < ring.size(); ++i)
            best =
                std::min(best, distanceToBulgeSegment(ring[i], ring[(i + 1) % ring.size()], 0, p));
        return best;
    };
    int outside = 0;
    for (std::size_t i = 0; i < d.poses.size(); i += 7)
        for (std::size_t k = 0; k < v.units.size(); ++k)
            for (Vec2 c : bodyOutline(v, d.poses[i], k))
                if (!inside(c) && nearRing(c) > 0.005) {
                    ++outside;
                    if (outside < 6)
                        ADD_FAILURE() << "pose s " << d.poses[i].s << " unit " << k << " corner "
                                      << c.x << "," << c.y << " off " << nearRing(c);
                }
    EXPECT_EQ(outside, 0);
}

TEST(SweptArcs, TracksFitTheirSamplesWithinAMillimetreWithFewVertices) {
    GuidePath path({*pieceWithBulge({0, 0}, {30, 0}, 0),
                    *pieceWithBulge({30, 0}, {45, 15}, std::tan(kPi / 8))});
    Vehicle v = semi();
    Drive d = drive(v, path, DriveOptions{});
    for (const WheelTrack& t : wheelTracks(v, d)) {
        auto fitted = fitArcs(t.points, 0.001, false);
        EXPECT_LT(fitted.size(), t.points.size() / 4);
        // Every sample within the tolerance of the fitted polyline.
        for (Vec2 p : t.points) {
            double best = 1e9;
            for (std::size_t i = 0; i + 1 < fitted.size(); ++i)
                best = std::min(best, distanceToBulgeSegment(fitted[i].point, fitted[i + 1].point,
                                                             fitted[i].bulge, p));
            ASSERT_LT(best, 0.001 + 1e-9);
        }
    }
    // A circle's samples become arcs of the circle's own radius.
    std::vector<Vec2> circle;
    for (int i = 0; i < 360; ++i)
        circle.push_back({10 * std::cos(i * kPi / 180), 10 * std::sin(i * kPi / 180)});
    auto arcs = fitArcs(circle, 0.0005, true);
    EXPECT_LE(arcs.size(), 8u);
    for (const BulgeVertex& b : arcs) EXPECT_GT(b.bulge, 0);
}

TEST(SweptReport, SteadyTurnGivesTheAxleRadiusAndTheOfftracking) {
    const double R = 20;
    PathPiece q;
    q.start = {R, 0};
    q.heading0 = kPi / 2;
    q.curvature = 1 / R;
    q.length = 2 * kPi * R * 2;
    GuidePath path({q});
    Vehicle v = bus();
    Drive d = drive(v, path, DriveOptions{});
    SweptReport r = reportOf(v, path, d, false);
    double rear = std::sqrt(R * R - 5.9 * 5.9);
    ASSERT_TRUE(r.minAxleRadius[0]);
    EXPECT_NEAR(*r.minAxleRadius[0], rear, 1e-6);
    EXPECT_NEAR(r.maxOfftracking, R - rear, 1e-6);
    EXPECT_TRUE(r.lockExceeded.empty());
}

TEST(SweptReport, TheVehicleStandingBehindTheStartIsNotOffTracked) {
    // Off-tracking is measured from the path extended straight at both ends: the axles behind
    // the start stand on that extension, not off the path by their distance from its start.
    struct Case {
        const char* name;
        double radius;  // 0: a straight
        bool reverse;
        bool trailer;
    };
    const Case cases[] = {
        {"bus on a straight", 0, false, false},
        {"semi on a straight", 0, false, true},
        {"semi reversing on a straight", 0, true, true},
        {"bus on a wide curve", 60, false, false},
    };
    for (const Case& c : cases) {
        PathPiece q;
        q.length = 80;
        q.curvature = c.radius > 0 ? 1 / c.radius : 0;
        GuidePath path({q});
        Vehicle v = c.trailer ? semi() : bus();
        DriveOptions o;
        o.reverse = c.reverse;
        Drive d = drive(v, path, o);
        SweptReport r = reportOf(v, path, d, c.reverse);
        // On the wide curve the rear axle settles towards sqrt(R^2 - L^2), 0.29 m inside.
        const double expected = c.radius > 0 ? c.radius - std::sqrt(60 * 60 - 5.9 * 5.9) : 0;
        EXPECT_LE(r.maxOfftracking, expected + 1e-6) << c.name;
        EXPECT_GE(r.maxOfftracking, 0.8 * expected) << c.name;
    }
}

}  // namespace
}  // namespace wendu::swept
