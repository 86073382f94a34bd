#include "swept/kinematics.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace wendu::swept {

namespace {

constexpr double kPi = 3.14159265358979323846;

using State = std::vector<double>;  // the integrated headings

// One stretch of guide travel over which the guide's direction is chi0 + k (s - a).
struct Stretch {
    double a = 0, b = 0;
    double chi0 = 0, k = 0;
    double chiAt(double s) const { return chi0 + k * (s - a); }
};

std::vector<Stretch> stretchesOf(const GuidePath& path) {
    std::vector<Stretch> out;
    double at = 0;
    for (const PathPiece& q : path.pieces()) {
        out.push_back({at, at + q.length, q.heading0, q.curvature});
        at += q.length;
    }
    return out;
}

// One fourth-order Runge-Kutta step of y' = f(s, y).
using Rhs = std::function<void(double, const State&, State&)>;
State rk4Step(const Rhs& f, double s, const State& y, double h) {
    std::size_t n = y.size();
    State k1(n), k2(n), k3(n), k4(n), t(n);
    f(s, y, k1);
    for (std::size_t i = 0; i < n; ++i) t[i] = y[i] + 0.5 * h * k1[i];
    f(s + 0.5 * h, t, k2);
    for (std::size_t i = 0; i < n; ++i) t[i] = y[i] + 0.5 * h * k2[i];
    f(s + 0.5 * h, t, k3);
    for (std::size_t i = 0; i < n; ++i) t[i] = y[i] + h * k3[i];
    f(s + h, t, k4);
    State out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = y[i] + h / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
    return out;
}

// Integrates from s0 to s1, halving steps until one step and two half steps agree within
// `tol`; `h` carries the step size from call to call.
void integrate(const Rhs& f, double s0, double s1, State& y, double& h, double tol) {
    if (y.empty()) return;
    double s = s0;
    int guard = 0;
    while (s < s1 && guard++ < 10000000) {
        double step = std::min(h, s1 - s);
        State whole = rk4Step(f, s, y, step);
        State half = rk4Step(f, s, y, step / 2);
        half = rk4Step(f, s + step / 2, half, step / 2);
        double err = 0;
        for (std::size_t i = 0; i < y.size(); ++i)
            err = std::max(err, std::fabs(whole[i] - half[i]));
        if (err > tol && step > 1e-7) {
            h = step / 2;
            continue;
        }
        for (std::size_t i = 0; i < y.size(); ++i) y[i] = half[i] + (half[i] - whole[i]) / 15;
        s += step;
        if (err < tol / 32) h = std::min(step * 2, 1.0);
    }
}

double wrapPi(double a) {
    return std::remainder(a, 2 * kPi);
}

// The steering angle of wheels whose axle centre moves by dF while the unit points at heading.
double steerOf(Vec2 dF, double heading) {
    double lon = dot(dF, along(heading)), lat = dot(dF, leftOf(heading));
    if (std::fabs(lon) < 1e-15) return lat >= 0 ? kPi / 2 : -kPi / 2;
    return std::atan(lat / lon);
}

}  // namespace

double rigidUnitAngle(double phi0, double k, double L, double s) {
    // With u = tan(phi / 2): u' = (k / 2) u^2 - u / L + k / 2, a Riccati equation with constant
    // coefficients.
    double u0 = std::tan(phi0 / 2);
    if (std::fabs(k) < 1e-15) return 2 * std::atan(u0 * std::exp(-s / L));
    double a = k / 2, d = 1 / (L * L) - k * k;
    if (d > 0) {
        double sd = std::sqrt(d);
        double r1 = (1 / L + sd) / k;  // unstable: the unit turned the other way round
        double r2 = k / (1 / L + sd);  // = (1/L - sd) / k, the steady state, without cancellation
        if (u0 == r1) return phi0;
        double g = (u0 - r2) / (u0 - r1) * std::exp(-sd * s);
        return 2 * std::atan((r2 - r1 * g) / (1 - g));
    }
    if (d == 0) {
        double r = 1 / (k * L);
        if (u0 == r) return phi0;
        double inv = 1 / (u0 - r) - a * s;
        return 2 * std::atan(r + 1 / inv);
    }
    // The path turns tighter than the wheelbase: the unit swings round and round.
    double p = 1 / (k * L), q = std::sqrt(1 - p * p);
    double psi = std::atan((u0 - p) / q) + a * q * s;
    return 2 * std::atan(p + q * std::tan(psi)) + 2 * kPi * std::floor((psi + kPi / 2) / kPi);
}

