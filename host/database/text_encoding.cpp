#include "host/database/text_encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace wendu::host {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower(c);
    return out;
}

bool isUtf8Name(std::string_view charset) {
    std::string name = lowered(charset);
    return name.empty() || name == "utf-8" || name == "utf8";
}

// The number that is all of `s` ("1250", "850"), or -1.
int numberOf(std::string_view s) {
    if (s.empty() || s.size() > 5) return -1;
    int value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Copies UTF-8, replacing each maximal invalid subsequence with U+FFFD.
std::string sanitizeUtf8(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    std::size_t i = 0;
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(in[k]); };
    while (i < in.size()) {
        unsigned char b = at(i);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        std::size_t need = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            if (b == 0xE0) lo = 0xA0;  // no overlong forms
            if (b == 0xED) hi = 0x9F;  // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
        } else {
            out += kReplacement;
            ++i;
            continue;
        }
        std::size_t k = 1;
        for (; k <= need && i + k < in.size(); ++k) {
            unsigned char c = at(i + k);
            unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
            if (c < l || c > h) break;
        }
        if (k == need + 1) {
            out.append(in.substr(i, need + 1));
        } else {
            out += kReplacement;
        }
        i += k;
    }
    return out;
}

// Conversion descriptors are costly to open; each thread keeps its own (a descriptor carries
// conversion state and must not be shared).
class Converters {
  public:
    ~Converters() {
        for (auto& [name, cd] : open_)
            if (cd != invalid()) iconv_close(cd);
    }
    // The descriptor from `charset` to UTF-8, or invalid() if iconv does not know it.
    iconv_t get(const std::string& charset) {
        auto it = open_.find(charset);
        if (it == open_.end())
            it = open_.emplace(charset, iconv_open("UTF-8", charset.c_str())).first;
        return it->second;
    }
    static iconv_t invalid() { return reinterpret_cast<iconv_t>(-1); }

  private:
    std::unordered_map<std::string, iconv_t> open_;
};

Converters& converters() {
    thread_local Converters instance;
    return instance;
}

struct Step {
    std::size_t taken;  // bytes of the input
    bool defined;       // false: they are to be replaced
};

// Converts the character at the start of `in` and appends it to `out`.
Step convertOne(iconv_t cd, std::string_view in, std::string& out) {
    constexpr std::size_t kLongest = 4;  // bytes of a character in any supported code page
    for (std::size_t k = 1; k <= kLongest && k <= in.size(); ++k) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char buffer[64];
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = k;
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        if (r == static_cast<std::size_t>(-1) && errno == EINVAL) continue;  // needs more bytes
        if (r == static_cast<std::size_t>(-1) || srcLeft != 0) {
            // Undefined. A sequence ending in an ASCII byte gives that byte back, as it may
            // well be a character of its own.
            bool asciiLast = k > 1 && static_cast<unsigned char>(in[k - 1]) < 0x80;
            return {asciiLast ? k - 1 : k, false};
        }
        iconv(cd, nullptr, nullptr, &dst, &dstLeft);  // a held-back character
        out.append(buffer, dst - buffer);
        return {k, true};
    }
    return {1, false};  // cut off by the end of the text
}

// Converts with `cd`; bytes the code page does not define become U+FFFD.
std::string convert(iconv_t cd, std::string_view in) {
    // The whole text at once, which is the usual case.
    std::string out(in.size() * 4 + 16, '\0');
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1) && srcLeft == 0 &&
        iconv(cd, nullptr, nullptr, &dst, &dstLeft) != static_cast<std::size_t>(-1)) {
        out.resize(dst - out.data());
        return out;
    }
    // Something did not convert. Where a converter leaves its input position after an
    // undefined sequence differs between code pages, so go one character at a time.
    out.clear();
    std::size_t pos = 0;
    while (pos < in.size()) {
        Step step = convertOne(cd, in.substr(pos), out);
        if (!step.defined) out += kReplacement;
        pos += step.taken;
    }
    return out;
}

