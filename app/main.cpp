// The `wendu` program: runs the plug-in in the headless host on a script or a terminal,
// lists its commands, converts drawings.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/schedule_command.h"
#include "core/command_table.h"
#include "core/entry_point.h"
#include "host/database/name_case.h"
#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_writer.h"
#include "host/geometry/drawing_view.h"
#include "host/render/renderer.h"
#include "host/session/headless_host.h"
#include "host/session/registry_file.h"

namespace {

using namespace wendu::host;

constexpr int kDone = 0, kStopped = 1, kUnusable = 2;

int usage() {
    std::fprintf(
        stderr,
        "usage:\n"
        "  wendu run SCRIPT [--drawing IN.dxf] [--out OUT.dxf] [options]   run a script\n"
        "  wendu shell [--drawing IN.dxf] [--out OUT.dxf] [options]        type commands\n"
        "  wendu commands                                                  list the commands\n"
        "  wendu convert IN.dxf OUT.dxf                                    load and save\n"
        "  wendu plot DRAWING --out FILE.png|.svg|.pdf [--size WxH] [--window x1,y1,x2,y2]\n"
        "                                                                  a picture\n"
        "options: --install-dir DIR  --registry FILE  --pickbox D  --echo\n");
    return kUnusable;
}

struct Arguments {
    std::vector<std::string> positional;
    std::string drawing, out;
    std::string size, window;  // plot options as given
    HostOptions host;
    bool ok = true;
};

// The data folder shipped with the program: "data" beside it or a few levels up.
std::string shippedDataDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    auto dir = exe.parent_path();
    for (int up = 0; up < 4 && !dir.empty(); ++up, dir = dir.parent_path()) {
        for (const char* candidate : {"data", "share/wendu/data"}) {
            auto d = dir / candidate;
            if (std::filesystem::is_directory(d / "Menu", ec)) return d.string();
        }
    }
#ifdef WENDU_SHIPPED_DATA
    // A program built outside the source tree finds the data folder it was built from.
    if (std::filesystem::is_directory(std::filesystem::path(WENDU_SHIPPED_DATA) / "Menu", ec))
        return WENDU_SHIPPED_DATA;
#endif
    return {};
}

Arguments parse(const std::vector<std::string>& args) {
    Arguments a;
    a.host.registryFile = defaultRegistryPath();
    a.host.shippedDataDir = shippedDataDir();
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "wendu: %s needs a value\n", arg.c_str());
                a.ok = false;
                return;
            }
            into = args[++i];
        };
        if (arg == "--drawing") {
            value(a.drawing);
        } else if (arg == "--out") {
            value(a.out);
        } else if (arg == "--size") {
            value(a.size);
        } else if (arg == "--window") {
            value(a.window);
        } else if (arg == "--install-dir") {
            value(a.host.installDir);
        } else if (arg == "--registry") {
            value(a.host.registryFile);
        } else if (arg == "--pickbox") {
            std::string text;
            value(text);
            char* end = nullptr;
            double d = std::strtod(text.c_str(), &end);
            if (!a.ok || end == text.c_str() || *end != '\0' || !(d > 0)) {
                std::fprintf(stderr, "wendu: --pickbox needs a positive number\n");
                a.ok = false;
            }
            a.host.pickbox = d;
        } else if (arg == "--echo") {
            a.host.echo = true;
        } else if (arg.size() > 2 && arg.rfind("--", 0) == 0) {
            std::fprintf(stderr, "wendu: unknown option %s\n", arg.c_str());
            a.ok = false;
        } else {
            a.positional.push_back(arg);
        }
    }
    return a;
}

bool loadDrawing(const std::string& path, Database& db) {
    if (path.empty()) {
        db = Database::makeNew();
        return true;
    }
    ReadResult read = readDxfFile(path, db);
    if (!read.ok) {
        std::fprintf(stderr, "wendu: %s: %s\n", path.c_str(), read.error.c_str());
        return false;
    }
    for (const std::string& r : read.repairs)
        std::printf("%s: repaired: %s\n", path.c_str(), r.c_str());
    return true;
}

// Loads the plug-in into a host on `input`, runs the commands and unloads it.
int session(const Arguments& a, LineSource& input, std::ostream& out) {
    Database db;
    if (!loadDrawing(a.drawing, db)) return kUnusable;
    // Every object added takes the next handle: an unchanged one means nothing was added.
    const auto handlesBefore = db.nextHandle();
    HeadlessHost host(db, input, out, a.host);
    wendu::setHost(&host);
    static int application = 0;
    zcrxEntryPoint(1, &application);
    bool ok = host.runCommands();
    zcrxEntryPoint(2, &application);
    wendu::setHost(nullptr);
    out.flush();
    if (!ok) {
        std::fprintf(stderr, "%s\n", host.error().c_str());
        return kStopped;
    }
    if (!a.out.empty()) {
        // A drawing that received content opens on it; a loaded drawing to which nothing was
        // added keeps its own view.
        if (db.nextHandle() != handlesBefore) fitViewToModelSpace(db);
        WriteResult written = writeDxfFile(db, a.out);
        if (!written.ok) {
            std::fprintf(stderr, "wendu: %s\n", written.error.c_str());
            return kStopped;
        }
        std::printf("Saved %s\n", a.out.c_str());
    }
    return kDone;
}

