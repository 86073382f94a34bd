// The `wendu` program: runs the plug-in in the headless host on a script or a terminal,
// lists its commands, converts and plots drawings. Each subcommand lives in a file of its
// own and is one row of the table below; the help texts are made from that table.
#include <cstdio>
#include <string>
#include <vector>

#include "app/subcommand.h"

namespace wendu::app {

const std::vector<Subcommand>& subcommands() {
    static const std::vector<Subcommand> table = {
        runSubcommand(),  shellSubcommand(),    commandsSubcommand(), convertSubcommand(),
        plotSubcommand(), scheduleSubcommand(), sweptSubcommand(),
    };
    return table;
}

const Subcommand* findSubcommand(const std::string& name) {
    for (const Subcommand& c : subcommands())
        if (c.name == name) return &c;
    return nullptr;
}

}  // namespace wendu::app

namespace {

using namespace wendu::app;

bool asksForHelp(const std::string& arg) {
    return arg == "--help" || arg == "-h";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::fputs(overviewText().c_str(), stderr);
        return kUnusable;
    }
    const std::string& first = args[0];
    if (asksForHelp(first)) {
        std::fputs(overviewText().c_str(), stdout);
        return kDone;
    }
    if (first == "--version" || first == "-V") {
        std::fputs(versionText().c_str(), stdout);
        return kDone;
    }
    if (first == "help") {
        if (args.size() == 1) {
            std::fputs(overviewText().c_str(), stdout);
            return kDone;
        }
        if (const Subcommand* c = findSubcommand(args[1])) {
            std::fputs(subcommandHelp(*c).c_str(), stdout);
            return kDone;
        }
        std::fprintf(stderr, "wendu: unknown command \"%s\"\nSee \"wendu --help\".\n",
                     args[1].c_str());
        return kUnusable;
    }
    const Subcommand* command = findSubcommand(first);
    if (!command) {
        std::fprintf(stderr, "wendu: unknown %s \"%s\"\nSee \"wendu --help\".\n",
                     first[0] == '-' ? "option" : "command", first.c_str());
        return kUnusable;
    }
    std::vector<std::string> rest(args.begin() + 1, args.end());
    for (const std::string& arg : rest)
        if (asksForHelp(arg)) {
            std::fputs(subcommandHelp(*command).c_str(), stdout);
            return kDone;
        }
    auto parsed = parseArguments(*command, rest);
    if (!parsed) return kUnusable;
    return command->run(*parsed);
}
