// The `wendu` program.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/dxf_reader.h"
#include "host/dxf_writer.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage:\n"
                 "  wendu convert IN.dxf OUT.dxf   load (repairing what is safe) and save\n");
    return 2;
}

// Loads a drawing, reporting each repair, and saves it as the current version writes it.
int convert(const std::string& in, const std::string& out) {
    using namespace wendu::host;
    Database db;
    ReadResult read = readDxfFile(in, db);
    if (!read.ok) {
        std::fprintf(stderr, "wendu: %s: %s\n", in.c_str(), read.error.c_str());
        return 2;
    }
    for (const std::string& r : read.repairs)
        std::printf("%s: repaired: %s\n", in.c_str(), r.c_str());
    WriteResult written = writeDxfFile(db, out);
    if (!written.ok) {
        std::fprintf(stderr, "wendu: %s\n", written.error.c_str());
        return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage();
    if (args[0] == "convert") {
        if (args.size() != 3) return usage();
        return convert(args[1], args[2]);
    }
    std::fprintf(stderr, "wendu: unknown command \"%s\"\n", args[0].c_str());
    return usage();
}
