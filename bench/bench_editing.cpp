// How picking an entity, cutting a polyline and drawing a line marking along it grow with the
// drawing.
//
//   bench_editing [--operation pick|window|split|p4|triangles] [--size N] [--json FILE]
//
// pick:  a drawing of N lines spread over a square, then 50 picks at points on or near them
//        through the headless host's command line, as a user's "select object" answers;
//        the time is that of the picks alone, after the spatial index was built (its build,
//        once per drawing, is reported beside it).
// window: the same drawing, 20 window selections each of 1 % of the drawing's area through
//        the command line ("window x1,y1 x2,y2"); the time is that of the selections.
// split: one lightweight polyline of N vertices (straight and arc segments), cut at 10 points
//        along it with SplitPolylineAt; the time is that of the cuts alone.
// p4:    the same polyline, and the line-marking command W_Linie drawing a double continuous
//        line P-4 along it from near its start to near its end, with its description on a
//        leader; the time is that of the whole command (pick, cut, both offsets, label, group).
// triangles: the same for the row of triangles P-13, its limited side picked on the left.
// Without --operation all run, at N = 100, 10,000 and 1,000,000. The peak is the process's
// VmHWM, so it includes the drawing built for the measurement.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_support.h"
#include "core/command_table.h"
#include "core/host.h"
#include "core/install_paths.h"
#include "drawing/polyline_services.h"
#include "host/database/database.h"
#include "host/database/entities.h"
#include "host/session/headless_host.h"
#include "host/session/line_source.h"

namespace {

using namespace wendu::host;
using wendu::bench::secondsSince;
using wendu::bench::statusKb;

struct Result {
    std::string operation;
    long size = 0;
    long items = 0;  // picks or cuts timed
    double seconds = 0;
    long found = 0;  // picks that found an entity, cuts that made a piece, entities selected
    double indexSeconds = 0;  // building the spatial index before the first question
};

// N lines of length 2 to 6 in a square of side 10·√N, so the density stays the same.
void drawLines(Database& db, long n, std::mt19937_64& random,
               std::vector<std::pair<double, double>>& midpoints) {
    const double side = 10 * std::sqrt(static_cast<double>(n));
    std::uniform_real_distribution<double> place(0, side), angle(0, 6.283185307179586),
        length(2, 6);
    for (long i = 0; i < n; ++i) {
        auto line = std::make_unique<Line>();
        double x = place(random), y = place(random), a = angle(random), l = length(random);
        line->start = {x, y, 0};
        line->end = {x + l * std::cos(a), y + l * std::sin(a), 0};
        if (i % (n / 200 + 1) == 0)
            midpoints.push_back({x + l / 2 * std::cos(a), y + l / 2 * std::sin(a)});
        db.appendToModelSpace(std::move(line));
    }
}

Result pick(long n) {
    Database db = Database::makeNew();
    std::mt19937_64 random(7);
    const double side = 10 * std::sqrt(static_cast<double>(n));
    std::uniform_real_distribution<double> place(0, side);
    std::vector<std::pair<double, double>> midpoints;
    drawLines(db, n, random, midpoints);
    std::ostringstream script;
    const long picks = 50;
    for (long i = 0; i < picks; ++i) {
        // Every other pick beside a line's middle, the others anywhere.
        double x, y;
        if (i % 2 == 0 && !midpoints.empty()) {
            auto [mx, my] = midpoints[static_cast<std::size_t>(i / 2) % midpoints.size()];
            x = mx + 0.1, y = my + 0.1;
        } else {
            x = place(random), y = place(random);
        }
        char text[96];
        std::snprintf(text, sizeof text, "%.6f,%.6f\n", x, y);
        script << text;
    }
    ScriptSource source("picks", script.str());
    std::ostringstream out;
    HeadlessHost host(db, source, out, HostOptions{});
    wendu::setHost(&host);
    Result r{"pick", n, picks};
    auto built = std::chrono::steady_clock::now();
    host.spatialIndex().update();
    r.indexSeconds = secondsSince(built);
    auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < picks; ++i)
        if (host.pickEntity("\nSelect object").entity != 0) ++r.found;
    r.seconds = secondsSince(start);
    wendu::setHost(nullptr);
    return r;
}

