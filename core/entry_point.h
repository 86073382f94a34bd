// The plug-in's entry points, called by the host: message 1 after it loads the library,
// message 2 before it unloads it.
#pragma once

namespace wendu {

inline constexpr int kInitialiseMessage = 1;
inline constexpr int kUnloadMessage = 2;

// The banner printed at start-up and shown in the about box, line by line.
const char* PluginBanner();

// Start-up: banner, menu, installation folders, commands, macro project, text style and
// dialog memory, in this order.
void InitialisePlugin(void* application);

// Unload: removes the command group and frees the dialog memory.
void UnloadPlugin();

}  // namespace wendu

// Initialises on message 1, unloads on message 2, ignores every other message; returns 0.
extern "C" int zcrxEntryPoint(int message, void* application);

// The interface version the plug-in was built for.
extern "C" int zcrxGetApiVersion();
