// Plotting speed and peak memory of the renderer on a large generated drawing.
//
//   bench_plot [--entities N] [--size WxH] [--threads N] [--out FILE.png] [--keep]
//
// The drawing is built through the database API in a fresh child process (the program runs
// itself again with a hidden "--child" sub-command), which then plots its model space to a PNG
// file. The child reports the time to build the drawing, the time to plot it, the peak resident
// memory (VmHWM) after building and after plotting, and the size of the picture. Memory is in
// MB of 10^6 bytes.
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_support.h"
#include "host/database/database.h"
#include "host/database/entities.h"
#include "host/render/renderer.h"

namespace {

using namespace wendu::host;
using namespace wendu::bench;
namespace fs = std::filesystem;

constexpr double kMB = 1e6;
constexpr double kPi = std::numbers::pi;

// ---- the drawing -------------------------------------------------------------------------

struct LayerDef {
    const char* name;
    int color;
    const char* linetype;
};
constexpr LayerDef kLayers[] = {{"ROAD_EDGE", 7, "CONTINUOUS"}, {"ROAD_AXIS", 1, "DASHDOT"},
                                {"KERB", 8, "CONTINUOUS"},      {"MARKING_LINES", 2, "DASHED"},
                                {"ISLANDS", 3, "CONTINUOUS"},   {"SIGNS", 5, "CONTINUOUS"},
                                {"TEXT", 4, "CONTINUOUS"},      {"UTILITIES", 6, "DASHED"}};
enum LayerIndex { kEdge, kAxis, kKerb, kMarking, kIslands, kSigns, kText, kUtilities };

constexpr const char* kBlockName = "SIGN_POST";
constexpr double kOriginX = 412000, kOriginY = 5083000, kSiteSize = 8000;

void addLinetype(Database& db, const char* name, std::vector<double> elements) {
    auto type = std::make_unique<Linetype>();
    type->name = name;
    for (double length : elements) {
        LinetypeElement e;
        e.length = length;
        type->elements.push_back(e);
        type->patternLength += std::fabs(length);
    }
    db.addRecord(TableId::Linetype, std::move(type));
}

void addTables(Database& db) {
    addLinetype(db, "DASHED", {3, -1.5});
    addLinetype(db, "DASHDOT", {6, -1, 0, -1});
    for (const LayerDef& def : kLayers) {
        auto layer = std::make_unique<Layer>();
        layer->name = def.name;
        layer->color = def.color;
        layer->linetype = def.linetype;
        db.addRecord(TableId::Layer, std::move(layer));
    }
}

// A sign post: a circle and a cross with three attribute definitions.
void addSignBlock(Database& db) {
    Handle block = db.addBlock(kBlockName, Vec3{}, 2);
    auto circle = std::make_unique<Circle>();
    circle->radius = 0.5;
    db.appendEntity(block, std::move(circle));
    for (int i = 0; i < 2; ++i) {
        auto line = std::make_unique<Line>();
        line->start = i == 0 ? Vec3{-0.5, 0, 0} : Vec3{0, -0.5, 0};
        line->end = i == 0 ? Vec3{0.5, 0, 0} : Vec3{0, 0.5, 0};
        db.appendEntity(block, std::move(line));
    }
    const char* tags[] = {"SIGN_CODE", "POST_ID", "CHAINAGE"};
    for (int i = 0; i < 3; ++i) {
        auto def = std::make_unique<AttDef>();
        def->tag = tags[i];
        def->text = "-";
        def->position = Vec3{0.7, 0.4 - 0.4 * i, 0};
        def->height = 0.3;
        db.appendEntity(block, std::move(def));
    }
}

Vec3 sitePoint(Random& rnd) {
    return Vec3{kOriginX + rnd.uniform(0, kSiteSize), kOriginY + rnd.uniform(0, kSiteSize), 0};
}

template <class T>
void append(Database& db, std::unique_ptr<T> e, Random& rnd, int layer) {
    e->layer = kLayers[layer].name;
    if (rnd.chance(0.1)) e->color = 1 + rnd.below(255);
    db.appendToModelSpace(std::move(e));
}

void addLine(Database& db, Random& rnd) {
    auto e = std::make_unique<Line>();
    e->start = sitePoint(rnd);
    double angle = rnd.uniform(0, 2 * kPi), length = rnd.uniform(1, 50);
    e->end = Vec3{e->start.x + length * std::cos(angle), e->start.y + length * std::sin(angle), 0};
    append(db, std::move(e), rnd, rnd.below(4));
}

void addArc(Database& db, Random& rnd) {
    auto e = std::make_unique<Arc>();
    e->center = sitePoint(rnd);
    e->radius = rnd.uniform(2, 200);
    e->startAngle = rnd.uniform(0, 360);
    e->endAngle = std::fmod(e->startAngle + rnd.uniform(5, 120), 360.0);
    append(db, std::move(e), rnd, rnd.below(4));
}

void addPolyline(Database& db, Random& rnd) {
    auto e = std::make_unique<LwPolyline>();
    int count = 5 + rnd.below(16);
    int widths = rnd.below(3);  // none, constant, varying
    Vec3 p = sitePoint(rnd);
    double heading = rnd.uniform(0, 2 * kPi);
    if (widths == 1) {
        e->hasConstantWidth = true;
        e->constantWidth = rnd.uniform(0.1, 0.5);
    }
    for (int i = 0; i < count; ++i) {
        LwVertex v{p.x, p.y, 0, 0, 0};
        if (widths == 2) {
            v.startWidth = rnd.uniform(0.1, 0.8);
            v.endWidth = rnd.uniform(0.1, 0.8);
        }
        if (rnd.chance(0.3)) v.bulge = rnd.uniform(-0.6, 0.6);
        e->vertices.push_back(v);
        heading += rnd.uniform(-0.5, 0.5);
        double step = rnd.uniform(0.5, 20);
        p.x += step * std::cos(heading);
        p.y += step * std::sin(heading);
    }
    e->closed = rnd.chance(0.2);
    append(db, std::move(e), rnd, rnd.chance(0.5) ? kMarking : rnd.below(8));
}

void addText(Database& db, Random& rnd) {
    auto e = std::make_unique<Text>();
    char text[48];
    int metres = rnd.below(25000);
    std::snprintf(text, sizeof text, "KM %d+%03d", metres / 1000, metres % 1000);
    e->text = text;
    e->position = sitePoint(rnd);
    e->height = rnd.chance(0.5) ? 2.5 : 1.8;
    e->rotation = rnd.chance(0.6) ? rnd.uniform(0, 360) : 0;
    append(db, std::move(e), rnd, kText);
}

void addInsert(Database& db, Random& rnd, int serial) {
    auto e = std::make_unique<Insert>();
    e->block = kBlockName;
    e->position = sitePoint(rnd);
    e->rotation = rnd.chance(0.7) ? rnd.uniform(0, 360) : 0;
    e->layer = kLayers[kSigns].name;
    Vec3 at = e->position;
    double rotation = e->rotation * kPi / 180;
    Handle insert = db.appendToModelSpace(std::move(e));
    const std::string values[] = {"A-" + std::to_string(1 + rnd.below(40)),
                                  "P" + std::to_string(100000 + serial), "0+000"};
    const char* tags[] = {"SIGN_CODE", "POST_ID", "CHAINAGE"};
    for (int i = 0; i < 3; ++i) {
        auto a = std::make_unique<Attrib>();
        a->layer = kLayers[kSigns].name;
        a->tag = tags[i];
        a->text = values[i];
        double dx = 0.7, dy = 0.4 - 0.4 * i;
        a->position = Vec3{at.x + dx * std::cos(rotation) - dy * std::sin(rotation),
                           at.y + dx * std::sin(rotation) + dy * std::cos(rotation), 0};
        a->height = 0.3;
        a->rotation = rotation * 180 / kPi;
        db.appendAttrib(insert, std::move(a));
    }
}

// Solid hatches, and one in four with a pattern of lines at 45° (2 units apart).
void addHatch(Database& db, Random& rnd) {
    auto e = std::make_unique<Hatch>();
    HatchPath path;
    path.flags = 1 | 2;
    Vec3 c = sitePoint(rnd);
    int count = 4 + rnd.below(9);
    double radius = rnd.uniform(1, 15);
    for (int i = 0; i < count; ++i) {
        double a = 2 * kPi * i / count, r = radius * rnd.uniform(0.7, 1.0);
        path.vertices.push_back(LwVertex{c.x + r * std::cos(a), c.y + r * std::sin(a), 0, 0, 0});
    }
    e->paths.push_back(std::move(path));
    if (rnd.chance(0.25)) {
        e->solid = false;
        e->pattern = "ANSI31";
        HatchPatternLine line;
        line.angle = 45;
        line.offsetX = -1.414;
        line.offsetY = 1.414;
        e->patternLines.push_back(line);
    }
    append(db, std::move(e), rnd, kIslands);
}

// Lines 30 %, polylines 25 %, texts 15 %, arcs 12 %, hatches 10 %, sign inserts 8 %.
Database makeDrawing(long count) {
    Database db = Database::makeNew();
    addTables(db);
    addSignBlock(db);
    Random rnd(20261221);
    for (long i = 0; i < count; ++i) {
        int pick = rnd.below(100);
        if (pick < 30)
            addLine(db, rnd);
        else if (pick < 55)
            addPolyline(db, rnd);
        else if (pick < 70)
            addText(db, rnd);
        else if (pick < 82)
            addArc(db, rnd);
        else if (pick < 92)
            addHatch(db, rnd);
        else
            addInsert(db, rnd, static_cast<int>(i));
    }
    return db;
}

// ---- the child ---------------------------------------------------------------------------

struct Options {
    long entities = 1000000;
    int width = 1600, height = 1200;
    std::string out;
    bool keep = false;
    int threads = 0;   // the renderer's threads (0: one for each core, 1: one painter)
    std::string json;  // --json FILE: the plot's row appended as a JSON line, for the report
};

// Builds and plots; prints "result build=S plot=S buildPeakKb=K peakKb=K bytes=B" or
// "error ...".
int child(const Options& o) {
    auto start = std::chrono::steady_clock::now();
    Database db = makeDrawing(o.entities);
    double build = secondsSince(start);
    long buildPeak = statusKb("VmHWM");
    RenderOptions ro;
    ro.width = o.width;
    ro.height = o.height;
    ro.threads = o.threads;
    start = std::chrono::steady_clock::now();
    RenderResult r = renderToFile(db, o.out, PlotFormat::Png, ro);
    double plot = secondsSince(start);
    if (!r.ok) {
        std::printf("error %s\n", r.error.c_str());
        return 1;
    }
    std::error_code ec;
    auto bytes = fs::file_size(o.out, ec);
    std::printf("result build=%.3f plot=%.3f buildPeakKb=%ld peakKb=%ld bytes=%llu\n", build, plot,
                buildPeak, statusKb("VmHWM"), static_cast<unsigned long long>(ec ? 0 : bytes));
    std::fflush(stdout);
    // the drawing is not taken apart: the process ends here
    std::_Exit(0);
}

// ---- the driver --------------------------------------------------------------------------

std::optional<long> parseCount(std::string_view s) {
    long value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || value < 0) return std::nullopt;
    return value;
}

