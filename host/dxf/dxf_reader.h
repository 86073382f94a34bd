// Reading a drawing file into the database.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/database/database.h"

namespace wendu::host {

struct ReadResult {
    bool ok = false;
    std::string error;                 // why the file was refused, naming the place
    std::vector<std::string> repairs;  // one line per repair made while reading
    // How many records of the file the repairs dropped (damaged ones, duplicates, orphans):
    // a drawing read with drops is not the whole file and must not silently replace it.
    std::size_t dropped = 0;
};

// How a read may use the machine. The ENTITIES and OBJECTS sections of a large ASCII file are
// cut at record boundaries into pieces read on all cores and joined in file order: the drawing
// and the repairs are those of one pass through the file.
struct ReadOptions {
    bool parallel = true;
    // The size of the pieces; 0: chosen from the section's size and the machine's cores.
    std::size_t pieceBytes = 0;
    // The threads reading pieces at a time; 0: one per core.
    unsigned threads = 0;
};

// Reads ASCII (R12 to R2018) or binary DXF. On success `out` holds the drawing with text in
// UTF-8; on failure `out` is left as a new drawing.
ReadResult readDxf(std::string_view data, Database& out);
ReadResult readDxf(std::string_view data, Database& out, const ReadOptions& options);
// The same, told that `data` is a mapped file whose pages may be given back to the system once
// read, so that a large file does not stay in memory beside its drawing.
ReadResult readDxfMapped(std::string_view data, Database& out);
ReadResult readDxfFile(const std::string& path, Database& out);

}  // namespace wendu::host
