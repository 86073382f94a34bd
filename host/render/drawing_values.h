// Values the painters read from a drawing the same way: names compared in capitals (line
// types, layers) and numbers of the header with a fallback when they are missing or unusable.
#pragma once

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "host/database/database.h"

namespace wendu::host::render {

// The name in ASCII capitals: the line-type and layer names the painters test are ASCII.
inline std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The header variable's number, or `fallback` when it is missing or not a finite number.
inline double headerNumber(const Database& db, const char* name, double fallback) {
    const HeaderVar* v = db.headerVar(name);
    if (!v || v->tags.empty()) return fallback;
    char* end = nullptr;
    double d = std::strtod(v->tags[0].value.c_str(), &end);
    return end != v->tags[0].value.c_str() && std::isfinite(d) ? d : fallback;
}

}  // namespace wendu::host::render
