// Load and save speed and peak memory of the DXF codec on a large generated drawing, next to
// ezdxf (python3-ezdxf) reading and writing the same file.
//
//   bench_dxf_io [--entities N] [--dir D] [--ezdxf-entities M] [--no-ezdxf] [--keep]
//
// Every measured operation runs in a fresh child process so that its peak resident memory is
// its own: the program runs itself again with a hidden "--child OP" sub-command, and python
// runs a small script. Sizes are in MB of 10^6 bytes; the peak is the process's VmHWM (or the
// ru_maxrss reported by wait4 where the process could not say).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_support.h"
#include "host/database/database.h"
#include "host/database/entities.h"
#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_writer.h"

namespace {

using namespace wendu::host;
using namespace wendu::bench;
namespace fs = std::filesystem;

constexpr double kMB = 1e6;
constexpr double kPi = std::numbers::pi;
constexpr const char* kPython = "/usr/bin/python3";

// ---- the drawing -------------------------------------------------------------------------

struct LayerDef {
    const char* name;
    int color;
};
constexpr LayerDef kLayers[] = {{"ROAD_EDGE", 7},     {"ROAD_AXIS", 1},      {"KERB", 8},
                                {"MARKING_LINES", 2}, {"MARKING_ARROWS", 2}, {"ISLANDS", 3},
                                {"SIGNS", 5},         {"CHAINAGE_TEXT", 4},  {"UTILITIES", 6},
                                {"SURVEY_POINTS", 9}};
constexpr int kLayerCount = static_cast<int>(sizeof kLayers / sizeof kLayers[0]);

constexpr const char* kBlockName = "SIGN_POST";
struct AttributeDef {
    const char* tag;
    const char* prompt;
    double dx, dy;
};
constexpr AttributeDef kAttributes[] = {{"SIGN_CODE", "Sign code", 0.5, 0.3},
                                        {"POST_ID", "Post number", 0.5, 0.0},
                                        {"CHAINAGE", "Chainage", 0.5, -0.3}};

// Site coordinates of a national grid: large values with all their digits, as survey data has.
constexpr double kOriginX = 412000, kOriginY = 5083000, kSiteSize = 8000;

std::string chainage(Random& rnd) {
    int metres = rnd.below(25000);
    char text[48];
    std::snprintf(text, sizeof text, "%d+%03d.%02d", metres / 1000, metres % 1000, rnd.below(100));
    return text;
}

std::string textValue(Random& rnd) {
    switch (rnd.below(6)) {
        case 0:
            return "KM " + chainage(rnd);
        case 1:
            return "Pipe \xC3\x98 " + std::to_string(100 + 50 * rnd.below(10)) + " mm";
        case 2:
            return "Slope 1:" + std::to_string(1 + rnd.below(4)) + ", 30\xC2\xB0";
        case 3:
            return "Island " + std::to_string(1 + rnd.below(400));
        case 4:
            return "Elevation " + std::to_string(200 + rnd.below(300)) + "." +
                   std::to_string(rnd.below(10)) + " m";
        default:
            return "Lane width 3.50 m";
    }
}

void setCommon(Entity& e, Random& rnd, int layer) {
    e.layer = kLayers[layer].name;
    if (rnd.chance(0.1)) e.color = 1 + rnd.below(255);
}

void addLayers(Database& db) {
    for (const LayerDef& layerDef : kLayers) {
        auto layer = std::make_unique<Layer>();
        layer->name = layerDef.name;
        layer->color = layerDef.color;
        db.addRecord(TableId::Layer, std::move(layer));
    }
}

// A sign post: a circle and a cross with three attributes.
void addSignBlock(Database& db) {
    Handle block = db.addBlock(kBlockName, Vec3{}, 2);
    auto circle = std::make_unique<Circle>();
    circle->radius = 0.25;
    db.appendEntity(block, std::move(circle));
    for (int i = 0; i < 2; ++i) {
        auto line = std::make_unique<Line>();
        line->start = i == 0 ? Vec3{-0.25, 0, 0} : Vec3{0, -0.25, 0};
        line->end = i == 0 ? Vec3{0.25, 0, 0} : Vec3{0, 0.25, 0};
        db.appendEntity(block, std::move(line));
    }
    for (const AttributeDef& attr : kAttributes) {
        auto def = std::make_unique<AttDef>();
        def->tag = attr.tag;
        def->prompt = attr.prompt;
        def->text = "-";
        def->position = Vec3{attr.dx, attr.dy, 0};
        def->height = 0.2;
        db.appendEntity(block, std::move(def));
    }
}

Vec3 sitePoint(Random& rnd) {
    return Vec3{kOriginX + rnd.uniform(0, kSiteSize), kOriginY + rnd.uniform(0, kSiteSize), 0};
}

void addLine(Database& db, Handle space, Random& rnd) {
    auto e = std::make_unique<Line>();
    setCommon(*e, rnd, rnd.below(4));
    e->start = sitePoint(rnd);
    double angle = rnd.uniform(0, 2 * kPi), length = rnd.uniform(1, 50);
    e->end = Vec3{e->start.x + length * std::cos(angle), e->start.y + length * std::sin(angle), 0};
    db.appendEntity(space, std::move(e));
}

void addArc(Database& db, Handle space, Random& rnd) {
    auto e = std::make_unique<Arc>();
    setCommon(*e, rnd, rnd.below(4));
    e->center = sitePoint(rnd);
    e->radius = rnd.uniform(2, 400);
    e->startAngle = rnd.uniform(0, 360);
    e->endAngle = std::fmod(e->startAngle + rnd.uniform(5, 120), 360.0);
    db.appendEntity(space, std::move(e));
}

void addPolyline(Database& db, Handle space, Random& rnd) {
    auto e = std::make_unique<LwPolyline>();
    setCommon(*e, rnd, rnd.chance(0.5) ? 3 : rnd.below(kLayerCount));
    int count = 5 + rnd.below(16);
    bool widths = rnd.chance(0.3);
    Vec3 p = sitePoint(rnd);
    double heading = rnd.uniform(0, 2 * kPi);
    for (int i = 0; i < count; ++i) {
        LwVertex v;
        v.x = p.x;
        v.y = p.y;
        if (widths) {
            v.startWidth = rnd.uniform(0.1, 0.5);
            v.endWidth = rnd.chance(0.5) ? v.startWidth : rnd.uniform(0.1, 0.5);
        }
        if (rnd.chance(0.3)) v.bulge = rnd.uniform(-0.6, 0.6);
        e->vertices.push_back(v);
        heading += rnd.uniform(-0.5, 0.5);
        double step = rnd.uniform(0.5, 20);
        p.x += step * std::cos(heading);
        p.y += step * std::sin(heading);
    }
    e->closed = rnd.chance(0.2);
    db.appendEntity(space, std::move(e));
}

void addInsert(Database& db, Handle space, Random& rnd, int serial) {
    auto e = std::make_unique<Insert>();
    setCommon(*e, rnd, 6);
    e->block = kBlockName;
    e->position = sitePoint(rnd);
    e->rotation = rnd.chance(0.7) ? rnd.uniform(0, 360) : 0;
    Vec3 at = e->position;
    double rotation = e->rotation * kPi / 180;
    std::string layer = e->layer;
    Handle insert = db.appendEntity(space, std::move(e));
    const std::string values[] = {
        std::string("A-") + std::to_string(1 + rnd.below(40)) + (rnd.chance(0.3) ? "a" : ""),
        "P" + std::to_string(100000 + serial), chainage(rnd)};
    for (int i = 0; i < 3; ++i) {
        const AttributeDef& attr = kAttributes[i];
        auto a = std::make_unique<Attrib>();
        a->layer = layer;
        a->tag = attr.tag;
        a->text = values[i];
        a->position = Vec3{at.x + attr.dx * std::cos(rotation) - attr.dy * std::sin(rotation),
                           at.y + attr.dx * std::sin(rotation) + attr.dy * std::cos(rotation), 0};
        a->height = 0.2;
        a->rotation = rotation * 180 / kPi;
        db.appendAttrib(insert, std::move(a));
    }
}

void addText(Database& db, Handle space, Random& rnd) {
    auto e = std::make_unique<Text>();
    setCommon(*e, rnd, 7);
    e->text = textValue(rnd);
    e->position = sitePoint(rnd);
    e->height = rnd.chance(0.5) ? 2.5 : 1.8;
    e->rotation = rnd.chance(0.6) ? rnd.uniform(0, 360) : 0;
    if (rnd.chance(0.3)) {
        e->halign = 1;  // centred on the alignment point
        e->alignPoint = e->position;
        e->hasAlignPoint = true;
    }
    db.appendEntity(space, std::move(e));
}

void addHatch(Database& db, Handle space, Random& rnd) {
    auto e = std::make_unique<Hatch>();
    setCommon(*e, rnd, 5);
    HatchPath path;
    path.flags = 1 | 2;  // external, polyline
    Vec3 c = sitePoint(rnd);
    int count = 4 + rnd.below(9);
    double radius = rnd.uniform(1, 15);
    for (int i = 0; i < count; ++i) {
        double a = 2 * kPi * i / count, r = radius * rnd.uniform(0.7, 1.0);
        path.vertices.push_back(LwVertex{c.x + r * std::cos(a), c.y + r * std::sin(a), 0, 0, 0});
    }
    e->paths.push_back(std::move(path));
    e->seeds.push_back(c);
    db.appendEntity(space, std::move(e));
}

// A drawing of `count` model-space entities: lines 30 %, polylines 25 %, texts 15 %, arcs
// 12 %, hatches 10 %, sign inserts with three attributes 8 %.
Database makeDrawing(long count) {
    Database db = Database::makeNew();
    addLayers(db);
    addSignBlock(db);
    Handle space = db.modelSpace();
    Random rnd(20240607);
    for (long i = 0; i < count; ++i) {
        int pick = rnd.below(100);
        if (pick < 30)
            addLine(db, space, rnd);
        else if (pick < 55)
            addPolyline(db, space, rnd);
        else if (pick < 70)
            addText(db, space, rnd);
        else if (pick < 82)
            addArc(db, space, rnd);
        else if (pick < 92)
            addHatch(db, space, rnd);
        else
            addInsert(db, space, rnd, static_cast<int>(i));
    }
    return db;
}

std::size_t modelSpaceCount(const Database& db) {
    const auto* ms = db.getAs<BlockRecord>(db.modelSpace());
    return ms ? ms->entities.size() : 0;
}

// ---- the child operations ----------------------------------------------------------------
// Each prints one line "result key=value ..." on standard output and leaves without
// destroying its drawing (the measured programs are not charged for that).

[[noreturn]] void leave(int status) {
    std::fflush(stdout);
    std::_Exit(status);
}

[[noreturn]] void childGenerate(long count, const std::string& path) {
    auto start = std::chrono::steady_clock::now();
    Database db = makeDrawing(count);
    double build = secondsSince(start);
    start = std::chrono::steady_clock::now();
    WriteResult w = writeDxfFile(db, path);
    double save = secondsSince(start);
    if (!w.ok) {
        std::fprintf(stderr, "bench_dxf_io: %s\n", w.error.c_str());
        leave(1);
    }
    std::printf("result build=%.6f save=%.6f peak_kb=%ld objects=%zu\n", build, save,
                statusKb("VmHWM"), db.objectCount());
    leave(0);
}

[[noreturn]] void childLoad(const std::string& path) {
    long baseKb = statusKb("VmHWM");
    Database db;
    auto start = std::chrono::steady_clock::now();
    ReadResult r = readDxfFile(path, db);
    double seconds = secondsSince(start);
    if (!r.ok) {
        std::fprintf(stderr, "bench_dxf_io: %s\n", r.error.c_str());
        leave(1);
    }
    std::printf(
        "result seconds=%.6f peak_kb=%ld held_kb=%ld base_kb=%ld entities=%zu "
        "repairs=%zu\n",
        seconds, statusKb("VmHWM"), statusKb("VmRSS"), baseKb, modelSpaceCount(db),
        r.repairs.size());
    leave(0);
}

// Loads (not timed), then saves to `out` or, without `out`, encodes to memory.
[[noreturn]] void childSave(const std::string& path, const std::string& out) {
    Database db;
    ReadResult r = readDxfFile(path, db);
    if (!r.ok) {
        std::fprintf(stderr, "bench_dxf_io: %s\n", r.error.c_str());
        leave(1);
    }
    long heldKb = statusKb("VmRSS");
    bool reset = resetPeak();
    auto start = std::chrono::steady_clock::now();
    std::size_t bytes = 0;
    if (out.empty()) {
        bytes = writeDxf(db).size();
    } else {
        WriteResult w = writeDxfFile(db, out);
        if (!w.ok) {
            std::fprintf(stderr, "bench_dxf_io: %s\n", w.error.c_str());
            leave(1);
        }
    }
    double seconds = secondsSince(start);
    std::printf("result seconds=%.6f peak_kb=%ld held_kb=%ld reset=%d bytes=%zu\n", seconds,
                statusKb("VmHWM"), heldKb, reset ? 1 : 0, bytes);
    leave(0);
}

// The same measurements of ezdxf, in one python process: read, then write.
constexpr const char* kEzdxfScript = R"(
import sys, time
def kb(key):
    with open('/proc/self/status') as f:
        for line in f:
            if line.startswith(key + ':'):
                return int(line.split()[1])
    return -1
def reset_peak():
    try:
        with open('/proc/self/clear_refs', 'w') as f:
            f.write('5')
        return 1
    except OSError:
        return 0
import ezdxf
base = kb('VmHWM')
t0 = time.perf_counter()
doc = ezdxf.readfile(sys.argv[1])
t1 = time.perf_counter()
read_peak = kb('VmHWM')
held = kb('VmRSS')
reset = reset_peak()
doc.saveas(sys.argv[2])
t2 = time.perf_counter()
print('result read=%.6f write=%.6f read_peak_kb=%d held_kb=%d write_peak_kb=%d base_kb=%d '
      'reset=%d entities=%d version=%s' % (t1 - t0, t2 - t1, read_peak, held, kb('VmHWM'), base,
      reset, len(doc.modelspace()), ezdxf.__version__.replace(' ', '_')))
sys.stdout.flush()
import os
os._exit(0)
)";

