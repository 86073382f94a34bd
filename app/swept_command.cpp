// wendu swept DRAWING --path HANDLE --vehicle NAME|FILE [--reverse] [--clearance M]
//   [--stations M] [--stop-at-lock] [--kerbs H,H,...] [--out OUT.dxf] [--json REPORT.json]
//   [--install-dir DIR] [--registry FILE]
// The drawing is loaded into the headless host, the plug-in draws the run as the command
// "Trajektoria" does, and the report goes to the terminal and, with --json, to a file.
#include "app/swept_command.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "app/shipped_data.h"
#include "app/subcommand.h"
#include "core/install_paths.h"
#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_writer.h"
#include "host/session/headless_host.h"
#include "host/session/registry_file.h"
#include "swept/run_report.h"
#include "swept/swept_drawing.h"
#include "swept/vehicle_library.h"

namespace wendu::app {

namespace {

using namespace wendu::host;

constexpr int kNothingDrawn = 1;  // kDone and kUnusable come with the subcommand table

int usage() {
    std::fprintf(stderr,
                 "usage: wendu swept DRAWING --path HANDLE --vehicle NAME|FILE [--reverse]\n"
                 "         [--clearance M] [--stations M] [--stop-at-lock] [--kerbs H,H,...]\n"
                 "         [--out OUT.dxf] [--json REPORT.json] [--install-dir DIR]"
                 " [--registry FILE]\n");
    return kUnusable;
}

std::optional<double> number(const std::string& text) {
    char* end = nullptr;
    const double d = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(d)) return std::nullopt;
    return d;
}

// A handle as DXF files write it: hexadecimal digits, not 0.
std::optional<wendu::ObjectId> handle(const std::string& text) {
    if (text.empty() || text.size() > 16) return std::nullopt;
    wendu::ObjectId h = 0;
    for (char c : text) {
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
        if (digit < 0) return std::nullopt;
        h = h * 16 + static_cast<wendu::ObjectId>(digit);
    }
    if (h == 0) return std::nullopt;
    return h;
}

struct Options {
    std::string drawing, path, vehicle, out, json;
    std::vector<std::string> kerbs;
    swept::SweptSettings settings;
    HostOptions host;
};

bool parse(const std::vector<std::string>& args, Options& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "wendu: %s needs a value\n", arg.c_str());
                return false;
            }
            into = args[++i];
            return true;
        };
        auto metres = [&](double& into) {
            std::string text;
            if (!value(text)) return false;
            auto d = number(text);
            if (!d) std::fprintf(stderr, "wendu: %s needs a number of metres\n", arg.c_str());
            if (d) into = *d;
            return d.has_value();
        };
        bool ok = true;
        if (arg == "--path") {
            ok = value(o.path);
        } else if (arg == "--vehicle") {
            ok = value(o.vehicle);
        } else if (arg == "--out") {
            ok = value(o.out);
        } else if (arg == "--json") {
            ok = value(o.json);
        } else if (arg == "--install-dir") {
            ok = value(o.host.installDir);
        } else if (arg == "--registry") {
            ok = value(o.host.registryFile);
        } else if (arg == "--clearance") {
            ok = metres(o.settings.clearance);
        } else if (arg == "--stations") {
            ok = metres(o.settings.stationSpacing);
        } else if (arg == "--reverse") {
            o.settings.reverse = true;
        } else if (arg == "--stop-at-lock") {
            o.settings.stopAtLock = true;
        } else if (arg == "--kerbs") {
            std::string list;
            ok = value(list);
            std::stringstream split(list);
            for (std::string h; std::getline(split, h, ',');) o.kerbs.push_back(h);
        } else if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr, "wendu: unknown option %s\n", arg.c_str());
            ok = false;
        } else if (o.drawing.empty()) {
            o.drawing = arg;
        } else {
            ok = false;
        }
        if (!ok) return false;
    }
    return !o.drawing.empty() && !o.path.empty() && !o.vehicle.empty();
}

// The entity of that handle in model space, or none with a message.
std::optional<wendu::ObjectId> modelEntity(const Database& db, const std::string& text,
                                           const char* what) {
    auto h = handle(text);
    const auto* e = h ? db.getAs<wendu::Entity>(*h) : nullptr;
    const auto* model = db.getAs<wendu::BlockRecord>(db.modelSpace());
    bool inModel = false;
    if (e && model)
        for (wendu::Handle m : model->entities) inModel = inModel || m == *h;
    if (!inModel) {
        std::fprintf(stderr, "wendu: %s %s: no entity of model space has that handle\n", what,
                     text.c_str());
        return std::nullopt;
    }
    return *h;
}

}  // namespace

