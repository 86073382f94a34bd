#include "controls/file_path.h"

#include "core/host.h"

namespace wendu {

namespace {

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

std::size_t lastSeparator(const std::string& text) {
    return text.find_last_of("\\/");
}

// The file name without its extension and its dot.
std::string titleOf(const std::string& name) {
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 == name.size()) return name;
    return name.substr(0, dot);
}

// A text ending with ".." loses its last two pieces (the ".." and the folder before it) with
// the separator before them; the rest keeps its own separators.
std::string normalised(const std::string& text) {
    if (text.size() < 2 || text.compare(text.size() - 2, 2, "..") != 0) return text;
    std::vector<std::size_t> separators;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (isSeparator(text[i])) separators.push_back(i);
    // Fewer than three pieces: nothing is left.
    if (separators.size() < 2) return {};
    return text.substr(0, separators[separators.size() - 2]);
}

}  // namespace

FilePath::FilePath(const std::string& text) : text_(normalised(text)) {}

FilePath::FilePath(const std::string& folder, const std::string& name,
                   const std::string& extension) {
    std::string joined = folder;
    if (joined.empty() || !isSeparator(joined.back())) joined += '\\';
    text_ = normalised(joined + name + extension);
}

std::string FilePath::fileName() const {
    std::size_t cut = lastSeparator(text_);
    return cut == std::string::npos ? text_ : text_.substr(cut + 1);
}

std::string FilePath::extension() const {
    std::string name = fileName();
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string FilePath::title() const {
    return titleOf(fileName());
}

std::string FilePath::folder() const {
    if (isFolder()) return text_;
    if (!currentHost().fileExists(text_)) return {};
    std::size_t cut = lastSeparator(text_);
    return cut == std::string::npos ? std::string() : text_.substr(0, cut + 1);
}

bool FilePath::exists() const {
    if (text_.empty()) return false;
    return currentHost().fileExists(text_) || currentHost().folderExists(text_);
}

std::vector<std::string> FilePath::subfolders() const {
    std::vector<std::string> out;
    if (text_.empty()) return out;
    for (std::string& name : currentHost().listFolders(text_))
        if (name != "." && name != "..") out.push_back(std::move(name));
    return out;
}

std::vector<std::string> FilePath::fileTitles(const std::string& pattern) const {
    std::vector<std::string> out;
    if (text_.empty()) return out;
    for (const std::string& name : currentHost().listFiles(text_, "*" + pattern))
        out.push_back(titleOf(name));
    return out;
}

bool FilePath::browse() {
    std::optional<std::string> picked = currentHost().browseForFolder("");
    if (!picked || picked->empty()) return false;
    text_ = *picked;
    return true;
}

}  // namespace wendu
