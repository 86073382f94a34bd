// What every subcommand of the `wendu` program is made of: its name, its usage, its options
// with their defaults and the function that runs it. The help texts are made from the same
// table that parses the options, so the two cannot disagree.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wendu::app {

// Exit statuses of the program.
constexpr int kDone = 0, kStopped = 1, kUnusable = 2;

struct OptionDeclaration {
    std::string name;          // "--out"
    std::string value;         // what follows it ("FILE"); empty: a flag
    std::string help;          // one line
    std::string defaultValue;  // shown as "(default: ...)"; empty: none shown
};

struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;  // options given with their values; flags ""
    bool has(const std::string& option) const { return values.count(option) != 0; }
    std::string value(const std::string& option) const {
        auto it = values.find(option);
        return it == values.end() ? std::string() : it->second;
    }
};

struct Subcommand {
    std::string name;         // "run"
    std::string synopsis;     // "SCRIPT [--drawing IN.dxf] [--out OUT.dxf] [options]"
    std::string summary;      // one line for the overview
    std::string description;  // the paragraphs of `wendu NAME --help`
    std::vector<OptionDeclaration> options;
    int (*run)(const Arguments&) = nullptr;
};

// The options of `args` as `command` declares them; none (with a message naming the option
// and pointing to --help) when one is unknown or lacks its value.
std::optional<Arguments> parseArguments(const Subcommand& command,
                                        const std::vector<std::string>& args);
// "wendu NAME: MESSAGE", then where to read more; the status of unusable arguments.
int argumentError(const Subcommand& command, const std::string& message);

// The subcommands, in the order the overview lists them (app/main.cpp).
const std::vector<Subcommand>& subcommands();
const Subcommand* findSubcommand(const std::string& name);

// Help texts (app/help.cpp).
std::string overviewText();                       // wendu --help
std::string subcommandHelp(const Subcommand& c);  // wendu NAME --help
std::string versionText();                        // wendu --version

// Each subcommand in its own file.
Subcommand runSubcommand();       // app/session_command.cpp
Subcommand shellSubcommand();     // app/session_command.cpp
Subcommand commandsSubcommand();  // app/list_commands.cpp
Subcommand convertSubcommand();   // app/convert_command.cpp
Subcommand plotSubcommand();      // app/plot_command.cpp
Subcommand scheduleSubcommand();  // app/schedule_command.cpp
Subcommand sweptSubcommand();     // app/swept_command.cpp

}  // namespace wendu::app
