// InstallPaths: the installation folder that the installer records in the registry, and the
// data folders under it. One object per process, read once.
#pragma once

#include <string>

namespace wendu {

inline constexpr char kInstallRegistryKey[] = "SOFTWARE\\KALTEM\\Wendu+";
inline constexpr char kInstallPathValue[] = "Path";

class InstallPaths {
  public:
    // The folders under the given installation folder, joined as they stand.
    explicit InstallPaths(std::string installFolder);

    const std::string& installFolder() const { return installFolder_; }
    const std::string& previewsFolder() const { return previewsFolder_; }  // ends with "\"
    const std::string& patternsFolder() const { return patternsFolder_; }  // no "\" at the end
    const std::string& registryKey() const { return registryKey_; }
    const std::string& menuFolder() const { return menuFolder_; }
    const std::string& templatesFolder() const { return templatesFolder_; }        // ends with "\"
    const std::string& descriptionsFolder() const { return descriptionsFolder_; }  // ends with "\"

  private:
    std::string installFolder_;
    std::string previewsFolder_;
    std::string patternsFolder_;
    std::string registryKey_;
    std::string menuFolder_;
    std::string templatesFolder_;
    std::string descriptionsFolder_;
};

// The installation folder from the registry; empty (after one message box) when it cannot
// be read.
std::string ReadInstallFolder();

// The process-wide object, read from the registry on the first request and kept to the end
// of the process.
const InstallPaths& GetInstallPaths();

// Forgets the process-wide object so that the next request reads the registry again: for a
// host that starts a fresh session in the same process, and for tests.
void ForgetInstallPaths();

}  // namespace wendu