// ---- running children --------------------------------------------------------------------

struct ChildRun {
    bool ok = false;
    std::map<std::string, std::string> values;  // of the "result" line
    long maxRssKb = 0;                          // from wait4
    double wallSeconds = 0;
    std::string failure;
};

std::map<std::string, std::string> parseResult(const std::string& output) {
    std::map<std::string, std::string> values;
    std::size_t at = output.rfind("result ");
    if (at == std::string::npos) return values;
    std::string_view line(output);
    line.remove_prefix(at + 7);
    line = line.substr(0, line.find('\n'));
    while (!line.empty()) {
        std::size_t end = line.find(' ');
        std::string_view item = line.substr(0, end);
        if (std::size_t eq = item.find('='); eq != std::string_view::npos)
            values.emplace(std::string(item.substr(0, eq)), std::string(item.substr(eq + 1)));
        if (end == std::string_view::npos) break;
        line.remove_prefix(end + 1);
    }
    return values;
}

ChildRun runChild(const std::vector<std::string>& args) {
    ChildRun run;
    ChildProcess child = runCapturingOutput(args);
    if (!child.started) {
        run.failure = child.failure;
        return run;
    }
    const int status = child.status;
    run.wallSeconds = child.wallSeconds;
    run.maxRssKb = child.usage.ru_maxrss;
    run.values = parseResult(child.output);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        run.failure = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                        : "killed by signal " + std::to_string(WTERMSIG(status));
    else if (run.values.empty())
        run.failure = "no result line";
    run.ok = run.failure.empty();
    return run;
}

