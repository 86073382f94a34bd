#include "signs/catalogue_roots.h"

#include "core/host.h"
#include "core/registry_key.h"
#include "signs/sign_catalogue.h"

namespace wendu {

namespace {

constexpr char kLoadedTooLongText[] =
    "\nThe list of catalogue folders is full: the folder is not added.";

// The current "Loaded" text; empty, and nothing reported, when the key or value is missing.
std::string readLoaded() {
    RegistryKey key(RegistryRoot::CurrentUser, kKeyRead, false);
    if (!key.exists(kUserRegistryKey) || !key.open(kUserRegistryKey)) return {};
    std::string text = key.readString(kLoadedValue);
    key.close();
    return text;
}

std::size_t characterCount(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

}  // namespace

std::vector<std::string> SplitLoadedRoots(const std::string& loaded) {
    std::vector<std::string> roots;
    std::size_t start = 0;
    while (start <= loaded.size()) {
        std::size_t end = loaded.find(';', start);
        if (end == std::string::npos) end = loaded.size();
        if (end > start) roots.push_back(loaded.substr(start, end - start));
        start = end + 1;
    }
    return roots;
}

std::vector<std::string> ReadLoadedRoots() {
    return SplitLoadedRoots(readLoaded());
}

bool AddLoadedRoot(const std::string& folder) {
    if (folder.empty()) return false;
    RegistryKey key(RegistryRoot::CurrentUser, kKeyAllAccess, true);
    const bool existed = key.exists(kUserRegistryKey);
    const std::string value = existed ? readLoaded() + ";" + folder : folder;
    if (characterCount(value) > kMaxRegistryValueLength) {
        currentHost().print(kLoadedTooLongText);
        return false;
    }
    if (!key.create(kUserRegistryKey)) return false;
    const bool written = key.writeString(kLoadedValue, value);
    key.close();
    return written;
}

std::vector<std::string> CatalogueRoots() {
    std::vector<std::string> roots{BuiltInCatalogueRoot()};
    for (std::string& root : ReadLoadedRoots()) roots.push_back(std::move(root));
    return roots;
}

}  // namespace wendu
