// `wendu commands`: the commands the plug-in registers and which macro rows run natively.
#include <cstdio>
#include <sstream>

#include "app/shipped_data.h"
#include "app/subcommand.h"
#include "core/command_table.h"
#include "core/entry_point.h"
#include "host/database/name_case.h"
#include "host/session/headless_host.h"

namespace wendu::app {

namespace {

using namespace wendu::host;

int listCommands(const Arguments& a) {
    if (!a.positional.empty()) return argumentError(commandsSubcommand(), "takes no arguments");
    Database db = Database::makeNew();
    ScriptSource none("commands", "");
    std::ostringstream quiet;
    HostOptions options;
    options.shippedDataDir = shippedDataDir();  // listing never writes the user's registry
    HeadlessHost host(db, none, quiet, options);
    wendu::setHost(&host);
    static int application = 0;
    zcrxEntryPoint(1, &application);
    std::printf("%-8s %-16s %s\n", "group", "global name", "local name");
    for (const auto& c : host.commands())
        std::printf("%-8s %-16s %s\n", c.group.c_str(), c.globalName.c_str(), c.localName.c_str());
    // Macro rows: which run natively in this host.
    std::printf("\n%-16s %-16s %s\n", "macro row", "macro", "in this host");
    for (const wendu::CommandRow& row : wendu::CommandTable())
        if (row.macro)
            std::printf("%-16s %-16s %s\n", row.localName, row.macro,
                        host.macros().count(foldNameCase(row.macro)) ? "native" : "not available");
    zcrxEntryPoint(2, &application);
    wendu::setHost(nullptr);
    return kDone;
}

}  // namespace

Subcommand commandsSubcommand() {
    return {"commands",
            "",
            "list the registered commands",
            "Loads the plug-in into a new drawing and lists the commands it registers (group,\n"
            "global and local name), then the macro rows and whether each runs in this host.",
            {},
            listCommands};
}

}  // namespace wendu::app
