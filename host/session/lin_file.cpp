#include "host/session/lin_file.h"

#include <cmath>

#include "host/session/input_language.h"

namespace wendu::host {

namespace {

std::vector<std::string> splitTopLevel(std::string_view text) {
    // Commas split fields, except inside [...] and "...".
    std::vector<std::string> out;
    std::string current;
    int depth = 0;
    bool quoted = false;
    for (char c : text) {
        if (c == '"') quoted = !quoted;
        if (!quoted && c == '[') ++depth;
        if (!quoted && c == ']') --depth;
        if (c == ',' && depth == 0 && !quoted) {
            out.emplace_back(trim(current));
            current.clear();
        } else {
            current += c;
        }
    }
    out.emplace_back(trim(current));
    return out;
}

std::vector<std::string> splitComplex(std::string_view text) {
    std::vector<std::string> out;
    std::string current;
    bool quoted = false;
    for (char c : text) {
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) {
            out.emplace_back(trim(current));
            current.clear();
        } else {
            current += c;
        }
    }
    out.emplace_back(trim(current));
    return out;
}

// Parses "[...]" into the element; false with a reason when it is malformed.
bool parseComplex(const std::string& field, LinElement& e, std::string& why) {
    std::string inner = field.substr(1, field.size() - 2);
    auto parts = splitComplex(inner);
    if (parts.size() < 2) {
        why = "a text or shape element needs its text or shape and a style or file";
        return false;
    }
    if (parts[0].size() >= 2 && parts[0].front() == '"' && parts[0].back() == '"') {
        e.isText = true;
        e.text = parts[0].substr(1, parts[0].size() - 2);
    } else {
        e.isShape = true;
        e.text = parts[0];
    }
    e.style = parts[1];
    for (std::size_t i = 2; i < parts.size(); ++i) {
        std::string_view p = parts[i];
        auto eq = p.find('=');
        if (eq == std::string_view::npos) {
            why = "\"" + std::string(p) + "\" is not a key=value";
            return false;
        }
        std::string key(trim(p.substr(0, eq)));
        std::string_view value = trim(p.substr(eq + 1));
        bool absolute = false;
        if (!value.empty() && (value.back() == 'd' || value.back() == 'D')) value.remove_suffix(1);
        if (key == "A" || key == "a") absolute = true;
        auto v = parseNumber(value);
        if (!v) {
            why = "\"" + std::string(p) + "\" needs a number";
            return false;
        }
        if (sameName(key, "S"))
            e.scale = *v;
        else if (sameName(key, "R"))
            e.rotation = *v;
        else if (sameName(key, "A"))
            e.rotation = *v, e.absoluteRotation = absolute;
        else if (sameName(key, "X"))
            e.x = *v;
        else if (sameName(key, "Y"))
            e.y = *v;
        else {
            why = "unknown key \"" + key + "\"";
            return false;
        }
    }
    return true;
}

}  // namespace

LinParseResult parseLinFile(std::string_view text) {
    LinParseResult result;
    std::optional<LinDefinition> current;
    std::size_t lineNumber = 0, start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = trim(text.substr(start, end - start));
        ++lineNumber;
        start = end + 1;
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '*') {
            auto comma = line.find(',');
            current = LinDefinition{};
            current->name = std::string(
                trim(line.substr(1, comma == std::string_view::npos ? line.npos : comma - 1)));
            if (comma != std::string_view::npos)
                current->description = std::string(trim(line.substr(comma + 1)));
            if (current->name.empty()) {
                result.errors.push_back("line " + std::to_string(lineNumber) +
                                        ": a line type without a name");
                current.reset();
            }
            continue;
        }
        if (!current) {
            result.errors.push_back("line " + std::to_string(lineNumber) +
                                    ": a pattern without a \"*NAME\" line");
            continue;
        }
        auto fields = splitTopLevel(line);
        if (fields.empty() || !sameName(fields[0], "A")) {
            result.errors.push_back("line " + std::to_string(lineNumber) +
                                    ": a pattern begins with \"A,\"");
            current.reset();
            continue;
        }
        LinDefinition def = std::move(*current);
        current.reset();
        bool ok = true;
        for (std::size_t i = 1; i < fields.size() && ok; ++i) {
            const std::string& f = fields[i];
            std::string why;
            if (!f.empty() && f.front() == '[' && f.back() == ']') {
                if (def.elements.empty()) {
                    why = "a text or shape element must follow a length";
                    ok = false;
                } else {
                    // The element rides on the length before it, as drawing files store
                    // it (see addLinetype).
                    LinElement e;
                    ok = parseComplex(f, e, why);
                    if (ok) def.elements.push_back(e);
                }
            } else if (auto v = parseNumber(f)) {
                LinElement e;
                e.length = *v;
                def.elements.push_back(e);
            } else {
                why = "\"" + f + "\" is not a length";
                ok = false;
            }
            if (!ok) result.errors.push_back("line " + std::to_string(lineNumber) + ": " + why);
        }
        double patternLength = 0;
        for (const LinElement& e : def.elements) patternLength += std::fabs(e.length);
        if (ok && !std::isfinite(patternLength)) {
            result.errors.push_back("line " + std::to_string(lineNumber) +
                                    ": the pattern is too long");
            ok = false;
        }
        if (ok && !def.elements.empty()) result.definitions.push_back(std::move(def));
    }
    return result;
}

std::optional<LinDefinition> findLinetype(std::string_view text, const std::string& name) {
    for (auto& d : parseLinFile(text).definitions)
        if (sameName(d.name, name)) return d;
    return std::nullopt;
}

bool addLinetype(Database& db, const LinDefinition& def) {
    if (db.findRecord(TableId::Linetype, def.name)) return false;
    auto lt = std::make_unique<Linetype>();
    lt->name = def.name;
    lt->description = def.description;
    for (const LinElement& e : def.elements) {
        if (!e.isText && !e.isShape) {
            LinetypeElement el;
            el.length = e.length;
            lt->elements.push_back(el);
            lt->patternLength += std::fabs(e.length);
            continue;
        }
        // Text and shape elements are stored on the element before them.
        LinetypeElement& el = lt->elements.back();
        Handle style = 0;
        if (e.isText) {
            style = db.findRecord(TableId::Style, e.style);
            if (!style) style = db.findRecord(TableId::Style, "Standard");
            el.type = 2;
            el.text = e.text;
        } else {
            // A shape names its shape file; the file is a style with the shape flag.
            for (Handle h : db.table(TableId::Style).records)
                if (auto* s = db.getAs<TextStyle>(h);
                    s && (s->flags & 1) && sameName(s->font, e.style))
                    style = h;
            if (!style) {
                auto s = std::make_unique<TextStyle>();
                s->flags = 1;
                s->font = e.style;
                s->name.clear();
                style = db.addRecord(TableId::Style, std::move(s));
            }
            el.type = 4;
            el.shape = 1;
        }
        if (e.absoluteRotation) el.type |= 1;
        el.style = style;
        el.scale = e.scale;
        el.rotation = e.rotation;
        el.offsetX = e.x;
        el.offsetY = e.y;
    }
    db.addRecord(TableId::Linetype, std::move(lt));
    return true;
}

}  // namespace wendu::host
