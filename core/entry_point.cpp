#include "core/entry_point.h"

#include <cstddef>
#include <string>

#include "core/command_table.h"
#include "core/host.h"
#include "core/install_paths.h"
#include "core/menu_commands.h"
#include "core/startup_hooks.h"

namespace wendu {

namespace {

constexpr char kBanner[] =
    "\nWendu 1.5 - road markings and signs"
    "\nCopyright (C) the Wendu developers"
    "\nhttps://wendu.example.org";

// Adds the rows [first, last) of the command table to the host's command stack; without a
// command stack nothing is registered.
void registerRows(std::size_t first, std::size_t last) {
    auto rows = CommandTable();
    for (std::size_t i = first; i < last && i < rows.size(); ++i) {
        if (!currentHost().hasCommandStack()) return;
        currentHost().addCommand(kCommandGroup, rows[i].globalName, rows[i].localName,
                                 kCommandFlags, HandlerOf(rows[i]));
    }
}

}  // namespace

const char* PluginBanner() {
    return kBanner;
}

void InitialisePlugin(void* application) {
    if (currentHost().hasDynamicLinker()) {
        currentHost().markUnloadable(application);
        currentHost().registerMultipleDocuments(application);
    }
    currentHost().print(kBanner);
    SetUpMenu();
    const std::string installFolder = GetInstallPaths().installFolder();
    registerRows(0, kRowsBeforeMacroProject);
    for (const MacroRow& macro : NativeMacroTable())
        currentHost().registerMacro(macro.name, macro.run);
    LoadMacroProject(installFolder);
    registerRows(kRowsBeforeMacroProject, CommandTable().size());
    // Our own commands, after the table (the settings command writes the drawing settings
    // record).
    if (currentHost().hasCommandStack())
        for (const CommandRow& row : CommandsAfterTable())
            currentHost().addCommand(kCommandGroup, row.globalName, row.localName, kCommandFlags,
                                     HandlerOf(row));
    EnsureRoadTextStyle();
    CreateDialogMemory();
}

void UnloadPlugin() {
    if (currentHost().hasCommandStack()) currentHost().removeGroup(kCommandGroup);
    for (const MacroRow& macro : NativeMacroTable())
        currentHost().registerMacro(macro.name, nullptr);
    DestroyDialogMemory();
}

}  // namespace wendu

extern "C" int zcrxEntryPoint(int message, void* application) {
    if (message == wendu::kInitialiseMessage) wendu::InitialisePlugin(application);
    if (message == wendu::kUnloadMessage) wendu::UnloadPlugin();
    return 0;
}

extern "C" int zcrxGetApiVersion() {
    return 0;
}
