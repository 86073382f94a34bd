#include "host/session/registry_file.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace wendu::host {

namespace {

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Values are kept on one line each: line breaks and backslashes are escaped.
std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::string unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            char n = text[++i];
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::string defaultRegistryPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config && *config) {
        base = config;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.config";
    } else {
        return {};
    }
    return base + "/wendu/registry.ini";
}

RegistryFile::RegistryFile(std::string path) : path_(std::move(path)) {
    if (path_.empty()) return;
    std::ifstream in(path_);
    std::string line, current;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            current = upper(line.substr(1, line.size() - 2));
            sections_[current];
            continue;
        }
        auto eq = line.find('=');
        if (eq == std::string::npos || current.empty()) continue;
        sections_[current][upper(line.substr(0, eq))] = unescape(line.substr(eq + 1));
    }
}

std::string RegistryFile::section(RegistryRoot root, const std::string& key) {
    std::string k = key;
    while (!k.empty() && k.back() == '\\') k.pop_back();
    return upper(
        (root == RegistryRoot::LocalMachine ? "HKEY_LOCAL_MACHINE\\" : "HKEY_CURRENT_USER\\") + k);
}

bool RegistryFile::keyExists(RegistryRoot root, const std::string& key) const {
    return sections_.count(section(root, key)) != 0;
}

bool RegistryFile::createKey(RegistryRoot root, const std::string& key) {
    sections_[section(root, key)];
    return save();
}

std::optional<std::string> RegistryFile::read(RegistryRoot root, const std::string& key,
                                              const std::string& value) const {
    auto s = sections_.find(section(root, key));
    if (s == sections_.end()) return std::nullopt;
    auto v = s->second.find(upper(value));
    if (v == s->second.end()) return std::nullopt;
    return v->second;
}

bool RegistryFile::write(RegistryRoot root, const std::string& key, const std::string& value,
                         const std::string& text) {
    sections_[section(root, key)][upper(value)] = text;
    return save();
}

bool RegistryFile::save() const {
    if (path_.empty()) return true;
    std::error_code ec;
    auto folder = std::filesystem::path(path_).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    std::string temp = path_ + ".new";
    {
        std::ofstream out(temp, std::ios::trunc);
        if (!out) return false;
        for (const auto& [name, values] : sections_) {
            out << '[' << name << "]\n";
            for (const auto& [k, v] : values) out << k << '=' << escape(v) << '\n';
            out << '\n';
        }
        if (!out.flush()) return false;
    }
    std::filesystem::rename(temp, path_, ec);
    return !ec;
}

}  // namespace wendu::host
