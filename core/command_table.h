// The command table: every command of the group "Wendu", in registration order, with what
// runs it. A row runs its own handler, or a macro of the macro project, or - while its
// command is not built - a notice that it is not available.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>

namespace wendu {

inline constexpr char kCommandGroup[] = "Wendu";
inline constexpr int kCommandFlags = 1;
// The macro project is loaded after this many rows have been registered.
inline constexpr std::size_t kRowsBeforeMacroProject = 20;

struct CommandRow {
    const char* globalName;
    const char* localName;
    void (*handler)();  // the command's own logic; null for macro rows and rows not built yet
    const char* macro;  // the macro a macro row runs; null otherwise
};

// The 53 rows in registration order.
std::span<const CommandRow> CommandTable();

// Our own commands, registered after the table (and after the plug-in's start-up steps that
// the table's rows rely on): the drawing settings command and P21, the area closed to traffic.
std::span<const CommandRow> CommandsAfterTable();

// The row with the global name; null when there is none.
const CommandRow* FindCommand(const std::string& globalName);

// A macro of the native macro project: what `_-vbarun NAME` runs in hosts that have it.
struct MacroRow {
    const char* name;
    void (*run)();
};

// The native macros, registered with the host when the plug-in loads.
std::span<const MacroRow> NativeMacroTable();

// What the host calls for the row.
std::function<void()> HandlerOf(const CommandRow& row);

// Prints "\n<command>: this command is not available in this build yet."
void CommandNotAvailable(const std::string& command);

}  // namespace wendu