double number(const ChildRun& run, const std::string& key, double fallback = -1) {
    auto it = run.values.find(key);
    if (it == run.values.end()) return fallback;
    double value = fallback;
    const std::string& text = it->second;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The peak of one operation in bytes: the child's own figure, else wait4's.
double peakBytes(const ChildRun& run, const std::string& key) {
    double kb = number(run, key);
    if (kb <= 0) kb = static_cast<double>(run.maxRssKb);
    return kb * 1024;
}

// ---- the report --------------------------------------------------------------------------

struct Row {
    std::string what;
    double fileBytes = 0;
    double seconds = -1;
    double peak = -1;  // bytes
    std::string note;
    bool rate = true;  // whether MB/s means anything (not for building the drawing)
};

std::string format(const char* pattern, double a, double b = 0) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

void printRows(const std::vector<Row>& rows) {
    std::printf("\n%-34s %9s %9s %9s %10s %9s  %s\n", "operation", "file MB", "seconds", "MB/s",
                "peak MB", "peak/file", "");
    std::printf("%s\n", std::string(100, '-').c_str());
    for (const Row& r : rows) {
        if (r.seconds < 0) {
            std::printf("%-34s %9.1f %9s %9s %10s %9s  %s\n", r.what.c_str(), r.fileBytes / kMB,
                        "-", "-", "-", "-", r.note.c_str());
            continue;
        }
        std::string rate = r.rate ? format("%9.1f", r.fileBytes / kMB / r.seconds) : "-";
        std::printf("%-34s %9.1f %9.2f %9s %10.0f %9.2f  %s\n", r.what.c_str(), r.fileBytes / kMB,
                    r.seconds, rate.c_str(), r.peak / kMB, r.peak / r.fileBytes, r.note.c_str());
    }
}

// One JSON object per line: operation, entities, file bytes, seconds, peak bytes (-1: unknown).
void writeJson(const std::string& path, const std::vector<Row>& rows, long entities) {
    std::ofstream out(path, std::ios::app);
    for (const Row& r : rows) {
        std::string what;
        for (char c : r.what) what += (c == '"' || c == '\\') ? ' ' : c;
        char line[512];
        std::snprintf(line, sizeof line,
                      "{\"bench\": \"dxf_io\", \"operation\": \"%s\", \"size\": %ld, "
                      "\"file_bytes\": %.0f, \"seconds\": %.6f, \"peak_bytes\": %.0f}\n",
                      what.c_str(), entities, r.fileBytes, r.seconds, r.peak);
        out << line;
    }
}

// ---- the driver --------------------------------------------------------------------------

struct Options {
    long entities = 1000000;
    // ezdxf reads a drawing of 1,000,000 entities in about two minutes, writes it in one and a
    // half and peaks at 7 times the file size: slow but within a 24 GB machine, so by default
    // it gets the same file as ours and the ratio is not a scaled one.
    long ezdxfEntities = -1;  // -1: the same file as ours
    bool ezdxf = true;
    bool keep = false;
    std::string dir;
    std::string json;  // --json FILE: the rows also as JSON lines, for the report
};

std::optional<long> parseCount(const char* text) {
    long value = 0;
    std::string_view s(text);
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || value < 0) return std::nullopt;
    return value;
}