std::string toUtf8(std::string_view raw, const std::string& charset) {
    bool ascii = true;
    for (char c : raw)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) return std::string(raw);  // every supported code page extends ASCII
    if (isUtf8Name(charset)) return sanitizeUtf8(raw);
    iconv_t cd = converters().get(charset);
    if (cd == Converters::invalid()) cd = converters().get("CP1252");
    if (cd == Converters::invalid()) {
        std::string out;
        for (char c : raw) {
            if (static_cast<unsigned char>(c) < 0x80)
                out += c;
            else
                out += kReplacement;
        }
        return out;
    }
    return convert(cd, raw);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code unit of a "\U+XXXX" escape at `pos`, or -1.
long escapeAt(std::string_view s, std::size_t pos) {
    if (s.size() - pos < 7 || s[pos] != '\\' || s[pos + 1] != 'U' || s[pos + 2] != '+') return -1;
    long value = 0;
    for (std::size_t k = 3; k < 7; ++k) {
        int digit = hexValue(s[pos + k]);
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

std::string resolveEscapes(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        long unit = s[i] == '\\' ? escapeAt(s, i) : -1;
        if (unit < 0 || unit == 0) {  // not an escape, or one that would put NUL into text
            out += s[i++];
            continue;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // A pair of escapes for a character beyond the first plane.
            long low = i + 7 < s.size() ? escapeAt(s, i + 7) : -1;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 14;
                continue;
            }
        }
        if (unit >= 0xD800 && unit <= 0xDFFF) {  // a lone surrogate is no character
            out += s[i++];
            continue;
        }
        appendUtf8(out, static_cast<std::uint32_t>(unit));
        i += 7;
    }
    return out;
}

}  // namespace

std::string codepageCharset(std::string_view dwgCodepage) {
    std::string name = lowered(dwgCodepage);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\r'))
        name.pop_back();
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.erase(0, 1);

    static const std::unordered_map<std::string, std::string> kNamed = {
        {"ansi_874", "CP874"}, {"ansi_932", "CP932"}, {"ansi_936", "GBK"},
        {"ansi_949", "CP949"}, {"ansi_950", "BIG5"},  {"ansi_1361", "JOHAB"},
        {"dos932", "CP932"},   {"gb2312", "GBK"},     {"big5", "BIG5"},
        {"ksc5601", "CP949"},  {"johab", "JOHAB"},    {"mac-roman", "MACINTOSH"},
        {"utf-8", "UTF-8"},    {"utf8", "UTF-8"},     {"ascii", "CP1252"},
    };
    if (auto it = kNamed.find(name); it != kNamed.end()) return it->second;

    std::string_view rest(name);
    if (rest.substr(0, 5) == "ansi_") {
        int number = numberOf(rest.substr(5));
        if (number >= 1250 && number <= 1258) return "CP" + std::to_string(number);
    }
    if (rest.substr(0, 3) == "dos") {
        int number = numberOf(rest.substr(3));
        if (number == 437 || number == 850 || number == 852 || number == 855 || number == 857 ||
            (number >= 860 && number <= 869))
            return "CP" + std::to_string(number);
    }
    if (rest.substr(0, 8) == "iso8859-") {
        int number = numberOf(rest.substr(8));
        if (number >= 1 && number <= 10) return "ISO-8859-" + std::to_string(number);
    }
    return "CP1252";
}

bool needsDecoding(std::string_view raw) {
    const std::size_t n = raw.size();
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(raw[i]);
        if (c >= 0x80) return true;
        if (c == '\\' && i + 2 < n && raw[i + 1] == 'U' && raw[i + 2] == '+') return true;
    }
    return false;
}

std::string decodeDxfText(std::string_view raw, const std::string& charset) {
    if (!needsDecoding(raw)) return std::string(raw);
    std::string utf8 = toUtf8(raw, charset);
    if (utf8.find("\\U+") == std::string::npos) return utf8;
    return resolveEscapes(utf8);
}

void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = '?';
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace wendu::host
