// The catalogue roots: the built-in catalogue folder and the folders the user added, kept in
// the per-user registry value "Loaded" as one text of paths separated by ";".
#pragma once

#include <string>
#include <vector>

namespace wendu {

inline constexpr char kUserRegistryKey[] = "SOFTWARE\\Kaltem\\Wendu+";
inline constexpr char kLoadedValue[] = "Loaded";

// The paths of a "Loaded" text: split at ";", empty pieces skipped, repeats kept.
std::vector<std::string> SplitLoadedRoots(const std::string& loaded);

// The folders the user added; none when the key or the value is missing (nothing is
// reported then).
std::vector<std::string> ReadLoadedRoots();

// Adds a folder to "Loaded": ";" and the path appended to the value, or the path alone when
// the key does not exist yet (it is created). An empty path is ignored. False when nothing was
// written: an empty path, a registry failure (reported in a message box), or a value that
// would grow beyond what can be read back (reported on the command line).
bool AddLoadedRoot(const std::string& folder);

// The built-in catalogue root followed by the folders of "Loaded".
std::vector<std::string> CatalogueRoots();

}  // namespace wendu