void usage() {
    std::fprintf(stderr,
                 "usage: bench_dxf_io [--entities N] [--dir D] [--ezdxf-entities M] "
                 "[--no-ezdxf] [--keep] [--json FILE]\n"
                 "  --entities N        model-space entities of the drawing (default 1000000)\n"
                 "  --dir D             folder of the files (default a new /tmp/wendu-bench-*)\n"
                 "  --ezdxf-entities M  run ezdxf on a drawing of M entities instead "
                 "(0 or default: the full drawing)\n"
                 "  --no-ezdxf          do not run ezdxf\n"
                 "  --keep              keep the files\n"
                 "  --json FILE         append the rows to FILE as JSON lines\n");
}

// Options from the command line; empty on a bad one.
std::optional<Options> parseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--entities" && hasValue) {
            auto n = parseCount(argv[++i]);
            if (!n) return std::nullopt;
            o.entities = *n;
        } else if (a == "--ezdxf-entities" && hasValue) {
            auto n = parseCount(argv[++i]);
            if (!n) return std::nullopt;
            o.ezdxfEntities = *n;
        } else if (a == "--dir" && hasValue) {
            o.dir = argv[++i];
        } else if (a == "--no-ezdxf") {
            o.ezdxf = false;
        } else if (a == "--keep") {
            o.keep = true;
        } else if (a == "--json" && hasValue) {
            o.json = argv[++i];
        } else {
            return std::nullopt;
        }
    }
    if (o.ezdxfEntities == 0 || o.ezdxfEntities >= o.entities) o.ezdxfEntities = -1;
    return o;
}
// Loads and saves, timed together, with the peak of both: what opening a drawing and saving it
// again costs.
[[noreturn]] void childRoundTrip(const std::string& path, const std::string& out) {
    long baseKb = statusKb("VmHWM");
    auto start = std::chrono::steady_clock::now();
    Database db;
    ReadResult r = readDxfFile(path, db);
    if (!r.ok) {
        std::fprintf(stderr, "bench_dxf_io: %s\n", r.error.c_str());
        leave(1);
    }
    double load = secondsSince(start);
    WriteResult w = writeDxfFile(db, out);
    if (!w.ok) {
        std::fprintf(stderr, "bench_dxf_io: %s\n", w.error.c_str());
        leave(1);
    }
    double seconds = secondsSince(start);
    std::printf("result seconds=%.6f load=%.6f peak_kb=%ld base_kb=%ld entities=%zu\n", seconds,
                load, statusKb("VmHWM"), baseKb, modelSpaceCount(db));
    leave(0);
}