int listCommands(Arguments a) {
    Database db = Database::makeNew();
    ScriptSource none("commands", "");
    std::ostringstream quiet;
    a.host.registryFile.clear();  // listing never writes the user's registry
    HeadlessHost host(db, none, quiet, a.host);
    wendu::setHost(&host);
    static int application = 0;
    zcrxEntryPoint(1, &application);
    std::printf("%-8s %-16s %s\n", "group", "global name", "local name");
    for (const auto& c : host.commands())
        std::printf("%-8s %-16s %s\n", c.group.c_str(), c.globalName.c_str(), c.localName.c_str());
    // Macro rows: which run natively in this host.
    std::printf("\n%-16s %-16s %s\n", "macro row", "macro", "in this host");
    for (const wendu::CommandRow& row : wendu::CommandTable())
        if (row.macro)
            std::printf("%-16s %-16s %s\n", row.localName, row.macro,
                        host.macros().count(foldNameCase(row.macro)) ? "native" : "not available");
    zcrxEntryPoint(2, &application);
    wendu::setHost(nullptr);
    return kDone;
}

int convert(const std::string& in, const std::string& out) {
    Database db;
    if (!loadDrawing(in, db)) return kUnusable;
    WriteResult written = writeDxfFile(db, out);
    if (!written.ok) {
        std::fprintf(stderr, "wendu: %s\n", written.error.c_str());
        return kUnusable;
    }
    return kDone;
}

// Numbers separated by `separator`, all finite; empty when the text is not exactly that.
std::vector<double> numbers(const std::string& text, char separator, std::size_t count) {
    std::vector<double> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        std::string part = text.substr(start, end - start);
        char* stop = nullptr;
        double d = std::strtod(part.c_str(), &stop);
        if (part.empty() || *stop != '\0' || !std::isfinite(d)) return {};
        out.push_back(d);
        start = end + 1;
    }
    return out.size() == count ? out : std::vector<double>{};
}

int plot(const Arguments& a) {
    if (a.positional.size() != 1 || a.out.empty()) return usage();
    auto format = plotFormatOf(a.out);
    if (!format) {
        std::fprintf(stderr, "wendu: %s: unknown picture format (use .png, .svg or .pdf)\n",
                     a.out.c_str());
        return kUnusable;
    }
    RenderOptions options;
    if (!a.size.empty()) {
        auto wh = numbers(a.size, 'x', 2);
        if (wh.empty() || wh[0] < 8 || wh[1] < 8 || wh[0] > 20000 || wh[1] > 20000) {
            std::fprintf(stderr, "wendu: --size needs WxH, 8 to 20000 each (e.g. 1600x1200)\n");
            return kUnusable;
        }
        options.width = static_cast<int>(wh[0]);
        options.height = static_cast<int>(wh[1]);
    }
    if (!a.window.empty()) {
        auto w = numbers(a.window, ',', 4);
        if (w.empty() || w[0] == w[2] || w[1] == w[3]) {
            std::fprintf(stderr, "wendu: --window needs x1,y1,x2,y2 of a non-empty window\n");
            return kUnusable;
        }
        options.window = wendu::Extents{{std::min(w[0], w[2]), std::min(w[1], w[3]), 0},
                                        {std::max(w[0], w[2]), std::max(w[1], w[3]), 0}};
    }
    // Texts in the fonts a run measures them with: the installation folder's first.
    std::string fonts = a.host.installDir;
    if (const char* env = std::getenv("WENDU_INSTALL_DIR"); fonts.empty() && env && *env)
        fonts = env;
    if (fonts.empty()) fonts = a.host.shippedDataDir;
    TextMetrics metrics(fontFoldersOf(fonts));
    options.metrics = &metrics;
    Database db;
    if (!loadDrawing(a.positional[0], db)) return kUnusable;
    RenderResult r = renderToFile(db, a.out, *format, options);
    if (!r.ok) {
        std::fprintf(stderr, "wendu: %s: %s\n", a.positional[0].c_str(), r.error.c_str());
        std::error_code ec;
        std::filesystem::remove(a.out, ec);
        return kUnusable;
    }
    std::printf("Plotted %s\n", a.out.c_str());
    return kDone;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> raw(argv + 1, argv + argc);
    if (raw.empty()) return usage();
    std::string command = raw[0];
    if (command == "schedule")
        return wendu::app::ScheduleProgram({raw.begin() + 1, raw.end()}, shippedDataDir());
    Arguments a = parse(std::vector<std::string>(raw.begin() + 1, raw.end()));
    if (!a.ok) return usage();
    if (command == "run") {
        if (a.positional.size() != 1) return usage();
        std::string error;
        auto script = ScriptSource::fromFile(a.positional[0], error);
        if (!script) {
            std::fprintf(stderr, "wendu: %s\n", error.c_str());
            return kUnusable;
        }
        return session(a, *script, std::cout);
    }
    if (command == "shell") {
        if (!a.positional.empty()) return usage();
        a.host.desktop = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
        std::string history;
        if (const char* home = std::getenv("HOME")) history = std::string(home) + "/.wendu_history";
        TerminalSource terminal(history);
        return session(a, terminal, terminal.output());
    }
    if (command == "commands") return a.positional.empty() ? listCommands(a) : usage();
    if (command == "convert") {
        if (a.positional.size() != 2) return usage();
        return convert(a.positional[0], a.positional[1]);
    }
    if (command == "plot") return plot(a);
    std::fprintf(stderr, "wendu: unknown command \"%s\"\n", command.c_str());
    return usage();
}