// Window selections of 1 % of the drawing's area each, answered through the command line.
Result window(long n) {
    Database db = Database::makeNew();
    std::mt19937_64 random(11);
    std::vector<std::pair<double, double>> midpoints;
    drawLines(db, n, random, midpoints);
    const double side = 10 * std::sqrt(static_cast<double>(n)), w = side / 10;
    std::uniform_real_distribution<double> place(0, side - w);
    const long windows = 20;
    std::ostringstream script;
    for (long i = 0; i < windows; ++i) {
        double x = place(random), y = place(random);
        char text[160];
        std::snprintf(text, sizeof text, "window %.6f,%.6f %.6f,%.6f\n\n", x, y, x + w, y + w);
        script << text;
    }
    ScriptSource source("windows", script.str());
    std::ostringstream out;
    HeadlessHost host(db, source, out, HostOptions{});
    wendu::setHost(&host);
    Result r{"window", n, windows};
    auto built = std::chrono::steady_clock::now();
    host.spatialIndex().update();
    r.indexSeconds = secondsSince(built);
    auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < windows; ++i) {
        SelectionSet set = 0;
        if (host.select({}, set) != kNormal) continue;
        std::int64_t length = 0;
        host.selectionLength(set, length);
        r.found += length;
        host.freeSelection(set);
    }
    r.seconds = secondsSince(start);
    wendu::setHost(nullptr);
    return r;
}

// A polyline of N vertices along a wave: straight segments and arcs in turn.
ObjectId drawWave(Database& db, long n) {
    auto polyline = std::make_unique<LwPolyline>();
    for (long i = 0; i < n; ++i) {
        LwVertex v;
        v.x = static_cast<double>(i) * 10;
        v.y = (i % 4 < 2) ? 0 : 3;
        v.bulge = (i % 2 == 0) ? 0 : 0.2;
        polyline->vertices.push_back(v);
    }
    return db.appendToModelSpace(std::move(polyline));
}

Result split(long n) {
    Database db = Database::makeNew();
    ObjectId id = drawWave(db, n);
    ScriptSource source("none", "");
    std::ostringstream out;
    HeadlessHost host(db, source, out, HostOptions{});
    wendu::setHost(&host);
    const long cuts = 10;
    Result r{"split", n, cuts};
    // From the far end towards the start: the part that keeps the identity is the part after
    // each cut, so every cut point lies on the remaining polyline.
    std::vector<double> xs;
    for (long k = 0; k < cuts; ++k)
        xs.push_back((static_cast<double>(n - 1) * 10) * (1.0 - (k + 0.5) / (cuts + 1)));
    std::vector<ObjectId> pieces;
    auto start = std::chrono::steady_clock::now();
    for (double x : xs) {
        auto parts = wendu::SplitPolylineAt(id, {std::floor(x / 10) * 10 + 0.5, 0, 0});
        if (parts.size() == 2) {
            ++r.found;
            id = parts[1];  // the part from the start to the cut goes on being cut
        }
    }
    r.seconds = secondsSince(start);
    wendu::setHost(nullptr);
    return r;
}

