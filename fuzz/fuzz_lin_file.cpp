// Fuzz target for the line-type file reader: any text is parsed; every definition it keeps is
// added to a new drawing, which must write with finite numbers only and read back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_checks.h"
#include "host/session/lin_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace wendu;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    host::LinParseResult parsed = host::parseLinFile(text);
    host::Database db = host::Database::makeNew();
    for (const host::LinDefinition& d : parsed.definitions) {
        if (d.name.empty()) fuzz::finding("a line type without a name was kept", d.description);
        if (d.elements.empty()) fuzz::finding("a line type without elements was kept", d.name);
        for (const host::LinElement& e : d.elements) {
            fuzz::checkFinite("element length", e.length);
            fuzz::checkFinite("element scale", e.scale);
            fuzz::checkFinite("element rotation", e.rotation);
            fuzz::checkFinite("element offset", e.x);
            fuzz::checkFinite("element offset", e.y);
        }
        host::addLinetype(db, d);
    }
    if (!parsed.definitions.empty()) {
        const std::string& first = parsed.definitions.front().name;
        if (!host::findLinetype(text, first))
            fuzz::finding("a parsed line type is not found", first);
    }
    fuzz::checkWrittenDrawing(db);
    return 0;
}
