#include "app/schedule_command.h"

#include <cstdio>
#include <iostream>
#include <sstream>

#include "app/shipped_data.h"
#include "app/subcommand.h"
#include "core/host.h"
#include "host/database/text_checks.h"
#include "host/dxf/dxf_reader.h"
#include "host/session/headless_host.h"
#include "host/session/line_source.h"
#include "schedule/drawing_schedule.h"
#include "schedule/schedule_files.h"
#include "schedule/workbook_export.h"

namespace wendu::app {

namespace {

constexpr int kIncomplete = 1;  // kDone and kUnusable come with the subcommand table

int usage() {
    std::fprintf(stderr,
                 "usage: wendu schedule DRAWING [--csv FILE] [--xlsx FILE] [--json FILE] "
                 "[--install-dir DIR]\n");
    return kUnusable;
}

struct Options {
    std::string drawing, csv, xlsx, json;
    host::HostOptions host;
};

bool parse(const std::vector<std::string>& args, Options& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string* into = arg == "--csv"           ? &o.csv
                            : arg == "--xlsx"        ? &o.xlsx
                            : arg == "--json"        ? &o.json
                            : arg == "--install-dir" ? &o.host.installDir
                                                     : nullptr;
        if (into) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                std::fprintf(stderr, "wendu: %s needs a value\n", arg.c_str());
                return false;
            }
            *into = args[++i];
        } else if (arg.rfind("--", 0) == 0 || !o.drawing.empty()) {
            std::fprintf(stderr, "wendu: schedule: unexpected %s\n", arg.c_str());
            return false;
        } else {
            o.drawing = arg;
        }
    }
    return !o.drawing.empty();
}

bool write(const std::string& path, const std::string& bytes) {
    std::string error;
    if (WriteFileReplacing(path, bytes, error)) {
        std::printf("Written %s\n", path.c_str());
        return true;
    }
    std::fprintf(stderr, "wendu: %s\n", error.c_str());
    return false;
}

}  // namespace

int ScheduleProgram(const std::vector<std::string>& args, const std::string& shippedDataDir) {
    Options o;
    if (!parse(args, o)) return usage();
    o.host.shippedDataDir = shippedDataDir;  // the registry stays in memory: nothing is written

    host::Database db;
    host::ReadResult read = host::readDxfFile(o.drawing, db);
    // Messages are UTF-8 text whatever bytes the file held.
    constexpr std::size_t kWhole = static_cast<std::size_t>(-1);
    if (!read.ok) {
        std::fprintf(stderr, "wendu: %s: %s\n", o.drawing.c_str(),
                     host::printableText(read.error, kWhole).c_str());
        return kUnusable;
    }
    for (const std::string& r : read.repairs)
        std::fprintf(stderr, "%s: repaired: %s\n", o.drawing.c_str(),
                     host::printableText(r, kWhole).c_str());

    host::ScriptSource none("schedule", "");
    std::ostringstream quiet;
    host::HeadlessHost session(db, none, quiet, o.host);
    setHost(&session);
    const Schedule schedule = ScheduleOfDrawing();
    setHost(nullptr);

    std::fputs(ScheduleText(schedule).c_str(), stdout);
    bool written = true;
    if (!o.csv.empty()) written = write(o.csv, ScheduleCsv(schedule)) && written;
    if (!o.json.empty()) written = write(o.json, ScheduleJson(schedule)) && written;
    if (!o.xlsx.empty()) {
        std::string error;
        const WorkbookWriter writer = InstalledWorkbookWriter();
        if (writer && writer(schedule, o.xlsx, error)) {
            std::printf("Written %s\n", o.xlsx.c_str());
        } else {
            std::fprintf(stderr, "wendu: %s\n",
                         writer ? error.c_str() : "no workbook writer in this build");
            written = false;
        }
    }
    if (!schedule.problems.empty())
        std::fprintf(stderr, "wendu: %zu description(s) could not be counted\n",
                     schedule.problems.size());
    return written && schedule.problems.empty() ? kDone : kIncomplete;
}

namespace {

// The options as the subcommand table parsed them, handed on as words.
int runSchedule(const Arguments& a) {
    std::vector<std::string> args = a.positional;
    for (const auto& [option, value] : a.values) {
        args.push_back(option);
        if (!value.empty()) args.push_back(value);
    }
    return ScheduleProgram(args, shippedDataDir());
}

}  // namespace

Subcommand scheduleSubcommand() {
    return {"schedule",
            "DRAWING [options]",
            "the quantities schedule of a drawing",
            "Counts the description blocks of the drawing (markings, arrows, signs, plates,\n"
            "signal heads, posts), prints the schedule as a table and writes it to the files\n"
            "asked for. Exit status: 0 every description counted; 1 some could not be\n"
            "counted (they are listed, the files are written all the same) or a file could not\n"
            "be written; 2 unusable arguments or an unreadable drawing.",
            {{"--csv", "FILE", "the schedule as CSV (UTF-8, semicolons, decimal commas)", ""},
             {"--xlsx", "FILE", "the schedule as a workbook", ""},
             {"--json", "FILE", "the schedule as JSON", ""},
             {"--install-dir", "DIR", "the installation folder", "the shipped data folder"}},
            &runSchedule};
}

}  // namespace wendu::app