// One line marking along the whole wave through the command as a user runs it: the road
// picked on its first segment, the two points 5 from either end, for the triangles the limited
// side above the line, and the description's leader. Drawn entities count as found.
Result marking(long n, const std::string& operation) {
    Database db = Database::makeNew();
    drawWave(db, n);
    const bool triangles = operation == "triangles";
    const double last = static_cast<double>(n - 1) * 10;
    char picks[256];
    std::snprintf(picks, sizeof picks, "5,0\n5,0\n%.6f,1.5\n%s20,5\n22,6\n\n", last - 5,
                  triangles ? "15,2\n" : "");
    const std::string script = std::string("W_Linie\nMarking = ") + (triangles ? "P-13" : "P-4") +
                               "\npress Draw\n" + picks + "press Close\n";
    ScriptSource source("marking", script);
    std::ostringstream out;
    HostOptions options;
    options.installDir = WENDU_SOURCE_DIR "/data";
    HeadlessHost host(db, source, out, options);
    wendu::ForgetInstallPaths();
    wendu::setHost(&host);
    const wendu::CommandRow* row = wendu::FindCommand("W_Linie");
    if (row && row->handler)
        host.addCommand(wendu::kCommandGroup, row->globalName, row->localName, wendu::kCommandFlags,
                        wendu::HandlerOf(*row));
    Result r{operation, n, 1};
    const std::size_t before = db.getAs<BlockRecord>(db.modelSpace())->entities.size();
    auto start = std::chrono::steady_clock::now();
    if (!host.runCommands())
        std::fprintf(stderr, "bench_editing: %s: %s\n", operation.c_str(), host.error().c_str());
    r.seconds = secondsSince(start);
    r.found = static_cast<long>(db.getAs<BlockRecord>(db.modelSpace())->entities.size()) -
              static_cast<long>(before);
    wendu::setHost(nullptr);
    wendu::ForgetInstallPaths();
    return r;
}

void report(const Result& r, const std::string& json) {
    long peak = statusKb("VmHWM");
    std::printf("%-9s %10ld %8ld %10.4f %12.2f %10.1f %8ld %10.4f\n", r.operation.c_str(), r.size,
                r.items, r.seconds, r.seconds / static_cast<double>(r.items) * 1e6, peak / 1024.0,
                r.found, r.indexSeconds);
    if (json.empty()) return;
    std::ofstream out(json, std::ios::app);
    char line[320];
    std::snprintf(
        line, sizeof line,
        "{\"bench\": \"editing\", \"operation\": \"%s\", \"size\": %ld, \"items\": %ld, "
        "\"seconds\": %.6f, \"peak_bytes\": %.0f, \"found\": %ld, \"index_seconds\": %.6f}\n",
        r.operation.c_str(), r.size, r.items, r.seconds, peak * 1024.0, r.found, r.indexSeconds);
    out << line;
}

}  // namespace

int main(int argc, char** argv) {
    std::string operation, json;
    long size = 0;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--operation" && i + 1 < argc)
            operation = argv[++i];
        else if (a == "--size" && i + 1 < argc)
            size = std::atol(argv[++i]);
        else if (a == "--json" && i + 1 < argc)
            json = argv[++i];
        else {
            std::fprintf(
                stderr,
                "usage: bench_editing [--operation pick|window|split|p4|triangles] [--size N] "
                "[--json FILE]\n");
            return 2;
        }
    }
    if (!operation.empty() && operation != "pick" && operation != "window" &&
        operation != "split" && operation != "p4" && operation != "triangles") {
        std::fprintf(stderr, "bench_editing: unknown operation %s\n", operation.c_str());
        return 2;
    }
    std::printf("%-9s %10s %8s %10s %12s %10s %8s %10s\n", "op", "size", "items", "seconds",
                "us/item", "peak MB", "found", "index s");
    std::vector<long> sizes =
        size > 0 ? std::vector<long>{size} : std::vector<long>{100, 10000, 1000000};
    for (long n : sizes) {
        if (operation.empty() || operation == "pick") report(pick(n), json);
        if (operation.empty() || operation == "window") report(window(n), json);
        if (operation.empty() || operation == "split") report(split(n), json);
        for (const char* kind : {"p4", "triangles"})
            if (operation.empty() || operation == kind) report(marking(n, kind), json);
    }
    return 0;
}
