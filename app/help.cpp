// The help texts of the `wendu` program, made from the table of subcommands and their
// options.
#include <algorithm>

#include "app/subcommand.h"

#ifndef WENDU_VERSION
#define WENDU_VERSION "unknown"
#endif

namespace wendu::app {

namespace {

std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

}  // namespace

std::string overviewText() {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const Subcommand& c : subcommands())
        rows.push_back(
            {"wendu " + c.name + (c.synopsis.empty() ? "" : " " + c.synopsis), c.summary});
    rows.push_back({"wendu help [COMMAND]", "this text, or one command's options"});
    rows.push_back({"wendu --version", "the version"});
    std::size_t width = 0;
    for (const auto& r : rows) width = std::max(width, r.first.size());
    std::string text = "usage: wendu COMMAND [ARGUMENTS] [OPTIONS]\n\n";
    for (const auto& [usage, summary] : rows)
        text += "  " + padded(usage, width) + "  " + summary + "\n";
    text += "\n\"wendu COMMAND --help\" lists the options of a command with their defaults.\n";
    return text;
}

std::string subcommandHelp(const Subcommand& c) {
    std::string text = "usage: wendu " + c.name + (c.synopsis.empty() ? "" : " " + c.synopsis) +
                       "\n\n" + c.description + "\n";
    if (!c.options.empty()) {
        std::size_t width = 0;
        auto head = [](const OptionDeclaration& o) {
            return o.name + (o.value.empty() ? "" : " " + o.value);
        };
        for (const OptionDeclaration& o : c.options) width = std::max(width, head(o).size());
        text += "\noptions:\n";
        for (const OptionDeclaration& o : c.options) {
            std::string line = "  " + padded(head(o), width) + "  " + o.help;
            if (!o.defaultValue.empty()) {
                // A long default goes on a line of its own, under the help.
                std::string d = "(default: " + o.defaultValue + ")";
                if (line.size() + 1 + d.size() > 96)
                    line += "\n" + std::string(width + 4, ' ') + d;
                else
                    line += " " + d;
            }
            text += line + "\n";
        }
    }
    return text;
}

std::string versionText() {
    return std::string("wendu ") + WENDU_VERSION + "\n";
}

}  // namespace wendu::app
