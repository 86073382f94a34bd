#include "host/session/line_source.h"

#include <editline/readline.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "host/database/text_checks.h"

namespace wendu::host {

namespace {

// Set by SIGINT (Ctrl-C); the terminal source reads it as a cancel.
volatile std::sig_atomic_t interrupted = 0;
void onInterrupt(int) {
    interrupted = 1;
}

// What the line editor reads a key with. Ctrl-C and a lone Escape (no key of a sequence such
// as an arrow's within 30 ms) end the line as a cancel.
bool cancelLine = false;
int pushedBack = -1;
int readKey(FILE*) {
    if (pushedBack >= 0) {
        int c = pushedBack;
        pushedBack = -1;
        return c;
    }
    for (;;) {
        if (interrupted) {
            interrupted = 0;
            cancelLine = true;
            return '\n';
        }
        unsigned char c = 0;
        ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n == 1) {
            if (c == 27) {
                pollfd more{STDIN_FILENO, POLLIN, 0};
                if (::poll(&more, 1, 30) <= 0) {
                    cancelLine = true;
                    return '\n';
                }
            }
            return c;
        }
        if (n == 0) return EOF;
        if (errno != EINTR) return EOF;
    }
}

std::function<std::vector<std::string>()> commandNames;
bool atCommandPrompt = false;

// The command names starting with `typed` (case ignored), shortest first: "W_Li" offers
// W_Linie before W_Likwidacja.
std::vector<std::string> commandsStartingWith(const std::string& typed) {
    std::vector<std::string> matches;
    if (!commandNames) return matches;
    for (const std::string& name : commandNames()) {
        if (name.size() < typed.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < typed.size() && same; ++i)
            same = std::toupper(static_cast<unsigned char>(name[i])) ==
                   std::toupper(static_cast<unsigned char>(typed[i]));
        if (same && std::find(matches.begin(), matches.end(), name) == matches.end())
            matches.push_back(name);
    }
    std::sort(matches.begin(), matches.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return matches;
}

// Tab completes the command name to one match; Tab again offers the next one, as CAD command
// lines cycle through their suggestions.
std::string cyclePrefix, cycleOffered;
std::size_t cycleIndex = 0;

char** completeLine(const char* text, int start, int) {
    // The first word at the command prompt is a command name; elsewhere file names.
    if (!atCommandPrompt || start != 0) {
        rl_completion_append_character = ' ';
        return nullptr;
    }
    const std::string typed = text;
    if (typed.empty() || typed != cycleOffered) {
        cyclePrefix = typed;
        cycleIndex = 0;
    } else {
        ++cycleIndex;
    }
    std::vector<std::string> matches = commandsStartingWith(cyclePrefix);
    if (matches.empty()) return nullptr;
    cycleOffered = matches[cycleIndex % matches.size()];
    rl_completion_append_character = '\0';
    auto** result = static_cast<char**>(std::malloc(2 * sizeof(char*)));
    result[0] = ::strdup(cycleOffered.c_str());
    result[1] = nullptr;
    return result;
}

bool onlyEscapes(const std::string& line) {
    return !line.empty() && line.find_first_not_of("\x1b \t") == std::string::npos &&
           line.find('\x1b') != std::string::npos;
}

}  // namespace

ScriptSource::ScriptSource(std::string name, const std::string& text) : name_(std::move(name)) {
    std::string line;
    // A byte-order mark (editors on some systems save one) is not part of the first line.
    std::istringstream in(text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text);
    while (std::getline(in, line)) {
        // CR LF, and CR CR LF from a line-end conversion done twice.
        while (!line.empty() && line.back() == '\r') line.pop_back();
        if (fault_.empty())
            if (std::string why = singleLineTextFault(line); !why.empty()) {
                fault_ = "line " + std::to_string(lines_.size() + 1) + ": " + why;
                faultLine_ = lines_.size();
            }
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
    auto script = std::make_unique<ScriptSource>(path, text.str());
    if (!script->fault().empty()) {
        error = "the script " + path + " cannot be run: " + script->fault();
        return nullptr;
    }
    return script;
}

std::optional<std::string> ScriptSource::next(const std::string&) {
    if (index_ >= lines_.size() || index_ == faultLine_) return std::nullopt;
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
    // Ctrl-C interrupts the wait for a key (no restart) and cancels; it never ends the
    // program. The line editor leaves signals to us.
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    rl_catch_signals = 0;
    rl_getc_function = readKey;
    rl_attempted_completion_function = completeLine;
    // The editor starts with the history: after the key reader is set, which it takes then.
    using_history();
    if (!historyFile_.empty()) read_history(historyFile_.c_str());
}

TerminalSource::~TerminalSource() {
    if (!historyFile_.empty()) write_history(historyFile_.c_str());
    std::signal(SIGINT, SIG_DFL);
}

void TerminalSource::setCommandNames(std::function<std::vector<std::string>()> names) {
    commandNames = std::move(names);
}

void TerminalSource::setWaitHooks(std::function<void()> waiting, std::function<void()> working) {
    waiting_ = std::move(waiting);
    working_ = std::move(working);
}

std::string TerminalSource::separated(const std::string& prompt) {
    if (prompt.empty()) return prompt;
    const unsigned char last = static_cast<unsigned char>(prompt.back());
    if (std::isspace(last)) return prompt;
    if (last == ':' || last == '>' || last == '?' || last == ']') return prompt + " ";
    return prompt + ": ";
}

std::optional<std::string> TerminalSource::next(const std::string& prompt) {
    // Ctrl-C pressed while a command worked cancels its next question.
    if (interrupted) {
        interrupted = 0;
        buffer_.atLineStart = false;
        return std::string("*cancel*");
    }
    // Everything up to the prompt's last line break is printed; the editor shows the rest.
    std::string shown = prompt;
    auto cut = shown.find_last_of('\n');
    if (cut != std::string::npos) {
        out_ << shown.substr(0, cut + 1);
        shown = shown.substr(cut + 1);
    }
    shown = separated(shown);
    out_.flush();
    atCommandPrompt = shown.rfind("Command:", 0) == 0;
    if (waiting_) waiting_();
    std::optional<std::string> line;
    cancelLine = false;
    if (!isatty(STDIN_FILENO)) {
        std::fputs(shown.c_str(), stdout);
        std::fflush(stdout);
        std::string text;
        if (std::getline(std::cin, text)) {
            while (!text.empty() && text.back() == '\r') text.pop_back();
            line = text;
        } else if (interrupted) {
            interrupted = 0;
            std::cin.clear();
            line = std::string("*cancel*");
        }
    } else if (char* raw = readline(shown.c_str())) {
        line = std::string(raw);
        std::free(raw);
        if (cancelLine) {
            line = "*cancel*";
        } else if (!line->empty()) {
            add_history(line->c_str());
        }
    } else if (cancelLine || interrupted) {
        // An editor that gives up its line on Ctrl-C: a cancel all the same.
        interrupted = 0;
        line = "*cancel*";
    }
    if (working_) working_();
    if (line && onlyEscapes(*line)) line = "*cancel*";
    if (line)
        if (std::string why = singleLineTextFault(*line); !why.empty()) {
            // Asked again: what is not text never reaches the drawing.
            out_ << "\nThe line typed cannot be taken: " << why << ". Type it again.\n";
            return next(prompt);
        }
    buffer_.atLineStart = line.has_value();
    return line;
}

}  // namespace wendu::host