void usage() {
    std::fprintf(
        stderr,
        "usage: bench_plot [--entities N] [--size WxH] [--threads N] [--out FILE.png] [--keep]\n"
        "                  [--json F]\n"
        "  --entities N   model-space entities of the drawing (default 1000000)\n"
        "  --size WxH     picture size in pixels (default 1600x1200)\n"
        "  --threads N    threads drawing the tiles (default 0: one for each core; 1: the\n"
        "                 whole picture by one painter)\n"
        "  --out FILE     the picture (default a file in /tmp, removed afterwards)\n"
        "  --keep         keep the picture\n"
        "  --json FILE    append the plot's time and peak to FILE as a JSON line\n");
}

std::optional<Options> parseOptions(int argc, char** argv, bool& isChild) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--child") {
            isChild = true;
        } else if (a == "--keep") {
            o.keep = true;
        } else if (a == "--json" && hasValue) {
            o.json = argv[++i];
        } else if (a == "--threads" && hasValue) {
            auto n = parseCount(argv[++i]);
            if (!n || *n > 64) return std::nullopt;
            o.threads = static_cast<int>(*n);
        } else if (a == "--entities" && hasValue) {
            auto n = parseCount(argv[++i]);
            if (!n) return std::nullopt;
            o.entities = *n;
        } else if (a == "--size" && hasValue) {
            std::string_view s = argv[++i];
            auto x = s.find('x');
            if (x == std::string_view::npos) return std::nullopt;
            auto w = parseCount(s.substr(0, x)), h = parseCount(s.substr(x + 1));
            if (!w || !h || *w < 8 || *h < 8 || *w > 20000 || *h > 20000) return std::nullopt;
            o.width = static_cast<int>(*w);
            o.height = static_cast<int>(*h);
        } else if (a == "--out" && hasValue) {
            o.out = argv[++i];
        } else {
            return std::nullopt;
        }
    }
    return o;
}

