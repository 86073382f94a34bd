// How the quantities schedule grows with the number of description blocks.
//
//   bench_schedule [--size N] [--json FILE]
//
// A drawing of N description blocks with their attributes - line markings, arrows, signs,
// plates and signal heads in turn, in the four states, and a post for every tenth - built
// through the database API, then the schedule of the whole drawing as the macro and
// `wendu schedule` make it: reading the descriptions through the host and summing them, and
// the CSV and JSON texts. Without --size it runs at N = 100, 10,000 and 100,000. The peak is
// the process's VmHWM, so it includes the drawing.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_support.h"
#include "core/host.h"
#include "host/database/database.h"
#include "host/session/headless_host.h"
#include "host/session/line_source.h"
#include "schedule/drawing_schedule.h"
#include "schedule/schedule_files.h"

namespace {

using namespace wendu::host;
using wendu::bench::secondsSince;
using wendu::bench::statusKb;

struct Result {
    long size = 0;
    double readSeconds = 0, fileSeconds = 0;
    std::size_t counted = 0, rows = 0;
};

using Texts = std::vector<std::pair<const char*, std::string>>;

void describe(Database& db, const char* block, double x, const Texts& texts) {
    auto insert = std::make_unique<Insert>();
    insert->block = block;
    insert->position = {x, 0, 0};
    const Handle id = db.appendToModelSpace(std::move(insert));
    for (const auto& [tag, text] : texts) {
        auto attribute = std::make_unique<Attrib>();
        attribute->tag = tag;
        attribute->text = text;
        attribute->owner = id;
        const Handle a = db.add(std::move(attribute));
        db.getAs<Insert>(id)->attribs.push_back(a);
    }
}

Result measure(long n) {
    Database db = Database::makeNew();
    const char* states[] = {"Desi.", "Temp.", "Exis.", "Dele."};
    const char* lines[] = {"P-1A", "P-2B", "P-4", "P-7D", "P-13"};
    const char* signs[] = {"A-7", "B-33", "C-12", "D-1", "T-1"};
    wendu::bench::Random random(11);
    for (long i = 0; i < n; ++i) {
        const std::string state = states[random.below(4)];
        const double x = static_cast<double>(i);
        char length[32];
        std::snprintf(length, sizeof length, "%.2f", random.uniform(1, 100));
        switch (i % 5) {
            case 0:
                describe(db, "P_Description_Horizontal", x,
                         {{"Symbol", lines[random.below(5)]},
                          {"Length", length},
                          {"Area", "1.20"},
                          {"Area_of_rm", "0.12"},
                          {"State", state}});
                break;
            case 1:
                describe(db, "P_Description_Horizontal", x,
                         {{"Symbol", "P-8A"},
                          {"Length", random.chance(0.5) ? "Long" : "Short"},
                          {"Area", "1.59"},
                          {"State", state}});
                break;
            case 2:
                describe(db, "P_Description_Vertical", x,
                         {{"Symbol", signs[random.below(5)]},
                          {"State", state},
                          {"Size", "Large"},
                          {"Irradiation", "II Generation"}});
                break;
            case 3:
                describe(db, "P_Description_Vertical", x,
                         {{"Symbol", "E-21"},
                          {"State", state},
                          {"Size", ""},
                          {"Additional", "Parking " + std::to_string(random.below(20))}});
                break;
            default:
                describe(
                    db, "P_Description_Light", x,
                    {{"Sygnalizator", "s_a" + std::to_string(random.below(3) + 1)}, {"State", ""}});
        }
        if (i % 10 == 0) describe(db, "Słupek", x, {});
    }
    ScriptSource none("none", "");
    std::ostringstream out;
    HostOptions options;
    options.installDir = std::string(WENDU_SOURCE_DIR) + "/data";  // its posts' drawings
    HeadlessHost host(db, none, out, options);
    wendu::setHost(&host);
    Result r{n};
    auto start = std::chrono::steady_clock::now();
    const wendu::Schedule schedule = wendu::ScheduleOfDrawing();
    r.readSeconds = secondsSince(start);
    start = std::chrono::steady_clock::now();
    const std::size_t bytes =
        wendu::ScheduleCsv(schedule).size() + wendu::ScheduleJson(schedule).size();
    r.fileSeconds = secondsSince(start);
    r.counted = schedule.counted;
    for (const auto& section : schedule.sections) r.rows += section.rows.size();
    wendu::setHost(nullptr);
    if (bytes == 0) std::fprintf(stderr, "bench_schedule: no files made\n");
    return r;
}

void report(const Result& r, const std::string& json) {
    const long peak = statusKb("VmHWM");
    std::printf("%10ld %12.4f %12.4f %10zu %6zu %10.1f\n", r.size, r.readSeconds, r.fileSeconds,
                r.counted, r.rows, peak / 1024.0);
    if (json.empty()) return;
    std::ofstream out(json, std::ios::app);
    char line[256];
    std::snprintf(line, sizeof line,
                  "{\"bench\": \"schedule\", \"operation\": \"read and sum\", \"size\": %ld, "
                  "\"seconds\": %.6f, \"file_seconds\": %.6f, "
                  "\"counted\": %zu, \"rows\": %zu, \"peak_bytes\": %.0f}\n",
                  r.size, r.readSeconds, r.fileSeconds, r.counted, r.rows, peak * 1024.0);
    out << line;
}

}  // namespace

int main(int argc, char** argv) {
    std::string json;
    long size = 0;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--size" && i + 1 < argc) {
            size = std::atol(argv[++i]);
        } else if (a == "--json" && i + 1 < argc) {
            json = argv[++i];
        } else {
            std::fprintf(stderr, "usage: bench_schedule [--size N] [--json FILE]\n");
            return 2;
        }
    }
    std::printf("%10s %12s %12s %10s %6s %10s\n", "blocks", "schedule s", "files s", "counted",
                "rows", "peak MB");
    const std::vector<long> sizes =
        size > 0 ? std::vector<long>{size} : std::vector<long>{100, 10000, 100000};
    for (long n : sizes) report(measure(n), json);
    return 0;
}
