// Fuzz target for the drawing reader: any bytes are read, in one pass and in pieces, with the
// same result; a drawing that reads is written and the written text must read again with no
// repair at all and carry only finite numbers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    wendu::fuzz::checkPiecesRead(bytes);
    wendu::host::Database db;
    if (!wendu::host::readDxf(bytes, db).ok) return 0;
    wendu::fuzz::checkWrittenDrawing(db);
    return 0;
}
