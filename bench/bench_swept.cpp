// Speed of a swept-path run: a 500 m path of straights and arcs (radii 15 to 60 m, turning
// both ways), a tractor with a 13.6 m semi-trailer, body outlines every 5 m, the clearance
// envelope of 0.3 m. Times the drive, the wheel tracks fitted with arcs, one envelope, the
// whole run and the drawing of it into a new drawing; each the best of a few repeats.
//
//   bench_swept [--repeats N] [--length M] [--json FILE]
//
// --json appends {"bench": "swept", "operation": ..., "size": metres, "seconds": ...} lines.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "host/database/database.h"
#include "host/session/headless_host.h"
#include "host/session/line_source.h"
#include "swept/swept_drawing.h"

namespace {

using namespace wendu;
using namespace wendu::swept;
using Clock = std::chrono::steady_clock;

constexpr double kPi = 3.14159265358979323846;

// The shipped tractor with semi-trailer 16.5 m (data/Vehicles/semi_trailer_16_5m.json).
Vehicle semiTrailer() {
    Unit tractor;
    tractor.wheelbase = 3.6;
    tractor.frontOverhang = 1.4;
    tractor.rearOverhang = 0.8;
    tractor.width = 2.55;
    tractor.track = 2.05;
    tractor.maxSteerDeg = 39.8;
    Unit trailer;
    trailer.hitchOffset = -0.5;
    trailer.wheelbase = 7.75;
    trailer.frontOverhang = 1.6;
    trailer.rearOverhang = 4.25;
    trailer.width = 2.55;
    trailer.track = 2.05;
    return {"semi", {tractor, trailer}};
}

// Straights of 20 m between arcs of 60 degrees, the radii cycling through 60, 30, 15 and 40 m
// and the turns alternating, until the path is `length` long.
GuidePath windingPath(double length) {
    std::vector<PathPiece> pieces;
    Vec2 at{0, 0};
    double heading = 0, total = 0;
    const double radii[] = {60, 30, 15, 40};
    for (int i = 0; total < length; ++i) {
        PathPiece q;
        q.start = at;
        q.heading0 = heading;
        if (i % 2 == 0) {
            q.length = std::min(20.0, length - total);
        } else {
            const double r = radii[(i / 2) % 4];
            q.curvature = ((i / 2) % 2 == 0 ? 1 : -1) / r;
            q.length = std::min(r * kPi / 3, length - total);
        }
        at = q.pointAt(q.length);
        heading = q.headingAt(q.length);
        total += q.length;
        pieces.push_back(q);
    }
    return GuidePath(pieces);
}

double bestOf(int repeats, const std::function<void()>& work) {
    double best = 1e300;
    for (int i = 0; i < repeats; ++i) {
        const auto t0 = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    int repeats = 5;
    double length = 500;
    std::string json;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--repeats") repeats = std::max(1, std::atoi(argv[i + 1]));
        if (arg == "--length") length = std::max(10.0, std::atof(argv[i + 1]));
        if (arg == "--json") json = argv[i + 1];
    }
    const Vehicle v = semiTrailer();
    const GuidePath path = windingPath(length);
    SweptSettings settings;
    settings.stationSpacing = 5;

    Drive d;
    const double driveTime = bestOf(repeats, [&] { d = drive(v, path, DriveOptions{}); });
    const double trackTime = bestOf(repeats, [&] {
        for (const WheelTrack& t : wheelTracks(v, d)) fitArcs(t.points, kFitTolerance, false);
    });
    std::string problem;
    std::size_t ringSize = 0;
    const double envelopeTime =
        bestOf(repeats, [&] { ringSize = sweptEnvelope(v, path, d, 0, 0.1, problem).size(); });
    std::vector<Vec2> ring;
    const double marginTime =
        bestOf(repeats, [&] { ring = sweptEnvelope(v, path, d, 0.3, 0.1, problem); });
    const double fitTime = bestOf(repeats, [&] { fitArcs(ring, kFitTolerance, true); });
    std::string why;
    std::optional<SweptRun> run;
    const double runTime = bestOf(repeats, [&] { run = runSweptPath(v, path, settings, why); });
    if (!run) {
        std::fprintf(stderr, "bench_swept: %s\n", why.c_str());
        return 1;
    }
    std::size_t drawn = 0;
    const double drawTime = bestOf(repeats, [&] {
        host::Database db = host::Database::makeNew();
        host::ScriptSource none("bench", "");
        std::ostringstream quiet;
        host::HeadlessHost h(db, none, quiet, host::HostOptions{});
        setHost(&h);
        drawn = drawSweptRun(*run).entities.size();
        setHost(nullptr);
    });

    std::printf("swept path of %.0f m, %zu pieces, semi-trailer, outlines every 5 m\n",
                path.length(), path.pieces().size());
    std::printf("poses %zu, envelope ring %zu points%s, entities drawn %zu\n", d.poses.size(),
                ringSize, problem.empty() ? "" : (" (" + problem + ")").c_str(), drawn);
    struct Row {
        const char* operation;
        double seconds;
    };
    const Row rows[] = {{"drive", driveTime},
                        {"wheel tracks fitted", trackTime},
                        {"one envelope", envelopeTime},
                        {"one envelope with a margin of 0.3 m", marginTime},
                        {"the envelope fitted with arcs", fitTime},
                        {"whole run (drive, tracks, outlines, 2 envelopes)", runTime},
                        {"drawing it", drawTime}};
    for (const Row& r : rows) std::printf("  %-50s %9.1f ms\n", r.operation, r.seconds * 1000);
    std::printf("  %-50s %9.1f ms (target under 500 ms)\n", "run and drawing",
                (runTime + drawTime) * 1000);
    if (!json.empty()) {
        std::ofstream out(json, std::ios::app);
        for (const Row& r : rows)
            out << "{\"bench\": \"swept\", \"operation\": \"" << r.operation
                << "\", \"size\": " << length << ", \"seconds\": " << r.seconds << "}\n";
    }
    return 0;
}