std::string selfPath() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

double fileSize(const std::string& path) {
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    return ec ? 0 : static_cast<double>(size);
}

bool sameContents(const std::string& a, const std::string& b) {
    if (fileSize(a) != fileSize(b)) return false;
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    if (!fa || !fb) return false;
    std::vector<char> ba(1 << 20), bb(1 << 20);
    while (fa && fb) {
        fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
        fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
        if (fa.gcount() != fb.gcount() ||
            std::memcmp(ba.data(), bb.data(), static_cast<std::size_t>(fa.gcount())) != 0)
            return false;
    }
    return true;
}

// Generates a drawing of `count` entities at `path`; false (with a message) on failure.
bool generate(const std::string& self, long count, const std::string& path,
              std::vector<Row>& rows) {
    std::printf("generating %ld entities into %s ...\n", count, path.c_str());
    ChildRun run = runChild({self, "--child", "generate", std::to_string(count), path});
    if (!run.ok) {
        std::fprintf(stderr, "bench_dxf_io: generating failed (%s)\n", run.failure.c_str());
        return false;
    }
    double size = fileSize(path);
    std::printf("  %s: %.1f MB, %.0f objects; built in %.2f s, saved in %.2f s\n", path.c_str(),
                size / kMB, number(run, "objects"), number(run, "build"), number(run, "save"));
    Row build{"build " + std::to_string(count) + " via the API",
              size,
              number(run, "build"),
              peakBytes(run, "peak_kb"),
              "peak: build and first save",
              false};
    Row save{"first save (from the API build)", size, number(run, "save"),
             peakBytes(run, "peak_kb"), "writeDxfFile, fsync included"};
    rows.push_back(build);
    rows.push_back(save);
    return true;
}

