// What HELP says about the commands: one line for each host command with the questions it
// asks, and one line for each command of the plug-in.
#pragma once

#include <string>
#include <vector>

namespace wendu::host {

struct HostCommandHelp {
    const char* name;
    const char* summary;
    const char* prompts;  // the questions in order, as the command asks them
};

// The host's own commands, in the order HELP lists them.
const std::vector<HostCommandHelp>& hostCommandHelp();

// A line about a command of the plug-in by its global name; empty when there is none.
std::string pluginCommandSummary(const std::string& globalName);

}  // namespace wendu::host
