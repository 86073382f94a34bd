// What a drawing keeps as tags (unmodelled fields, extended data, header variables, other
// sections) came from a file and may be damaged: a cut-short value, a lost group code. These
// checks find what no reader could take back (so we never write it): binary data that is not
// whole bytes of hex digits, a point whose X has no Y, a header variable without its one
// value or with a name that is no variable name, a kept record without the subclass markers
// its kind must have.
#pragma once

#include <functional>
#include <string>

#include "host/database/database.h"

namespace wendu::host {

// Whether `value` of a binary group code (310-319, 1004) is whole bytes of hex digits.
bool isHexData(std::string_view value);
// Whether `code` is the X of a point (a Y of code + 10 must follow it).
bool isPointXCode(int code);

// Removes the faults above from `tags`; returns what was wrong first, or empty when nothing.
std::string mendTags(Tags& tags);

// Why a header variable cannot be written as it is, or empty when it can.
std::string headerVarFault(const HeaderVar& var);

// Mends everything the database keeps as tags; each repair is given to `note` with its kind
// (for counting) and whether a record was left out. The objects are gone through on all
// cores; `alsoLook`, when given, is shown every object that is kept, on those threads (so it
// must be safe to call from several at once), for other checks to share the pass.
using KeptTagsNote =
    std::function<void(const std::string& kind, const std::string& text, bool dropped)>;
using ObjectLook = std::function<void(const Object& object)>;
void mendKeptTags(Database& db, const KeptTagsNote& note, const ObjectLook& alsoLook = {});

}  // namespace wendu::host