int SweptProgram(const std::vector<std::string>& args, const std::string& shippedDataDir) {
    Options o;
    o.host.registryFile = defaultRegistryPath();
    o.host.shippedDataDir = shippedDataDir;
    if (!parse(args, o)) return usage();
    if (std::string problem = swept::settingsProblem(o.settings); !problem.empty()) {
        std::fprintf(stderr, "wendu: %s\n", problem.c_str());
        return kUnusable;
    }
    Database db;
    ReadResult read = readDxfFile(o.drawing, db);
    if (!read.ok) {
        std::fprintf(stderr, "wendu: %s: %s\n", o.drawing.c_str(), read.error.c_str());
        return kUnusable;
    }
    auto pathId = modelEntity(db, o.path, "--path");
    if (!pathId) return kUnusable;
    std::vector<wendu::ObjectId> kerbs;
    for (const std::string& k : o.kerbs) {
        auto id = modelEntity(db, k, "--kerbs");
        if (!id) return kUnusable;
        kerbs.push_back(*id);
    }

    ScriptSource none("swept", "");
    HeadlessHost host(db, none, std::cout, o.host);
    wendu::setHost(&host);
    wendu::ForgetInstallPaths();
    struct Detach {
        ~Detach() {
            wendu::ForgetInstallPaths();
            wendu::setHost(nullptr);
        }
    } detach;

    std::string why;
    std::optional<swept::Vehicle> vehicle = swept::FindVehicle(o.vehicle, why);
    if (!vehicle) {
        std::fprintf(stderr, "wendu: --vehicle %s: %s\n", o.vehicle.c_str(), why.c_str());
        return kUnusable;
    }
    std::optional<swept::GuidePath> path =
        swept::guidePathOf(*db.getAs<wendu::Entity>(*pathId), why);
    if (!path) {
        std::fprintf(stderr, "wendu: --path %s: %s\n", o.path.c_str(), why.c_str());
        return kUnusable;
    }
    std::optional<swept::SweptRun> run = swept::runSweptPath(*vehicle, *path, o.settings, why);
    if (!run) {
        std::fprintf(stderr, "wendu: nothing is drawn: %s\n", why.c_str());
        return kNothingDrawn;
    }
    swept::DrawnRun drawn = swept::drawSweptRun(*run);
    const std::vector<swept::Vec2> crossings = swept::markKerbCrossings(drawn, kerbs);
    std::cout << swept::ReportText(*vehicle, *run, o.settings.reverse) << "\n";
    for (const swept::Vec2& c : crossings)
        std::printf("The envelope crosses a kerb at %.3f,%.3f.\n", c.x, c.y);
    std::cout.flush();

    if (!o.json.empty()) {
        std::ofstream file(o.json, std::ios::binary | std::ios::trunc);
        file << swept::ReportJson(*vehicle, *run, o.settings.reverse, crossings);
        if (!file.flush()) {
            std::fprintf(stderr, "wendu: %s: cannot be written\n", o.json.c_str());
            return kNothingDrawn;
        }
    }
    if (!o.out.empty()) {
        WriteResult written = writeDxfFile(db, o.out);
        if (!written.ok) {
            std::fprintf(stderr, "wendu: %s\n", written.error.c_str());
            return kNothingDrawn;
        }
        std::printf("Saved %s\n", o.out.c_str());
    }
    return kDone;
}

namespace {

// The options as the subcommand table parsed them, handed on as words.
int runSwept(const Arguments& a) {
    std::vector<std::string> args = a.positional;
    for (const auto& [option, value] : a.values) {
        args.push_back(option);
        if (option != "--reverse" && option != "--stop-at-lock") args.push_back(value);
    }
    return SweptProgram(args, shippedDataDir());
}

}  // namespace

Subcommand sweptSubcommand() {
    return {"swept",
            "DRAWING --path H --vehicle V [options]",
            "a swept path along a line, an arc or a polyline",
            "Drives the vehicle along the path (the entity of model space with that handle) as\n"
            "the command Trajektoria does, draws the path, the wheel tracks, the body outlines,\n"
            "the envelope and the clearance envelope into the drawing and prints the largest\n"
            "off-tracking, where the steering lock is exceeded and each unit's smallest axle\n"
            "radius. Exit status: 0 drawn; 1 nothing could be drawn or a file could not be\n"
            "written; 2 unusable arguments, drawing, path or vehicle.",
            {{"--path", "HANDLE", "the path's handle (hexadecimal, as the file writes it)", ""},
             {"--vehicle", "NAME|FILE",
              "a vehicle of the installation's Vehicles folder by name, or a vehicle file", ""},
             {"--reverse", "", "reverse along the path, guided by the rearmost axle", ""},
             {"--clearance", "M", "the margin of the clearance envelope; 0 for none", "0.3"},
             {"--stations", "M", "the spacing of the body outlines", "10"},
             {"--stop-at-lock", "", "end the run where the steering lock is first exceeded", ""},
             {"--kerbs", "H,H,...", "handles of kerb lines the envelope is checked against", ""},
             {"--out", "OUT.dxf", "the drawing with the swept path", ""},
             {"--json", "REPORT.json", "the report as JSON", ""},
             {"--install-dir", "DIR", "the installation folder", ""},
             {"--registry", "FILE", "the registry file", "~/.config/wendu/registry.ini"}},
            &runSwept};
}

}  // namespace wendu::app
