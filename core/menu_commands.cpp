#include "core/menu_commands.h"

#include <utility>

#include "core/host.h"
#include "core/input.h"
#include "core/install_paths.h"

namespace wendu {

namespace {

std::string menuFile() {
    return GetInstallPaths().menuFolder() + "\\Wendu.mnu";
}

}  // namespace

int SendHostCommand(const std::vector<std::string>& words) {
    std::vector<std::pair<int, std::string>> arguments;
    arguments.reserve(words.size() + 1);
    for (const std::string& word : words) arguments.emplace_back(kArgString, word);
    arguments.emplace_back(kArgEnd, "");
    return currentHost().sendCommand(arguments);
}

void SetUpMenu() {
    for (const char* group : kOlderMenuGroups)
        if (currentHost().isMenuGroupLoaded(group)) SendHostCommand({"_menuunload", group});
    if (!currentHost().isMenuGroupLoaded(kMenuGroup)) SendHostCommand({"_menuload", menuFile()});
}

void ToggleMenu() {
    if (currentHost().isMenuGroupLoaded(kMenuGroup))
        SendHostCommand({"_menuunload", kMenuGroup});
    else
        SendHostCommand({"_menuload", menuFile()});
}

void OpenManual() {
    currentHost().openDocument("explorer.exe", "Wendu.pdf", GetInstallPaths().installFolder());
}

void LoadMacroProject(const std::string& installFolder) {
    SendHostCommand({"_-vbaload", installFolder + "\\Wendu.zpvb"});
    SendHostCommand({"_-vbarun", "InitApp"});
}

void MacroCommand(const std::string& macro) {
    // The command echo is left as the user set it.
    [[maybe_unused]] int echo = GetSysVarShort("Cmdecho");
    SendHostCommand({"_-vbarun", macro});
}

}  // namespace wendu
