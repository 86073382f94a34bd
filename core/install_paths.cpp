#include "core/install_paths.h"

#include <memory>
#include <utility>

#include "core/registry_key.h"

namespace wendu {

namespace {

// Created on first use; deliberately kept until the process ends.
std::unique_ptr<InstallPaths>& installPathsSlot() {
    static std::unique_ptr<InstallPaths> slot;
    return slot;
}

}  // namespace

InstallPaths::InstallPaths(std::string installFolder)
    : installFolder_(std::move(installFolder)),
      previewsFolder_(installFolder_ + "\\Wzory\\podglądy\\"),
      patternsFolder_(installFolder_ + "\\Wzory"),
      registryKey_(kInstallRegistryKey),
      menuFolder_(installFolder_ + "\\Menu"),
      templatesFolder_(installFolder_ + "\\Templates\\"),
      descriptionsFolder_(templatesFolder_ + "Description\\") {}

std::string ReadInstallFolder() {
    return ReadRegistryString(kInstallRegistryKey, kInstallPathValue);
}

const InstallPaths& GetInstallPaths() {
    auto& slot = installPathsSlot();
    if (!slot) slot = std::make_unique<InstallPaths>(ReadInstallFolder());
    return *slot;
}

void ForgetInstallPaths() {
    installPathsSlot().reset();
}

}  // namespace wendu
