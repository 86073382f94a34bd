// Checks of how a drawing read from a file names and nests its parts: names that hold
// characters no name may hold, and blocks that insert themselves (directly or through other
// blocks), which no reader can draw.
#pragma once

#include <optional>

#include "host/dxf/kept_tags_check.h"

namespace wendu::host {

// The characters no record name may hold in any file. Read names keep '|' (the separator of
// names from referenced drawings) and '\' (files of some programs hold \U+ escapes in names).
bool isForbiddenNameCharacter(char c);

// `name` with each forbidden character replaced by '_'.
std::string mendedName(const std::string& name);

// Whether `object` is an entity that refers to a layer or line type by a name that
// mendedName() would change.
bool refersToMendableName(const Object& object);

// Mends the names of layers and line types, and those the entities refer to; drops the
// inserts that close a cycle of blocks. Each repair goes to `note`. `entityNamesToMend` says
// whether any entity refers to such a name when that is known already (from a pass over the
// objects made for another check); else the entities are looked through for them here.
void mendNamesAndNesting(Database& db, const KeptTagsNote& note,
                         std::optional<bool> entityNamesToMend = std::nullopt);

}  // namespace wendu::host
