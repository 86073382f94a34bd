#include "signs/sign_catalogue.h"

#include "core/host.h"
#include "core/install_paths.h"
#include "records/text_compare.h"

namespace wendu {

namespace {

// Deeper folders are not looked into: a link that leads back up must not make the walk endless.
constexpr int kMaxCategoryDepth = 32;

bool endsWithSeparator(const std::string& path) {
    return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

void collectFolders(const std::string& folder, int depth, std::vector<std::string>& out) {
    if (depth > kMaxCategoryDepth) return;
    for (const std::string& name : currentHost().listFolders(folder)) {
        const std::string path = folder + name + "\\";
        out.push_back(path);
        collectFolders(path, depth + 1, out);
    }
}

}  // namespace

std::string BuiltInCatalogueRoot() {
    return GetInstallPaths().patternsFolder();
}

std::string MountingFolder() {
    return GetInstallPaths().templatesFolder() + "Mounting\\";
}

std::string DescriptionFolder() {
    return GetInstallPaths().descriptionsFolder();
}

std::string DrawingFileTitle(const std::string& fileName) {
    std::string title = fileName;
    const std::size_t separator = title.find_last_of("\\/");
    if (separator != std::string::npos) title.erase(0, separator + 1);
    const std::string extension = currentHost().drawingExtension();
    if (title.size() > extension.size() &&
        SameTextIgnoringCase(title.substr(title.size() - extension.size()), extension))
        title.resize(title.size() - extension.size());
    return title;
}

std::string GreySignBlockName(const std::string& signCode) {
    return signCode + "_";
}

std::vector<std::string> DrawingTitlesIn(const std::string& folder) {
    std::vector<std::string> titles;
    for (const std::string& file :
         currentHost().listFiles(folder, "*" + currentHost().drawingExtension()))
        titles.push_back(DrawingFileTitle(file));
    return titles;
}

std::vector<std::string> MountingNames() {
    return DrawingTitlesIn(MountingFolder());
}

std::vector<std::string> CategoryFolders(const std::string& root) {
    std::vector<std::string> folders;
    if (root.empty()) return folders;
    collectFolders(endsWithSeparator(root) ? root : root + "\\", 1, folders);
    return folders;
}

}  // namespace wendu
