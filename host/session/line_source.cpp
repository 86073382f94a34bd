#include "host/session/line_source.h"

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

int TerminalSource::FreshLine::overflow(int c) {
    if (c == EOF) return 0;
    if (atLineStart && c == '\n') {
        atLineStart = false;
        return c;
    }
    atLineStart = false;
    return target_->sputc(static_cast<char>(c));
}

TerminalSource::TerminalSource(std::string historyFile)
    : historyFile_(std::move(historyFile)), buffer_(std::cout.rdbuf()), out_(&buffer_) {
    using_history();
    if (!historyFile_.empty()) read_history(historyFile_.c_str());
}

TerminalSource::~TerminalSource() {
    if (!historyFile_.empty()) write_history(historyFile_.c_str());
}

std::optional<std::string> TerminalSource::next(const std::string& prompt) {
    // Everything up to the prompt's last line break is printed; the editor shows the rest.
    std::string shown = prompt;
    auto cut = shown.find_last_of('\n');
    if (cut != std::string::npos) {
        out_ << shown.substr(0, cut + 1);
        shown = shown.substr(cut + 1);
    }
    out_.flush();
    std::optional<std::string> line;
    if (!isatty(STDIN_FILENO)) {
        std::fputs(shown.c_str(), stdout);
        std::fflush(stdout);
        std::string text;
        if (std::getline(std::cin, text)) {
            if (!text.empty() && text.back() == '\r') text.pop_back();
            line = text;
        }
    } else if (char* raw = readline(shown.c_str())) {
        line = std::string(raw);
        std::free(raw);
        if (!line->empty()) add_history(line->c_str());
    }
    buffer_.atLineStart = line.has_value();
    return line;
}

}  // namespace wendu::host
