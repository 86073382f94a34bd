// The registry of the headless host: an INI file with one section per key, the two roots
// spelled out ("[HKEY_LOCAL_MACHINE\SOFTWARE\...]").
#pragma once

#include <map>
#include <optional>
#include <string>

#include "core/host.h"

namespace wendu::host {

class RegistryFile {
  public:
    // An empty path keeps the registry in memory only.
    explicit RegistryFile(std::string path);

    bool keyExists(RegistryRoot root, const std::string& key) const;
    bool createKey(RegistryRoot root, const std::string& key);
    std::optional<std::string> read(RegistryRoot root, const std::string& key,
                                    const std::string& value) const;
    // Writes the value and saves the file; false if the file cannot be written.
    bool write(RegistryRoot root, const std::string& key, const std::string& value,
               const std::string& text);
    const std::string& path() const { return path_; }

  private:
    static std::string section(RegistryRoot root, const std::string& key);
    bool save() const;

    std::string path_;
    // Keys compare without regard to case, as the registry's do.
    std::map<std::string, std::map<std::string, std::string>> sections_;
};

// The default place of the registry file: the user's configuration folder.
std::string defaultRegistryPath();

}  // namespace wendu::host
