// The commands that only reach out of the plug-in: the menu, the user manual and the macros of
// the macro project, and the start-up steps that put the menu and the macro project in place.
#pragma once

#include <string>
#include <vector>

namespace wendu {

// The menu group of the current menu file, and the groups of older ones.
inline constexpr char kMenuGroup[] = "Wendu1_5";
inline constexpr const char* kOlderMenuGroups[] = {"Wendu", "Wendu1_3", "Wendu1_4"};

// Sends a host command: each word a string argument, the list ended by the end marker.
// Returns the host's status.
int SendHostCommand(const std::vector<std::string>& words);

// Start-up: unloads the menus of older versions and loads the current one when it is absent.
void SetUpMenu();

// "W_Menu": unloads the current menu when it is loaded, loads it otherwise.
void ToggleMenu();

// "WenduMan": opens the user manual from the installation folder.
void OpenManual();

// Start-up: loads the macro project of the installation folder and runs its macro "InitApp".
void LoadMacroProject(const std::string& installFolder);

// Every macro command: runs the named macro of the macro project.
void MacroCommand(const std::string& macro);

}  // namespace wendu
