// Parsing a subcommand's arguments against the options it declares.
#include <cstdio>

#include "app/subcommand.h"

namespace wendu::app {

int argumentError(const Subcommand& command, const std::string& message) {
    std::fprintf(stderr, "wendu %s: %s\nSee \"wendu %s --help\".\n", command.name.c_str(),
                 message.c_str(), command.name.c_str());
    return kUnusable;
}

std::optional<Arguments> parseArguments(const Subcommand& command,
                                        const std::vector<std::string>& args) {
    Arguments a;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() < 2 || arg[0] != '-') {
            a.positional.push_back(arg);
            continue;
        }
        // "--name value" or "--name=value".
        std::string name = arg, inlineValue;
        bool hasInline = false;
        if (auto eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
            hasInline = true;
        }
        const OptionDeclaration* declared = nullptr;
        for (const OptionDeclaration& o : command.options)
            if (o.name == name) declared = &o;
        if (!declared) {
            argumentError(command, "unknown option " + name);
            return std::nullopt;
        }
        if (declared->value.empty()) {
            if (hasInline) {
                argumentError(command, name + " takes no value");
                return std::nullopt;
            }
            a.values[name] = "";
        } else if (hasInline) {
            a.values[name] = inlineValue;
        } else if (i + 1 < args.size()) {
            a.values[name] = args[++i];
        } else {
            argumentError(command, name + " needs a value (" + declared->value + ")");
            return std::nullopt;
        }
    }
    return a;
}

}  // namespace wendu::app
