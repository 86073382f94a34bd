#include "swept/swept_run.h"

#include <algorithm>
#include <cmath>

namespace wendu::swept {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Between the path normals the envelope is traced along: the boundary between two of them is
// nearly straight (its sag is spacing^2 / 8R, a quarter of a millimetre on a radius of 5 m).
constexpr double kEnvelopeSpacing = 0.1;
// Fewer body outlines than this a run never draws, whatever the spacing asked for.
constexpr double kMaxOutlines = 10000;

bool finite(Vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool allFinite(const std::vector<BulgeVertex>& v) {
    for (const BulgeVertex& b : v)
        if (!finite(b.point) || !std::isfinite(b.bulge)) return false;
    return true;
}

}  // namespace

std::string settingsProblem(const SweptSettings& s) {
    if (!std::isfinite(s.clearance) || s.clearance < 0 || s.clearance > 10)
        return "the clearance must be from 0 to 10 m";
    if (!std::isfinite(s.stationSpacing) || s.stationSpacing < 0.5 || s.stationSpacing > 1000)
        return "the station spacing must be from 0.5 to 1000 m";
    return {};
}

std::vector<BulgeVertex> pathVertices(const GuidePath& path) {
    std::vector<BulgeVertex> out;
    for (const PathPiece& q : path.pieces()) {
        const double turn = q.curvature * q.length;
        // Arcs of more than a half turn are drawn in equal parts of at most a half turn.
        const int parts = std::max(1, static_cast<int>(std::ceil(std::fabs(turn) / kPi - 1e-12)));
        const double part = q.length / parts;
        for (int i = 0; i < parts; ++i)
            out.push_back({q.pointAt(part * i), std::tan(turn / parts / 4)});
    }
    if (!path.empty()) {
        const PathPiece& last = path.pieces().back();
        out.push_back({last.pointAt(last.length), 0});
    }
    return out;
}

std::optional<SweptRun> runSweptPath(const Vehicle& vehicle, const GuidePath& path,
                                     const SweptSettings& settings, std::string& why) {
    if (std::string problem = vehicleProblem(vehicle); !problem.empty()) {
        why = problem;
        return std::nullopt;
    }
    if (std::string problem = settingsProblem(settings); !problem.empty()) {
        why = problem;
        return std::nullopt;
    }
    if (path.empty() || !(path.length() > 0)) {
        why = "the path has no length";
        return std::nullopt;
    }
    SweptRun run;
    DriveOptions options;
    options.reverse = settings.reverse;
    options.stopAtLock = settings.stopAtLock;
    run.drive = drive(vehicle, path, options);
    if (run.drive.poses.size() < 2) {
        why = "the vehicle cannot be driven along the path";
        return std::nullopt;
    }
    run.report = reportOf(vehicle, path, run.drive, settings.reverse);
    run.path = pathVertices(path);

    for (WheelTrack& t : wheelTracks(vehicle, run.drive)) {
        SweptRun::Track track{t.unit, t.frontAxle, t.left, fitArcs(t.points, kFitTolerance, false)};
        if (allFinite(track.vertices)) run.wheels.push_back(std::move(track));
    }

    // Outlines at every station of guide travel from the start, and where the run ends.
    const std::vector<Pose>& poses = run.drive.poses;
    const double spacing =
        std::max(settings.stationSpacing, (poses.back().s - poses.front().s) / kMaxOutlines);
    double next = poses.front().s;
    for (std::size_t i = 0; i < poses.size(); ++i) {
        const bool last = i + 1 == poses.size();
        if (poses[i].s < next - 1e-9 && !last) continue;
        for (std::size_t k = 0; k < vehicle.units.size(); ++k)
            run.bodies.push_back({k, poses[i].s, bodyOutline(vehicle, poses[i], k)});
        while (next <= poses[i].s + 1e-9) next += spacing;
    }

    // The envelopes: traced along the path's normals, fitted with arcs.
    auto envelope = [&](double margin, std::vector<BulgeVertex>& into) {
        std::string problem;
        std::vector<Vec2> ring =
            sweptEnvelope(vehicle, path, run.drive, margin, kEnvelopeSpacing, problem);
        if (ring.empty()) {
            if (run.envelopeProblem.empty())
                run.envelopeProblem = problem.empty() ? "the envelope is empty" : problem;
            return;
        }
        into = fitArcs(ring, kFitTolerance, true);
        if (!allFinite(into)) into.clear();
    };
    envelope(0, run.envelope);
    if (settings.clearance > 0) envelope(settings.clearance, run.clearance);

    bool inLock = false;
    for (const Pose& p : poses) {
        if (p.lockExceeded && !inLock) run.lockPlaces.push_back({p.s, p.units.front().front});
        inLock = p.lockExceeded;
    }
    return run;
}

}  // namespace wendu::swept
