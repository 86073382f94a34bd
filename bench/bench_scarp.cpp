// Speed and peak memory of the scarp walk between two long road edges: polylines of 1,000,
// 10,000 and 100,000 vertices with straights and arcs, the bottom edge shorter than the top
// edge and of fewer vertices. Each size runs in a child process so that its peak resident
// memory is its own; the table gives the stations, the ticks drawn, the time of the stations
// and of the walk, the peak memory of the drawing before the walk and at the end.
//
//   bench_scarp [--sizes N,N,...] [--size N] [--json FILE] [--as-command] [--in-process]
//               [--erase]
//
// --as-command runs the walk as the command does: inside one step of the host's undo journal,
// the ticks tied into a group at the end (in the walk's time).
// --erase then erases all the ticks as ERASE does, in a step of their own, and undoes that
// step; the times of both are printed below the row (not in the JSON).
// --in-process measures in this process instead of a child, so that a heap profiler run on
// this program sees the walk (one size then gives the peaks; several add up).
//
// --json appends one line per size: {"bench": "scarp", "operation": "walk" (or "command"
// with --as-command), "size": N,
// "seconds": stations and walk, "peak_bytes": ..., "stations": ..., "ticks": ...}.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "annotations/scarp.h"
#include "bench/bench_support.h"
#include "core/host.h"
#include "host/database/database.h"
#include "host/session/headless_host.h"
#include "host/session/line_source.h"

