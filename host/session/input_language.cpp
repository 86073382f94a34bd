#include "host/session/input_language.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace wendu::host {

std::string_view trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

bool isComment(std::string_view line) {
    line = trim(line);
    return !line.empty() && line.front() == ';';
}

bool isCancel(std::string_view line) {
    return sameName(trim(line), "*cancel*");
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::optional<double> parseNumber(std::string_view text) {
    text = trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

namespace {

std::vector<std::string_view> splitAt(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == separator) {
            parts.push_back(trim(text.substr(start, i - start)));
            start = i + 1;
        }
    return parts;
}

// A relative point far out may overflow: it answers nothing.
Parsed<Vec3> finitePoint(const Vec3& p, std::string_view line) {
    if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) return Parsed<Vec3>::ok(p);
    return Parsed<Vec3>::fail("\"" + std::string(trim(line)) + "\" lies out of range");
}

}  // namespace

Parsed<Vec3> parsePoint(std::string_view line, const Vec3& last) {
    std::string_view text = trim(line);
    if (text.empty()) return Parsed<Vec3>::fail("a point is needed");
    bool relative = text.front() == '@';
    if (relative) text.remove_prefix(1);
    if (relative && text.find('<') != std::string_view::npos) {
        auto parts = splitAt(text, '<');
        auto d = parts.size() == 2 ? parseNumber(parts[0]) : std::nullopt;
        auto a = parts.size() == 2 ? parseNumber(parts[1]) : std::nullopt;
        if (!d || !a)
            return Parsed<Vec3>::fail("\"" + std::string(trim(line)) +
                                      "\" is not a polar point (@distance<angle)");
        double r = *a * M_PI / 180.0;
        return finitePoint({last.x + *d * std::cos(r), last.y + *d * std::sin(r), last.z}, line);
    }
    auto parts = splitAt(text, ',');
    if (parts.size() != 2 && parts.size() != 3)
        return Parsed<Vec3>::fail("\"" + std::string(trim(line)) +
                                  "\" is not a point (x,y or x,y,z)");
    Vec3 p;
    double* coordinates[] = {&p.x, &p.y, &p.z};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        auto v = parseNumber(parts[i]);
        if (!v)
            return Parsed<Vec3>::fail("\"" + std::string(trim(line)) +
                                      "\" is not a point (x,y or x,y,z)");
        *coordinates[i] = *v;
    }
    if (relative) {
        p.x += last.x, p.y += last.y;
        p.z += last.z;
    }
    return finitePoint(p, line);
}

std::vector<std::string> splitKeywords(std::string_view keywords) {
    std::vector<std::string> out;
    for (auto part : splitAt(keywords, ' '))
        if (!part.empty()) out.emplace_back(part);
    return out;
}

Parsed<std::string> matchKeyword(std::string_view line, const std::vector<std::string>& keywords) {
    std::string_view text = trim(line);
    std::string list;
    for (const auto& k : keywords) list += (list.empty() ? "" : "/") + k;
    if (text.empty()) return Parsed<std::string>::fail("a keyword is needed: " + list);
    const std::string* found = nullptr;
    int matches = 0;
    for (const auto& k : keywords) {
        if (sameName(k, text)) return Parsed<std::string>::ok(k);
        if (k.size() > text.size() && sameName(std::string_view(k).substr(0, text.size()), text)) {
            found = &k;
            ++matches;
        }
    }
    if (matches == 1) return Parsed<std::string>::ok(*found);
    if (matches > 1)
        return Parsed<std::string>::fail("\"" + std::string(text) + "\" is ambiguous: " + list);
    return Parsed<std::string>::fail("\"" + std::string(text) + "\" is not one of " + list);
}

Parsed<SelectionItem> parseSelectionItem(std::string_view line, const Vec3& last) {
    std::string_view text = trim(line);
    SelectionItem item;
    if (sameName(text, "last")) {
        item.kind = SelectionItem::Last;
        return Parsed<SelectionItem>::ok(item);
    }
    if (sameName(text, "all")) {
        item.kind = SelectionItem::All;
        return Parsed<SelectionItem>::ok(item);
    }
    for (auto [word, kind] : {std::pair{std::string_view("window"), SelectionItem::Window},
                              std::pair{std::string_view("crossing"), SelectionItem::Crossing}}) {
        if (text.size() > word.size() && sameName(text.substr(0, word.size()), word) &&
            std::isspace(static_cast<unsigned char>(text[word.size()]))) {
            std::string_view rest = trim(text.substr(word.size()));
            auto space = rest.find_first_of(" \t");
            if (space == std::string_view::npos)
                return Parsed<SelectionItem>::fail(std::string(word) + " needs two corners: " +
                                                   std::string(word) + " x1,y1 x2,y2");
            auto a = parsePoint(rest.substr(0, space), last);
            auto b = parsePoint(rest.substr(space + 1), last);
            if (!a.value) return Parsed<SelectionItem>::fail(a.error);
            if (!b.value) return Parsed<SelectionItem>::fail(b.error);
            item.kind = kind;
            item.a = *a.value;
            item.b = *b.value;
            return Parsed<SelectionItem>::ok(item);
        }
    }
    auto p = parsePoint(text, last);
    if (!p.value)
        return Parsed<SelectionItem>::fail("\"" + std::string(text) +
                                           "\" selects nothing: give a point, last, all, "
                                           "window x1,y1 x2,y2 or crossing x1,y1 x2,y2");
    item.kind = SelectionItem::Point;
    item.a = *p.value;
    return Parsed<SelectionItem>::ok(item);
}

Parsed<DialogLine> parseDialogLine(std::string_view line) {
    std::string_view text = trim(line);
    DialogLine d;
    if (text.size() > 6 && sameName(text.substr(0, 5), "press") &&
        std::isspace(static_cast<unsigned char>(text[5]))) {
        d.press = true;
        d.control = std::string(trim(text.substr(6)));
        return Parsed<DialogLine>::ok(d);
    }
    auto eq = text.find('=');
    if (eq == std::string_view::npos || trim(text.substr(0, eq)).empty())
        return Parsed<DialogLine>::fail(
            "a dialog line is \"<control> = <value>\" or \"press <button>\"");
    d.control = std::string(trim(text.substr(0, eq)));
    d.value = std::string(trim(text.substr(eq + 1)));
    return Parsed<DialogLine>::ok(d);
}

}  // namespace wendu::host
