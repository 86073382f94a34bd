// The plug-in's string table: the user-visible texts by number (64001 to 64165). Prompts,
// captions, list items, tooltips and the default block and tag names are loaded from here.
#pragma once

#include <span>
#include <string>

namespace wendu {

inline constexpr int kFirstTextId = 64001;
inline constexpr int kLastTextId = 64165;

struct StringTableEntry {
    int id;
    const char* text;  // UTF-8; "\n" is a real newline
};

// The text with this number; empty when the table has none.
std::string LoadText(int id);

// Whether the table has a text with this number (a text may itself be empty).
bool HasText(int id);

// All entries, sorted by number, each number once.
std::span<const StringTableEntry> StringTableEntries();

}  // namespace wendu
