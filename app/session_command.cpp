// `wendu run` and `wendu shell`: the plug-in loaded into the headless host on a drawing,
// the commands read from a script or typed at a terminal.
#include <editline/readline.h>
#include <pthread.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <thread>

#include "app/load_drawing.h"
#include "app/shipped_data.h"
#include "app/subcommand.h"
#include "core/entry_point.h"
#include "host/dxf/dxf_writer.h"
#include "host/geometry/drawing_view.h"
#include "host/session/headless_host.h"
#include "host/session/registry_file.h"

namespace wendu::app {

namespace {

using namespace wendu::host;

std::vector<OptionDeclaration> sessionOptions(bool script) {
    std::vector<OptionDeclaration> options = {
        {"--drawing", "IN.dxf", "the drawing to start from", "a new drawing in metres"},
        {"--out", "OUT.dxf",
         script ? "where the drawing is saved when the script has run"
                : "where SAVE and QSAVE write the drawing",
         "not saved"},
        {"--install-dir", "DIR", "the installation folder",
         "$WENDU_INSTALL_DIR, then the registry's \"Path\", then the shipped data/"},
        {"--registry", "FILE", "the registry file the dialogs keep their choices in",
         "~/.config/wendu/registry.ini"},
        {"--pickbox", "D", "how far from a picked point an entity is found, drawing units", "0.5"},
    };
    if (script) options.push_back({"--echo", "", "print each answer after its prompt", "off"});
    options.push_back({"--force", "",
                       "save over the --drawing read even when its repairs left records out",
                       "off"});
    return options;
}

// The host's options from the arguments; none (with a message) when one is unusable.
std::optional<HostOptions> hostOptions(const Subcommand& command, const Arguments& a) {
    HostOptions o;
    o.registryFile = a.has("--registry") ? a.value("--registry") : defaultRegistryPath();
    o.shippedDataDir = shippedDataDir();
    o.installDir = a.value("--install-dir");
    o.echo = a.has("--echo");
    o.outPath = a.value("--out");
    if (a.has("--pickbox")) {
        const std::string text = a.value("--pickbox");
        char* end = nullptr;
        double d = std::strtod(text.c_str(), &end);
        if (end == text.c_str() || *end != '\0' || !(d > 0) || !std::isfinite(d)) {
            argumentError(command, "--pickbox needs a positive number, not \"" + text + "\"");
            return std::nullopt;
        }
        o.pickbox = d;
    }
    return o;
}

// Why the drawing could not be written to `path`; empty when it can. Checked before any work
// is done, so that the work is not lost at the end.
std::string unwritable(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p(path);
    fs::path folder = p.parent_path().empty() ? fs::path(".") : p.parent_path();
    if (fs::is_directory(p, ec)) return path + " is a folder";
    if (!fs::is_directory(folder, ec)) return "the folder " + folder.string() + " does not exist";
    if (fs::exists(p, ec) ? ::access(path.c_str(), W_OK) != 0 : ::access(folder.c_str(), W_OK) != 0)
        return path + " cannot be written (permission denied)";
    return {};
}

// Where a shell that ended unexpectedly left its drawing: beside the target, or in the
// current folder.
std::string recoveryPathOf(const std::string& out) {
    std::filesystem::path target(out.empty() ? std::string("wendu.dxf") : out);
    return (target.parent_path() / (target.stem().string() + ".recovered.dxf")).string();
}

// Loads the plug-in into a host on `input`, runs the commands and unloads it. `started` is
// called with the host once the plug-in is loaded.
int session(const Arguments& a, HostOptions options, LineSource& input, std::ostream& out,
            const std::function<void(HeadlessHost&)>& started = {}) {
    Database db;
    std::size_t dropped = 0;
    if (!loadDrawing(a.value("--drawing"), db, a.value("--out"), a.has("--force"), &dropped))
        return kUnusable;
    // SAVE, QSAVE and SAVEAS over a damaged input ask first; --force already agreed.
    if (dropped > 0 && !a.has("--force")) {
        options.damagedInput = a.value("--drawing");
        options.droppedRecords = dropped;
    }
    HeadlessHost host(db, input, out, options);
    wendu::setHost(&host);
    static int application = 0;
    zcrxEntryPoint(1, &application);
    if (started) started(host);
    bool ok = host.runCommands();
    zcrxEntryPoint(2, &application);
    wendu::setHost(nullptr);
    out.flush();
    if (!ok) {
        std::fprintf(stderr, "%s\n", host.error().c_str());
        return kStopped;
    }
    // QUIT (or Ctrl-D at a terminal) settled saving with the user already.
    if (a.has("--out") && !host.quitHandled()) {
        // A drawing that received content opens on it; a loaded drawing to which nothing was
        // added keeps its own view.
        if (host.receivedContent()) fitViewToModelSpace(db);
        WriteResult written = writeDxfFile(db, a.value("--out"));
        if (!written.ok) {
            std::fprintf(stderr, "wendu: %s\n", written.error.c_str());
            return kStopped;
        }
        std::printf("Saved %s\n", a.value("--out").c_str());
    }
    return kDone;
}

int runScript(const Arguments& a) {
    const Subcommand command = runSubcommand();
    if (a.positional.size() != 1) return argumentError(command, "needs one SCRIPT");
    auto options = hostOptions(command, a);
    if (!options) return kUnusable;
    std::string error;
    auto script = ScriptSource::fromFile(a.positional[0], error);
    if (!script) {
        std::fprintf(stderr, "wendu: %s\n", error.c_str());
        return kUnusable;
    }
    return session(a, *options, *script, std::cout);
}

// The drawing is worked on only while this is held; the shell lets go of it while it waits
// for a line, so that the recovery save of an unexpected end finds it whole.
std::mutex working;

int runShell(const Arguments& a) {
    const Subcommand command = shellSubcommand();
    if (!a.positional.empty())
        return argumentError(command, "takes no SCRIPT (use \"wendu run\" for scripts)");
    auto options = hostOptions(command, a);
    if (!options) return kUnusable;
    options->desktop = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    std::string history;
    if (const char* home = std::getenv("HOME")) history = std::string(home) + "/.wendu_history";

    // Typed work is not lost at the end for want of a place to save it: an --out that cannot
    // be written is refused before anything is typed. (A script can simply run again.)
    if (a.has("--out")) {
        if (std::string why = unwritable(a.value("--out")); !why.empty()) {
            std::fprintf(stderr, "wendu: --out %s: %s; nothing was run\n", a.value("--out").c_str(),
                         why.c_str());
            return kUnusable;
        }
    }
    // An earlier session that ended unexpectedly left its drawing here.
    const std::string recovered = recoveryPathOf(a.value("--out"));
    std::error_code ec;
    if (std::filesystem::exists(recovered, ec))
        std::printf(
            "A drawing saved when an earlier session ended unexpectedly is in %s\n"
            "(OPEN %s to go on with it; delete the file when done).\n",
            recovered.c_str(), recovered.c_str());

    // SIGTERM and SIGHUP go to a thread of their own, which saves unsaved work and ends.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    HeadlessHost* current = nullptr;
    std::mutex hostReady;
    std::thread([ending, &current, &hostReady] {
        int signal = 0;
        sigwait(&ending, &signal);
        std::lock_guard<std::mutex> lock(working);
        {
            std::lock_guard<std::mutex> ready(hostReady);
            if (current && current->modified()) current->saveRecovery();
        }
        std::fputs("\n", stdout);
        std::fflush(stdout);
        rl_deprep_terminal();
        std::_Exit(128 + signal);
    }).detach();

    working.lock();
    TerminalSource terminal(history);
    terminal.setWaitHooks([] { working.unlock(); }, [] { working.lock(); });
    int status = session(a, *options, terminal, terminal.output(), [&](HeadlessHost& host) {
        terminal.setCommandNames([&host] { return host.commandNames(); });
        std::lock_guard<std::mutex> ready(hostReady);
        current = &host;
    });
    {
        std::lock_guard<std::mutex> ready(hostReady);
        current = nullptr;
    }
    working.unlock();
    return status;
}

}  // namespace

Subcommand runSubcommand() {
    return {"run",
            "SCRIPT [--drawing IN.dxf] [--out OUT.dxf] [options]",
            "run a script of commands",
            "Loads the drawing (or starts a new one in metres), loads the plug-in, reads the\n"
            "commands and their answers from SCRIPT, one a line, unloads the plug-in and\n"
            "saves to --out when given; without --out nothing is written.\n"
            "Exit status: 0 done; 1 the script stopped on a line that does not answer its\n"
            "question (the message says FILE:LINE: reason, and no drawing is written);\n"
            "2 unusable arguments or an unreadable drawing.",
            sessionOptions(true),
            runScript};
}

Subcommand shellSubcommand() {
    return {"shell",
            "[--drawing IN.dxf] [--out OUT.dxf] [options]",
            "type commands at a terminal",
            "The same as \"wendu run\", typed at a terminal with line editing and history\n"
            "(~/.wendu_history); a bad answer is asked again. Type HELP for the commands.",
            sessionOptions(false),
            runShell};
}

}  // namespace wendu::app