double field(const std::string& line, const char* key) {
    auto at = line.find(std::string(" ") + key + "=");
    return at == std::string::npos ? -1 : std::atof(line.c_str() + at + std::strlen(key) + 2);
}

}  // namespace

int main(int argc, char** argv) {
    bool isChild = false;
    auto options = parseOptions(argc, argv, isChild);
    if (!options) {
        usage();
        return 2;
    }
    if (isChild) return child(*options);
    Options o = *options;
    bool ownOut = o.out.empty();
    if (ownOut)
        o.out = (fs::temp_directory_path() /
                 ("wendu-bench-plot-" + std::to_string(::getpid()) + ".png"))
                    .string();

    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string entities = std::to_string(o.entities);
    std::string size = std::to_string(o.width) + "x" + std::to_string(o.height);
    ChildProcess plot =
        runCapturingOutput({self, "--child", "--entities", entities, "--size", size, "--threads",
                            std::to_string(o.threads), "--out", o.out});
    if (!plot.started) {
        std::fprintf(stderr, "%s\n", plot.failure.c_str());
        return 1;
    }
    const std::string& output = plot.output;
    const int status = plot.status;
    const struct rusage& usage = plot.usage;
    auto at = output.find("result ");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos) {
        std::fprintf(stderr, "the plot failed: %s\n", output.c_str());
        return 1;
    }
    std::string line = output.substr(at);
    double buildPeak = field(line, "buildPeakKb") * 1000, peak = field(line, "peakKb") * 1000;
    if (peak <= 0) peak = usage.ru_maxrss * 1000.0;
    std::printf("drawing: %ld entities; picture %dx%d PNG, %.1f MB\n", o.entities, o.width,
                o.height, field(line, "bytes") / kMB);
    std::printf("%-28s %9s %10s\n", "operation", "seconds", "peak MB");
    std::printf("%s\n", std::string(49, '-').c_str());
    std::printf("%-28s %9.2f %10.0f\n", "build the drawing", field(line, "build"), buildPeak / kMB);
    std::printf("%-28s %9.2f %10.0f\n", o.threads == 1 ? "plot to PNG, one painter" : "plot to PNG",
                field(line, "plot"), peak / kMB);
    std::printf("plotting adds %.0f MB to the drawing held in memory\n", (peak - buildPeak) / kMB);
    if (!o.json.empty()) {
        std::ofstream json(o.json, std::ios::app);
        char row[256];
        std::snprintf(row, sizeof row,
                      "{\"bench\": \"plot\", \"operation\": \"plot to PNG%s\", \"size\": %ld, "
                      "\"seconds\": %.6f, \"peak_bytes\": %.0f}\n",
                      o.threads == 1 ? ", one painter" : "", o.entities, field(line, "plot"), peak);
        json << row;
    }
    if (ownOut && !o.keep) fs::remove(o.out);
    return 0;
}
