// `wendu convert IN.dxf OUT.dxf`: load (repairing what is safe) and save.
#include <cstdio>

#include "app/load_drawing.h"
#include "app/subcommand.h"
#include "host/dxf/dxf_writer.h"

namespace wendu::app {

namespace {

int convert(const Arguments& a) {
    if (a.positional.size() != 2)
        return argumentError(convertSubcommand(), "needs IN.dxf and OUT.dxf");
    host::Database db;
    if (!loadDrawing(a.positional[0], db, a.positional[1], a.has("--force"))) return kUnusable;
    host::WriteResult written = host::writeDxfFile(db, a.positional[1]);
    if (!written.ok) {
        std::fprintf(stderr, "wendu: %s\n", written.error.c_str());
        return kUnusable;
    }
    return kDone;
}

}  // namespace

Subcommand convertSubcommand() {
    return {"convert",
            "IN.dxf OUT.dxf",
            "load, repair what is safe, save",
            "Reads a drawing, repairs what can be repaired safely (each repair is printed) and\n"
            "writes it again. A drawing whose repairs left records out is not written over\n"
            "itself unless --force is given. Exit status: 0 done, 2 unreadable, unwritable or\n"
            "refused.",
            {{"--force", "", "write over IN.dxf even when its repairs left records out", "off"}},
            convert};
}

}  // namespace wendu::app
