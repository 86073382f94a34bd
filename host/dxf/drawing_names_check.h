// Checks of how a drawing read from a file names and nests its parts: names that hold
// characters no name may hold, and blocks that insert themselves (directly or through other
// blocks), which no reader can draw.
#pragma once

#include "host/dxf/kept_tags_check.h"

namespace wendu::host {

// The characters no record name may hold in any file. Read names keep '|' (the separator of
// names from referenced drawings) and '\' (files of some programs hold \U+ escapes in names).
bool isForbiddenNameCharacter(char c);

// `name` with each forbidden character replaced by '_'.
std::string mendedName(const std::string& name);

// Mends the names of layers and line types, and those the entities refer to; drops the
// inserts that close a cycle of blocks. Each repair goes to `note`.
void mendNamesAndNesting(Database& db, const KeptTagsNote& note);

}  // namespace wendu::host
