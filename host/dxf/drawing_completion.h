// What every drawing we write must have, added where a file read lacks it (files before
// R13 have no block records, handles or objects; some writers leave out tables or layouts).
#pragma once

#include <string>
#include <vector>

#include "host/database/database.h"

namespace wendu::host {

// The block record table and the records of model and paper space.
void ensureSpaces(Database& db);

// Tables, their standard records, the named-objects dictionary with its group and layout
// dictionaries, and the layouts of model and paper space. With `report`, each addition is
// noted in `notes` (a file of R2000 or later should have had it).
void completeDrawing(Database& db, std::vector<std::string>& notes, bool report);

}  // namespace wendu::host
