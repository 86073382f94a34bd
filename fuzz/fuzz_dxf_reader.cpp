// Fuzz target for the drawing reader: any bytes are read; a drawing that reads is written and
// the written text must read again and carry only finite numbers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/database.h"
#include "host/dxf_reader.h"
#include "host/dxf_tag.h"
#include "host/dxf_writer.h"

namespace {

using wendu::host::ValueType;

bool isNumeric(ValueType type) {
    return type == ValueType::Double || type == ValueType::Int16 || type == ValueType::Int32 ||
           type == ValueType::Int64 || type == ValueType::Bool;
}

bool notFinite(std::string_view value) {
    std::string text(value);
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text.find("nan") != std::string::npos || text.find("inf") != std::string::npos;
}

[[noreturn]] void finding(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

// The written text is ASCII: a group code line, then its value line.
void checkNumbers(const std::string& text) {
    std::size_t pos = 0, line = 1;
    auto nextLine = [&](std::string_view& out) {
        if (pos >= text.size()) return false;
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        out = std::string_view(text).substr(pos, end - pos);
        if (!out.empty() && out.back() == '\r') out.remove_suffix(1);
        pos = end + 1;
        ++line;
        return true;
    };
    std::string_view codeLine, value;
    while (nextLine(codeLine)) {
        if (!nextLine(value))
            finding("written file ends after a group code", std::string(codeLine));
        auto code = wendu::host::parseInt(codeLine);
        if (!code) finding("written group code is not a number", std::string(codeLine));
        if (isNumeric(wendu::host::valueTypeOf(static_cast<int>(*code))) && notFinite(value))
            finding("written number is not finite", "line " + std::to_string(line - 1) + ": " +
                                                        std::string(codeLine) + " " +
                                                        std::string(value));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    wendu::host::Database db;
    if (!wendu::host::readDxf(bytes, db).ok) return 0;

    std::string written = wendu::host::writeDxf(db);
    checkNumbers(written);

    wendu::host::Database again;
    wendu::host::ReadResult back = wendu::host::readDxf(written, again);
    if (!back.ok) finding("a drawing we wrote does not read back", back.error);
    return 0;
}
