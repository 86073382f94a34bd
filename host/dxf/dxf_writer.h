// Writing the database as an ASCII drawing file.
#pragma once

#include <string>

#include "host/database/database.h"

namespace wendu::host {

struct WriteResult {
    bool ok = false;
    std::string error;
};

// The version written: R2010 (AC1024) for new drawings and older inputs, the drawing's own
// version when it is newer.
std::string outputVersion(const Database& db);

std::string writeDxf(const Database& db);
// Writes to a temporary file beside `path` and renames it over `path` only when complete, so
// a failed save never damages an existing file.
WriteResult writeDxfFile(const Database& db, const std::string& path);

}  // namespace wendu::host