// Runs every measurement with its files in `dir`, noting in `made` the files it writes, and
// prints the table. 0 if every figure is sound, 1 if one is missing or wrong.
int measure(const Options& o, const std::string& self, const std::string& dir,
            std::vector<std::string>& made) {
    const std::string n = std::to_string(o.entities);
    const std::string drawing = dir + "/drawing-" + n + ".dxf";
    const std::string resaved = dir + "/resaved-" + n + ".dxf";
    made = {drawing, resaved};

    std::vector<Row> rows;
    int status = 0;
    if (!generate(self, o.entities, drawing, rows)) return 1;
    const double size = fileSize(drawing);

    // Our load and save.
    std::printf("our load ...\n");
    ChildRun load = runChild({self, "--child", "load", drawing});
    double ourLoad = -1, ourSave = -1, ourLoadPeak = -1, ourSavePeak = -1;
    if (load.ok) {
        ourLoad = number(load, "seconds");
        ourLoadPeak = peakBytes(load, "peak_kb");
        std::string note = format("drawing held: %.0f MB", number(load, "held_kb") * 1024 / kMB);
        if (number(load, "entities") != static_cast<double>(o.entities))
            note += format("; WRONG entity count %.0f", number(load, "entities")), status = 1;
        if (number(load, "repairs") > 0)
            note += format("; %.0f repairs", number(load, "repairs")), status = 1;
        rows.push_back({"our load (readDxfFile)", size, ourLoad, ourLoadPeak, note});
    } else {
        rows.push_back({"our load (readDxfFile)", size, -1, -1, "failed: " + load.failure});
        status = 1;
    }
    std::printf("our save ...\n");
    ChildRun save = runChild({self, "--child", "save", drawing, resaved});
    if (save.ok) {
        ourSave = number(save, "seconds");
        bool reset = number(save, "reset") == 1;
        ourSavePeak = peakBytes(save, reset ? "peak_kb" : "");
        double held = number(save, "held_kb") * 1024;
        std::string note =
            reset ? format("save adds %.0f MB to the held drawing", (ourSavePeak - held) / kMB)
                  : std::string("peak includes the load");
        note += sameContents(drawing, resaved) ? "; output identical" : "; output DIFFERS";
        rows.push_back({"our save (writeDxfFile)", fileSize(resaved), ourSave, ourSavePeak, note});
    } else {
        rows.push_back({"our save (writeDxfFile)", size, -1, -1, "failed: " + save.failure});
        status = 1;
    }
    std::printf("our encode to memory ...\n");
    ChildRun encode = runChild({self, "--child", "save", drawing});
    if (encode.ok) {
        bool reset = number(encode, "reset") == 1;
        double peak = peakBytes(encode, reset ? "peak_kb" : "");
        rows.push_back({"our encode to memory (writeDxf)", number(encode, "bytes"),
                        number(encode, "seconds"), peak, "no file, no fsync; text held whole"});
    }

    // ezdxf on the same file, or on a smaller one of the same mix.
    double ratioRead = -1, ratioWrite = -1;
    std::string ezdxfVersion;
    bool scaled = false;
    if (o.ezdxf) {
        std::string input = drawing;
        if (o.ezdxfEntities > 0) {
            scaled = true;
            input = dir + "/drawing-" + std::to_string(o.ezdxfEntities) + ".dxf";
            made.push_back(input);
            std::vector<Row> ignored;
            if (!generate(self, o.ezdxfEntities, input, ignored)) return 1;
        }
        const std::string output = dir + "/ezdxf-out.dxf";
        made.push_back(output);
        const double inSize = fileSize(input);
        std::printf("ezdxf read and write of %s ...\n", input.c_str());
        ChildRun ez = runChild({kPython, "-c", kEzdxfScript, input, output});
        std::string label = scaled ? " [" + std::to_string(o.ezdxfEntities) + " entities]" : "";
        if (ez.ok) {
            ezdxfVersion = ez.values["version"];
            double read = number(ez, "read"), write = number(ez, "write");
            bool reset = number(ez, "reset") == 1;
            double expected = static_cast<double>(scaled ? o.ezdxfEntities : o.entities);
            std::string note =
                format("python+ezdxf alone: %.0f MB", number(ez, "base_kb") * 1024 / kMB);
            if (number(ez, "entities") != expected)
                note += format("; entity count %.0f", number(ez, "entities"));
            rows.push_back(
                {"ezdxf readfile" + label, inSize, read, peakBytes(ez, "read_peak_kb"), note});
            double writePeak = reset ? peakBytes(ez, "write_peak_kb") : ez.maxRssKb * 1024.0;
            std::string wnote = reset ? format("save adds %.0f MB to the held drawing",
                                               (writePeak - number(ez, "held_kb") * 1024) / kMB)
                                      : std::string("peak includes the read");
            rows.push_back({"ezdxf saveas" + label, fileSize(output), write, writePeak, wnote});
            if (ourLoad > 0 && read > 0) ratioRead = (size / ourLoad) / (inSize / read);
            if (ourSave > 0 && write > 0)
                ratioWrite = (size / ourSave) / (fileSize(output) / write);
        } else {
            rows.push_back({"ezdxf" + label, inSize, -1, -1, "failed: " + ez.failure});
        }
    }

    std::printf("\nDXF load and save, %ld model-space entities, file %.1f MB (MB = 10^6 bytes)\n",
                o.entities, size / kMB);
    printRows(rows);
    if (!o.json.empty()) writeJson(o.json, rows, o.entities);
    if (o.ezdxf && (ratioRead > 0 || ratioWrite > 0)) {
        std::printf("\nspeed us/ezdxf %s(ratio of MB/s; ezdxf %s):\n",
                    scaled ? "SCALED, ezdxf on a smaller drawing of the same mix " : "",
                    ezdxfVersion.c_str());
        if (ratioRead > 0) std::printf("  load: %.1f x\n", ratioRead);
        if (ratioWrite > 0) std::printf("  save: %.1f x\n", ratioWrite);
    }
    return status;
}

