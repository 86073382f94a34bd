// The vehicle kinematics against closed forms: steady turning, the tractrix, reversing, the lock.
#include "swept/kinematics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace wendu::swept {
namespace {

constexpr double kPi = 3.14159265358979323846;

Unit unit(double wheelbase, double hitch = 0, double lockDeg = 0) {
    Unit u;
    u.wheelbase = wheelbase;
    u.width = 2.5;
    u.track = 2.1;
    u.hitchOffset = hitch;
    u.maxSteerDeg = lockDeg;
    return u;
}

// A circle of radius r about the origin, counter-clockwise from (r, 0), `turns` times round.
GuidePath circle(double r, double turns) {
    PathPiece q;
    q.start = {r, 0};
    q.heading0 = kPi / 2;
    q.curvature = 1 / r;
    q.length = 2 * kPi * r * turns;
    return GuidePath({q});
}

const Pose& poseNear(const Drive& d, double s) {
    const Pose* best = &d.poses.front();
    for (const Pose& p : d.poses)
        if (std::fabs(p.s - s) < std::fabs(best->s - s)) best = &p;
    return *best;
}

double radius(Vec2 p) {
    return std::hypot(p.x, p.y);
}

TEST(SweptKinematics, SteadyTurningOnALongCircleReachesTheClosedFormRadii) {
    struct Case {
        double R;
        std::vector<Unit> units;
    };
    const Case cases[] = {
        {20, {unit(6)}},
        {12.5, {unit(5.9)}},
        {25, {unit(3.8), unit(7.7, -0.5)}},  // tractor and semi-trailer, coupling ahead
        {30, {unit(5.5), unit(6.0, 1.6), unit(5.0, 1.0)}},  // a chain of three
    };
    for (const Case& c : cases) {
        Vehicle v{"test", c.units};
        DriveOptions o;
        Drive d = drive(v, circle(c.R, 4), o);
        const Pose& p = poseNear(d, 2 * kPi * c.R * 3.5);
        // The first unit: its front axle on R, its rear axle on sqrt(R^2 - L^2).
        double r = std::sqrt(c.R * c.R - c.units[0].wheelbase * c.units[0].wheelbase);
        EXPECT_NEAR(radius(p.units[0].front), c.R, 1e-9);
        EXPECT_NEAR(radius(p.units[0].axle), r, 1e-6) << "R " << c.R;
        for (std::size_t k = 1; k < c.units.size(); ++k) {
            double h = c.units[k].hitchOffset, L = c.units[k].wheelbase;
            r = std::sqrt(r * r + h * h - L * L);
            EXPECT_NEAR(radius(p.units[k].axle), r, 1e-5) << "R " << c.R << " unit " << k + 1;
        }
        // Steady steering: sin(delta) = L / R.
        EXPECT_NEAR(std::sin(p.steer), c.units[0].wheelbase / c.R, 1e-9);
    }
}

TEST(SweptKinematics, PullingOutOfASquareCornerTracesTheTractrix) {
    // The front axle at the corner with the unit pointing up; the path goes on along +x. The
    // rear axle, L below the corner, follows x = s - L tanh(s/L), y = -L sech(s/L).
    const double L = 4;
    std::vector<PathPiece> pieces{*pieceWithBulge({0, -20}, {0, 0}, 0),
                                  *pieceWithBulge({0, 0}, {60, 0}, 0)};
    Vehicle v{"rigid", {unit(L)}};
    DriveOptions o;
    o.sampleStep = 0.5;
    Drive d = drive(v, GuidePath(pieces), o);
    int checked = 0;
    for (const Pose& p : d.poses) {
        double s = p.s - 20;
        if (s <= 0 || s > 40) continue;
        EXPECT_NEAR(p.units[0].axle.x, s - L * std::tanh(s / L), 1e-9) << s;
        EXPECT_NEAR(p.units[0].axle.y, -L / std::cosh(s / L), 1e-9) << s;
        ++checked;
    }
    EXPECT_GT(checked, 50);
}

TEST(SweptKinematics, TrailersOfAStraightRunOutComeBackInLine) {
    // A quarter turn then the path ends: the run-out goes on until every unit is straight.
    std::vector<PathPiece> pieces{*pieceWithBulge({0, 0}, {20, 0}, 0),
                                  *pieceWithBulge({20, 0}, {35, 15}, std::tan(kPi / 8))};
    Vehicle v{"semi", {unit(3.8), unit(7.7, -0.5)}};
    for (bool reverse : {false, true}) {
        DriveOptions o;
        o.reverse = reverse;
        Drive d = drive(v, GuidePath(pieces), o);
        ASSERT_FALSE(d.poses.empty());
        const Pose& last = d.poses.back();
        EXPECT_GT(last.s, d.pathLength) << "reverse " << reverse;
        double want = kPi / 2 + (reverse ? kPi : 0);
        for (const UnitPose& u : last.units)
            EXPECT_NEAR(std::remainder(u.heading - want, 2 * kPi), 0, 1e-4)
                << "reverse " << reverse;
        // The guided axle stays on the path (on its straight extension in the run-out).
        const UnitPose& guided = reverse ? last.units.back() : last.units.front();
        Vec2 g = reverse ? guided.axle : guided.front;
        EXPECT_NEAR(g.x, 35, 1e-9);
    }
}

TEST(SweptKinematics, ReversingARigidUnitPutsItsRearAxleOnThePath) {
    const double R = 15, L = 5;
    Vehicle v{"rigid", {unit(L)}};
    DriveOptions o;
    o.reverse = true;
    Drive d = drive(v, circle(R, 0.5), o);
    for (const Pose& p : d.poses) {
        if (p.s > d.pathLength) break;
        EXPECT_NEAR(radius(p.units[0].axle), R, 1e-9);
        // The front swings out: its distance from the centre is sqrt(R^2 + L^2).
        EXPECT_NEAR(radius(p.units[0].front), std::hypot(R, L), 1e-9);
        if (p.s > 1) {
            EXPECT_NEAR(std::fabs(p.steer), std::atan(L / R), 1e-9);
        }
    }
}

TEST(SweptKinematics, TheLockIsCheckedAtEveryStep) {
    // Steady steering on radius R needs asin(L / R): with L = 3 and a 30 degree lock the
    // tightest radius is 6.
    struct Case {
        double R;
        bool exceeded;
    };
    for (Case c : {Case{5.5, true}, Case{6.5, false}, Case{30, false}}) {
        Vehicle v{"car", {unit(3, 0, 30)}};
        Drive d = drive(v, circle(c.R, 1), DriveOptions{});
        bool any = false;
        for (const Pose& p : d.poses) any = any || p.lockExceeded;
        EXPECT_EQ(any, c.exceeded) << "R " << c.R;
        DriveOptions stop;
        stop.stopAtLock = true;
        Drive stopped = drive(v, circle(c.R, 1), stop);
        EXPECT_EQ(stopped.stoppedAtLock, c.exceeded);
        if (c.exceeded) {
            EXPECT_TRUE(stopped.poses.back().lockExceeded);
        }
    }
}

TEST(SweptKinematics, RigidUnitAngleAgreesWithItsDifferentialEquation) {
    // phi' = k - sin(phi) / L, checked by central differences for every regime of the closed
    // form: straight, wide, exactly the wheelbase, and tighter than the wheelbase.
    const double L = 4;
    for (double k : {0.0, 0.05, -0.1, 0.25, -0.25, 0.4}) {
        for (double phi0 : {0.0, 0.3, -1.2}) {
            for (double s : {0.5, 3.0, 12.0}) {
                double e = 1e-5;
                double d = (rigidUnitAngle(phi0, k, L, s + e) - rigidUnitAngle(phi0, k, L, s - e)) /
                           (2 * e);
                double phi = rigidUnitAngle(phi0, k, L, s);
                EXPECT_NEAR(d, k - std::sin(phi) / L, 1e-6)
                    << "k " << k << " phi0 " << phi0 << " s " << s;
            }
            EXPECT_NEAR(rigidUnitAngle(phi0, k, L, 0), phi0, 1e-12);
        }
    }
}

}  // namespace
}  // namespace wendu::swept