namespace {

using namespace wendu;
using bench::statusKb;
using Clock = std::chrono::steady_clock;

// A road edge: `n` vertices `step` apart along x, winding gently, every third segment
// straight and the others arcs bulging either way.
std::unique_ptr<LwPolyline> edge(int n, double x0, double step, double y0, double wobble) {
    auto p = std::make_unique<LwPolyline>();
    p->vertices.reserve(n);  // as the reader sizes them from the vertex count
    for (int i = 0; i < n; ++i) {
        LwVertex v;
        v.x = x0 + step * i;
        v.y = y0 + 6 * std::sin(v.x / 750) + wobble * std::sin(v.x / 60);
        v.bulge = i % 3 == 0 ? 0 : (i % 3 == 1 ? 0.02 : -0.015);
        p->vertices.push_back(v);
    }
    return p;
}

struct Result {
    int vertices = 0;
    std::size_t stations = 0, ticks = 0, passes = 0;
    double stationSeconds = 0, walkSeconds = 0;
    double eraseSeconds = -1, undoEraseSeconds = -1;  // with --erase
    long drawingKb = 0, peakKb = 0;
};

Result measure(int n, bool asCommand, bool eraseTicks) {
    Result r;
    r.vertices = n;
    host::Database db = host::Database::makeNew();
    // The top edge, and a bottom edge 3 to 7 m below it that starts later, ends earlier and
    // has four fifths of the vertices.
    const int m = n * 4 / 5;
    const double length = 3.0 * (n - 1);
    auto top = edge(n, 0, 3.0, 10, 0.5);
    auto bottom = edge(m, 0.05 * length, 0.9 * length / (m - 1), 5, 1.5);
    const LwVertex topPick = top->vertices[n / 2];
    const LwVertex bottomPick = bottom->vertices[m / 2];
    db.appendToModelSpace(std::move(top));
    db.appendToModelSpace(std::move(bottom));
    std::ostringstream script;
    script.precision(17);
    script << topPick.x << "," << topPick.y << "\n" << bottomPick.x << "," << bottomPick.y << "\n";
    host::ScriptSource source("bench", script.str());
    std::ostringstream out;
    host::HeadlessHost h(db, source, out, host::HostOptions{});
    setHost(&h);

    ScarpRecord record;
    record.longFactor = 1.0, record.shortFactor = 0.5;
    if (!record.top.pick("top") || !record.bottom.pick("bottom")) return r;
    r.drawingKb = statusKb("VmHWM");
    if (asCommand) h.journal().beginStep("Skarpa");
    auto t0 = Clock::now();
    if (!BuildScarpStations(record)) return r;
    auto t1 = Clock::now();
    const ScarpWalk walk = WalkScarp(record);
    if (asCommand) GroupScarpTicks(record);
    auto t2 = Clock::now();
    if (asCommand) h.journal().endStep();
    r.stations = record.stations.count();
    r.ticks = record.tickIds.size();
    r.passes = walk.passes;
    r.stationSeconds = std::chrono::duration<double>(t1 - t0).count();
    r.walkSeconds = std::chrono::duration<double>(t2 - t1).count();
    r.peakKb = statusKb("VmHWM");
    if (eraseTicks) {
        const std::vector<ObjectId> ticks(record.tickIds.begin(), record.tickIds.end());
        h.journal().beginStep("ERASE");
        auto t3 = Clock::now();
        h.eraseAll(ticks);
        auto t4 = Clock::now();
        h.journal().endStep();
        h.journal().undo();
        auto t5 = Clock::now();
        r.eraseSeconds = std::chrono::duration<double>(t4 - t3).count();
        r.undoEraseSeconds = std::chrono::duration<double>(t5 - t4).count();
    }
    setHost(nullptr);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes{1000, 10000, 100000};
    std::string json;
    bool asCommand = false, inProcess = false, eraseTicks = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if ((a == "--sizes" || a == "--size") && i + 1 < argc) {
            sizes.clear();
            std::stringstream list(argv[++i]);
            std::string item;
            while (std::getline(list, item, ',')) sizes.push_back(std::atoi(item.c_str()));
        } else if (a == "--json" && i + 1 < argc) {
            json = argv[++i];
        } else if (a == "--as-command") {
            asCommand = true;
        } else if (a == "--erase") {
            eraseTicks = true;
        } else if (a == "--in-process") {
            inProcess = true;
        } else {
            std::fprintf(stderr,
                         "usage: bench_scarp [--sizes N,N,...] [--json FILE] [--as-command] "
                         "[--in-process] [--erase]\n");
            return 2;
        }
    }
    std::printf("%9s %9s %9s %9s %11s %9s %12s %10s\n", "vertices", "stations", "ticks", "passes",
                "stations s", "walk s", "drawing MB", "peak MB");
    for (int n : sizes) {
        if (n < 2) continue;
        Result r;
        bool got = true;
        if (inProcess) {
            r = measure(n, asCommand, eraseTicks);
        } else {
            int fds[2];
            if (pipe(fds) != 0) return 1;
            const pid_t child = fork();
            if (child == 0) {
                close(fds[0]);
                const Result mine = measure(n, asCommand, eraseTicks);
                if (write(fds[1], &mine, sizeof mine) != static_cast<ssize_t>(sizeof mine))
                    _exit(1);
                _exit(0);
            }
            close(fds[1]);
            got = read(fds[0], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
            close(fds[0]);
            int status = 0;
            waitpid(child, &status, 0);
        }
        if (!got) {
            std::printf("%9d   (failed)\n", n);
            continue;
        }
        std::printf("%9d %9zu %9zu %9zu %11.3f %9.3f %12.1f %10.1f\n", r.vertices, r.stations,
                    r.ticks, r.passes, r.stationSeconds, r.walkSeconds, r.drawingKb / 1024.0,
                    r.peakKb / 1024.0);
        if (r.eraseSeconds >= 0)
            std::printf("%9s erasing the ticks %.3f s, undoing that %.3f s\n", "", r.eraseSeconds,
                        r.undoEraseSeconds);
        std::fflush(stdout);
        if (!json.empty()) {
            std::ofstream out(json, std::ios::app);
            char line[256];
            std::snprintf(line, sizeof line,
                          "{\"bench\": \"scarp\", \"operation\": \"%s\", \"size\": %d, "
                          "\"seconds\": %.6f, \"peak_bytes\": %.0f, \"stations\": %zu, "
                          "\"ticks\": %zu}\n",
                          asCommand ? "command" : "walk", r.vertices,
                          r.stationSeconds + r.walkSeconds, r.peakKb * 1024.0, r.stations, r.ticks);
            out << line;
        }
    }
    return 0;
}
