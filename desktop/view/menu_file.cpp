#include "desktop/view/menu_file.h"

#include <sstream>

#include "host/session/input_language.h"

namespace wendu::desktop {

namespace {

bool startsWith(std::string_view text, std::string_view start) {
    return text.size() >= start.size() && host::sameName(text.substr(0, start.size()), start);
}

std::vector<std::string> macroLines(std::string_view macro) {
    while (startsWith(macro, "^C")) macro.remove_prefix(2);
    std::vector<std::string> lines;
    std::string line;
    for (char c : macro) {
        if (c == ';') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!std::string(host::trim(line)).empty() || lines.empty())
        lines.push_back(std::string(host::trim(line)));
    if (lines.size() == 1 && lines[0].empty()) lines.clear();
    return lines;
}

}  // namespace

MenuFile parseMenuFile(const std::string& text) {
    MenuFile file;
    std::istringstream in(text);
    std::string raw;
    std::vector<MenuItem*> open;  // the pop-up and the sub-menus items go into
    bool titled = false;
    while (std::getline(in, raw)) {
        std::string_view line = host::trim(raw);
        if (line.empty() || startsWith(line, "//")) continue;
        if (startsWith(line, "***MENUGROUP=")) {
            file.group = std::string(host::trim(line.substr(13)));
            continue;
        }
        if (startsWith(line, "***POP")) {
            file.popups.push_back({});
            file.popups.back().submenu = true;
            open = {&file.popups.back()};
            titled = false;
            continue;
        }
        if (startsWith(line, "***")) {
            open.clear();
            continue;
        }
        if (open.empty() || startsWith(line, "**")) continue;
        // "ID_NAME [label]macro"
        auto bracket = line.find('[');
        auto close = line.find(']', bracket == std::string_view::npos ? 0 : bracket);
        if (bracket == std::string_view::npos || close == std::string_view::npos) continue;
        std::string label(line.substr(bracket + 1, close - bracket - 1));
        std::string_view macro = line.substr(close + 1);
        if (!titled) {
            open.front()->label = label;
            titled = true;
            continue;
        }
        MenuItem item;
        if (label.rfind("--", 0) == 0) {
            item.separator = true;
            open.back()->items.push_back(item);
            continue;
        }
        if (label.rfind("->", 0) == 0) {
            item.label = label.substr(2);
            item.submenu = true;
            open.back()->items.push_back(item);
            open.push_back(&open.back()->items.back());
            continue;
        }
        int closes = 0;
        while (label.rfind("<-", 0) == 0) label = label.substr(2), ++closes;
        item.label = label;
        item.lines = macroLines(macro);
        open.back()->items.push_back(item);
        for (; closes > 0 && open.size() > 1; --closes) open.pop_back();
    }
    return file;
}

int commandCount(const std::vector<MenuItem>& items) {
    int n = 0;
    for (const MenuItem& i : items) n += i.submenu ? commandCount(i.items) : !i.lines.empty();
    return n;
}

}  // namespace wendu::desktop
