#include "host/database/text_checks.h"

#include <cstdint>

namespace wendu::host {

namespace {

// The length of the UTF-8 sequence at `i`, or 0 when none begins there.
std::size_t sequenceAt(std::string_view s, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    if (c < 0x80) return 1;
    std::size_t n = c >= 0xC2 && c <= 0xDF   ? 2
                    : c >= 0xE0 && c <= 0xEF ? 3
                    : c >= 0xF0 && c <= 0xF4 ? 4
                                             : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    unsigned char c1 = byte(i + 1);
    if (c == 0xE0 && c1 < 0xA0) return 0;   // overlong
    if (c == 0xED && c1 >= 0xA0) return 0;  // surrogate
    if (c == 0xF0 && c1 < 0x90) return 0;   // overlong
    if (c == 0xF4 && c1 >= 0x90) return 0;  // beyond U+10FFFF
    return n;
}

std::string hexByte(unsigned char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    return std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
}

}  // namespace

bool isValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = sequenceAt(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string printableText(std::string_view text, std::size_t limit) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size() && i < limit) {
        std::size_t n = sequenceAt(text, i);
        auto c = static_cast<unsigned char>(text[i]);
        if (n == 0 || c < 0x20 || c == 0x7F) {
            out += hexByte(c);
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    if (i < text.size()) out += "...";
    return out;
}

std::string singleLineTextFault(std::string_view text) {
    if (!isValidUtf8(text)) return "it is not valid UTF-8 text";
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\t') || c == 0x7F)
            return "it holds the control character " + hexByte(c);
    return {};
}

std::string recordNameFault(std::string_view name) {
    if (name.empty()) return "a name is needed";
    std::string fault = singleLineTextFault(name);
    if (!fault.empty()) return fault;
    if (name.find('\t') != std::string_view::npos) return "names may not hold a tab";
    for (char c : name)
        if (std::string_view("<>/\\\":;?*|=,`").find(c) != std::string_view::npos)
            return std::string("names may not hold the character ") + c;
    return {};
}

}  // namespace wendu::host
