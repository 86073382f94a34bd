#include "host/database/name_case.h"

#include <cstdint>

#include "host/database/text_encoding.h"

namespace wendu::host {

namespace {

// The small letter of a capital, or the code point itself. Only pairs whose two letters have
// UTF-8 sequences of the same length, so folding never changes a name's byte length.
char32_t smallLetter(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;  // Latin-1: À..Þ but ×
    if (c >= 0x100 && c <= 0x17F) {                          // Latin Extended-A
        if (c == 0x178) return 0xFF;                         // Ÿ
        if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
            return (c % 2 == 0) ? c + 1 : c;
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
            return (c % 2 == 1) ? c + 1 : c;
        return c;
    }
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;  // Greek Α..Ϋ
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 37;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 63;
    if (c >= 0x410 && c <= 0x42F) return c + 32;  // Cyrillic А..Я
    if (c >= 0x400 && c <= 0x40F) return c + 80;  // Ѐ..Џ
    return c;
}

// Reads one code point at `i` (advancing it); a byte that does not start a valid sequence is
// returned as itself with the high bit marker 0x110000 so it never equals a real letter.
char32_t next(std::string_view s, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i);
    int length = b < 0x80           ? 1
                 : (b >> 5) == 0x6  ? 2
                 : (b >> 4) == 0xE  ? 3
                 : (b >> 3) == 0x1E ? 4
                                    : 0;
    if (length == 0 || i + static_cast<std::size_t>(length) > s.size()) {
        ++i;
        return 0x110000 + b;
    }
    char32_t c = length == 1 ? b : (b & (0x7F >> length));
    for (int k = 1; k < length; ++k) {
        unsigned char t = byte(i + static_cast<std::size_t>(k));
        if ((t & 0xC0) != 0x80) {
            ++i;
            return 0x110000 + b;
        }
        c = (c << 6) | (t & 0x3F);
    }
    i += static_cast<std::size_t>(length);
    return c;
}

void append(std::string& out, char32_t c) {
    if (c >= 0x110000 || c == 0)
        out += static_cast<char>(c >= 0x110000 ? c - 0x110000 : 0);  // kept as it was read
    else
        appendUtf8(out, c);
}

}  // namespace

std::string foldNameCase(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) append(out, smallLetter(next(name, i)));
    return out;
}

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
        if (smallLetter(next(a, i)) != smallLetter(next(b, j))) return false;
    return i == a.size() && j == b.size();
}

}  // namespace wendu::host