int runBenchmark(const Options& o) {
    std::string self = selfPath();
    if (self.empty()) {
        std::fprintf(stderr, "bench_dxf_io: cannot find its own program file\n");
        return 1;
    }
    bool madeDir = false;
    std::string dir = o.dir;
    std::error_code ec;
    if (dir.empty()) {
        char pattern[] = "/tmp/wendu-bench-XXXXXX";
        if (!::mkdtemp(pattern)) {
            std::fprintf(stderr, "bench_dxf_io: cannot make a folder in /tmp\n");
            return 1;
        }
        dir = pattern;
        madeDir = true;
    } else if (!fs::is_directory(dir, ec)) {
        if (!fs::create_directories(dir, ec)) {
            std::fprintf(stderr, "bench_dxf_io: cannot make %s\n", dir.c_str());
            return 1;
        }
        madeDir = true;
    }
    std::vector<std::string> made;
    int status = measure(o, self, dir, made);
    std::printf("\nfiles in %s%s\n", dir.c_str(), o.keep ? " (kept)" : " (removed)");
    if (!o.keep) {
        for (const std::string& f : made) fs::remove(f, ec);
        if (madeDir) fs::remove(dir, ec);
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string_view(argv[1]) == "--child") {
        std::string_view op = argv[2];
        if (op == "generate" && argc == 5) {
            auto count = parseCount(argv[3]);
            if (count) childGenerate(*count, argv[4]);
        } else if (op == "load" && argc == 4) {
            childLoad(argv[3]);
        } else if (op == "roundtrip" && argc == 5) {
            childRoundTrip(argv[3], argv[4]);
        } else if (op == "save" && (argc == 4 || argc == 5)) {
            childSave(argv[3], argc == 5 ? argv[4] : "");
        }
        std::fprintf(stderr, "bench_dxf_io: bad child command\n");
        return 2;
    }
    auto options = parseOptions(argc, argv);
    if (!options) {
        usage();
        return 2;
    }
    return runBenchmark(*options);
}