Drive drive(const Vehicle& v, const GuidePath& path, const DriveOptions& o) {
    Drive out;
    out.pathLength = path.length();
    const std::size_t n = v.units.size();
    if (n == 0 || path.empty() || !(o.sampleStep > 0)) return out;
    std::vector<Stretch> stretches = stretchesOf(path);
    const double runOut = std::max(1.0, o.runOutFactor * v.overallLength());
    const double lock = v.units[0].maxSteerDeg * kPi / 180;
    // Hitch offsets as the kinematics use them: when reversing, the towing unit's axle must
    // trail its hitch to be stable, so its distance from the hitch is taken (at least 1 cm).
    auto hitch = [&](std::size_t k) { return v.units[k].hitchOffset; };
    auto reverseHitch = [&](std::size_t k) {
        return std::max(std::fabs(v.units[k].hitchOffset), 0.01);
    };

    // The state: forwards phi of the first unit is closed form and y holds the headings of
    // units 2..n; backwards the last unit is guided and y holds the headings of units n-1..1.
    State y(n - 1, stretches.front().chi0 + (o.reverse ? kPi : 0));
    double phiStart = 0;  // forwards: chi - theta1 at the current stretch's start
    Stretch current = stretches.front();

    // Headings, turn rates and axle speeds of all units at guide travel s.
    auto evaluate = [&](double s, const State& st, std::vector<double>& theta,
                        std::vector<double>& rate, std::vector<double>& speed, Vec2* dFront) {
        theta.assign(n, 0);
        rate.assign(n, 0);
        speed.assign(n, 0);
        double chi = current.chiAt(s);
        if (!o.reverse) {
            double L = v.units[0].wheelbase;
            double phi = rigidUnitAngle(phiStart, current.k, L, s - current.a);
            theta[0] = chi - phi;
            rate[0] = std::sin(phi) / L;
            speed[0] = std::cos(phi);
            for (std::size_t k = 1; k < n; ++k) {
                theta[k] = st[k - 1];
                Vec2 dH = speed[k - 1] * along(theta[k - 1]) -
                          hitch(k) * rate[k - 1] * leftOf(theta[k - 1]);
                rate[k] = dot(dH, leftOf(theta[k])) / v.units[k].wheelbase;
                speed[k] = dot(dH, along(theta[k]));
            }
            if (dFront) *dFront = along(chi);
        } else {
            theta[n - 1] = chi + kPi;
            rate[n - 1] = current.k;
            speed[n - 1] = -1;
            for (std::size_t k = n - 1; k >= 1; --k) {
                const Unit& u = v.units[k];
                Vec2 dH = speed[k] * along(theta[k]) + u.wheelbase * rate[k] * leftOf(theta[k]);
                theta[k - 1] = st[n - 1 - k];
                rate[k - 1] = -dot(leftOf(theta[k - 1]), dH) / reverseHitch(k);
                speed[k - 1] = dot(along(theta[k - 1]), dH);
            }
            if (dFront)
                *dFront =
                    speed[0] * along(theta[0]) + v.units[0].wheelbase * rate[0] * leftOf(theta[0]);
        }
    };
    Rhs rhs = [&](double s, const State& st, State& dy) {
        std::vector<double> theta, rate, speed;
        evaluate(s, st, theta, rate, speed, nullptr);
        dy.assign(st.size(), 0);
        if (!o.reverse)
            for (std::size_t k = 1; k < n; ++k) dy[k - 1] = rate[k];
        else
            for (std::size_t k = 0; k + 1 < n; ++k) dy[n - 2 - k] = rate[k];
    };
    auto pose = [&](double s, const State& st) {
        std::vector<double> theta, rate, speed;
        Vec2 dF;
        evaluate(s, st, theta, rate, speed, &dF);
        Pose p;
        p.s = s;
        p.units.resize(n);
        if (!o.reverse) {
            Vec2 f = path.pointAt(s);
            for (std::size_t k = 0; k < n; ++k) {
                Vec2 front = k == 0 ? f : p.units[k - 1].axle - hitch(k) * along(theta[k - 1]);
                p.units[k] = {theta[k], front - v.units[k].wheelbase * along(theta[k]), front,
                              speed[k], rate[k]};
            }
            p.steer = wrapPi(current.chiAt(s) - theta[0]);
        } else {
            Vec2 axle = path.pointAt(s);
            for (std::size_t k = n; k-- > 0;) {
                if (k + 1 < n) axle = p.units[k + 1].front + hitch(k + 1) * along(theta[k]);
                Vec2 front = axle + v.units[k].wheelbase * along(theta[k]);
                p.units[k] = {theta[k], axle, front, speed[k], rate[k]};
            }
            p.steer = steerOf(dF, theta[0]);
        }
        p.lockExceeded = lock > 0 && std::fabs(p.steer) > lock + 1e-12;
        return p;
    };

    double h = 0.05;
    auto run = [&](double a, double b) {
        // Samples at multiples of the step, and at b.
        double s = a;
        while (true) {
            double next = std::min(b, (std::floor(s / o.sampleStep + 1e-9) + 1) * o.sampleStep);
            integrate(rhs, s, next, y, h, o.tolerance);
            s = next;
            Pose p = pose(s, y);
            bool stop = o.stopAtLock && p.lockExceeded;
            out.poses.push_back(std::move(p));
            if (stop) {
                out.stoppedAtLock = true;
                return false;
            }
            if (s >= b) return true;
        }
    };

    out.poses.push_back(pose(0, y));
    if (o.stopAtLock && out.poses.back().lockExceeded) {
        out.stoppedAtLock = true;
        return out;
    }
    for (std::size_t i = 0; i < stretches.size(); ++i) {
        // Across a corner the guide's direction jumps; the units' headings do not.
        if (!o.reverse && i > 0) {
            double theta1 =
                current.chiAt(current.b) -
                rigidUnitAngle(phiStart, current.k, v.units[0].wheelbase, current.b - current.a);
            phiStart = stretches[i].chi0 - theta1;
        }
        current = stretches[i];
        if (!run(current.a, current.b)) return out;
    }
    // The run-out: straight on until every unit is straight again.
    {
        double end = current.b;
        double theta1 = current.chiAt(end);
        if (!o.reverse)
            theta1 -= rigidUnitAngle(phiStart, current.k, v.units[0].wheelbase, end - current.a);
        double chiEnd = current.chiAt(end);
        phiStart = chiEnd - theta1;
        current = {end, end + runOut, chiEnd, 0};
        double s = end;
        while (s < current.b) {
            double b = std::min(current.b, s + 1.0);
            if (!run(s, b)) return out;
            s = b;
            const Pose& last = out.poses.back();
            bool straight = true;
            double want = chiEnd + (o.reverse ? kPi : 0);
            for (const UnitPose& u : last.units)
                if (std::fabs(wrapPi(u.heading - want)) > o.straightTolerance) straight = false;
            if (straight) break;
        }
    }
    return out;
}

}  // namespace wendu::swept
