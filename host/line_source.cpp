#include "host/line_source.h"

#include <editline/readline.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

namespace wendu::host {

ScriptSource::ScriptSource(std::string name, const std::string& text) : name_(std::move(name)) {
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines_.push_back(line);
    }
}

std::unique_ptr<ScriptSource> ScriptSource::fromFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the script " + path;
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    return std::make_unique<ScriptSource>(path, text.str());
}

std::optional<std::string> ScriptSource::next(const std::string&) {
    if (index_ >= lines_.size()) return std::nullopt;
    return lines_[index_++];
}

std::string ScriptSource::where() const {
    return name_ + ":" + std::to_string(index_);
}

TerminalSource::TerminalSource(std::string historyFile) : historyFile_(std::move(historyFile)) {
    using_history();
    if (!historyFile_.empty()) read_history(historyFile_.c_str());
}

TerminalSource::~TerminalSource() {
    if (!historyFile_.empty()) write_history(historyFile_.c_str());
}

std::optional<std::string> TerminalSource::next(const std::string& prompt) {
    // The prompt may start with line breaks: print them, and let the editor show the last
    // line of it, as a CAD command line does.
    std::string shown = prompt;
    auto cut = shown.find_last_of('\n');
    if (cut != std::string::npos) {
        std::fwrite(shown.data(), 1, cut + 1, stdout);
        std::fflush(stdout);
        shown = shown.substr(cut + 1);
    }
    if (!isatty(STDIN_FILENO)) {
        std::fputs(shown.c_str(), stdout);
        std::fflush(stdout);
        std::string line;
        if (!std::getline(std::cin, line)) return std::nullopt;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    }
    char* raw = readline(shown.c_str());
    if (!raw) return std::nullopt;
    std::string line(raw);
    std::free(raw);
    if (!line.empty()) add_history(line.c_str());
    return line;
}

}  // namespace wendu::host
