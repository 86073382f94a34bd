#include "host/database/dxf_tag.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace wendu::host {

namespace {

constexpr ValueType typeOfCode(int code) {
    if (code >= 0 && code <= 4) return ValueType::String;
    if (code == 5) return ValueType::Handle;
    if (code >= 6 && code <= 9) return ValueType::String;
    if (code >= 10 && code <= 59) return ValueType::Double;
    if (code >= 60 && code <= 79) return ValueType::Int16;
    if (code >= 90 && code <= 99) return ValueType::Int32;
    if (code == 100 || code == 101 || code == 102) return ValueType::String;
    if (code == 105) return ValueType::Handle;
    if (code >= 110 && code <= 149) return ValueType::Double;
    if (code >= 160 && code <= 169) return ValueType::Int64;
    if (code >= 170 && code <= 179) return ValueType::Int16;
    if (code >= 210 && code <= 239) return ValueType::Double;
    if (code >= 270 && code <= 289) return ValueType::Int16;
    if (code >= 290 && code <= 299) return ValueType::Bool;
    if (code >= 300 && code <= 309) return ValueType::String;
    if (code >= 310 && code <= 319) return ValueType::Binary;
    if (code >= 320 && code <= 369) return ValueType::Handle;
    if (code >= 370 && code <= 389) return ValueType::Int16;
    if (code >= 390 && code <= 399) return ValueType::Handle;
    if (code >= 400 && code <= 409) return ValueType::Int16;
    if (code >= 410 && code <= 419) return ValueType::String;
    if (code >= 420 && code <= 429) return ValueType::Int32;
    if (code >= 430 && code <= 439) return ValueType::String;
    if (code >= 440 && code <= 449) return ValueType::Int32;
    if (code >= 450 && code <= 459) return ValueType::Int32;
    if (code >= 460 && code <= 469) return ValueType::Double;
    if (code >= 470 && code <= 479) return ValueType::String;
    if (code >= 480 && code <= 481) return ValueType::Handle;
    if (code == 999) return ValueType::String;
    if (code >= 1000 && code <= 1003) return ValueType::String;
    if (code == 1004) return ValueType::Binary;
    if (code == 1005) return ValueType::Handle;
    if (code >= 1006 && code <= 1009) return ValueType::String;
    if (code >= 1010 && code <= 1059) return ValueType::Double;
    if (code >= 1060 && code <= 1070) return ValueType::Int16;
    if (code == 1071) return ValueType::Int32;
    return ValueType::String;
}

// Every tag of a file is asked for its type, some more than once: a table answers.
constexpr int kTypedCodes = 1072;
constexpr auto kTypeOfCode = [] {
    std::array<ValueType, kTypedCodes> types{};
    for (int code = 0; code < kTypedCodes; ++code) types[code] = typeOfCode(code);
    return types;
}();

}  // namespace

ValueType valueTypeOf(int code) {
    return code >= 0 && code < kTypedCodes ? kTypeOfCode[code] : ValueType::String;
}

bool isGroupCode(int code) {
    struct Range {
        int first, last;
    };
    static constexpr Range kRanges[] = {
        {0, 102}, {105, 105}, {110, 149}, {160, 179}, {210, 239}, {270, 481}, {999, 1071},
    };
    for (const Range& r : kRanges)
        if (code >= r.first && code <= r.last) return true;
    return false;
}

static std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

std::optional<double> parseDouble(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<long long> parseInt(std::string_view text) {
    text = trimmed(text);
    const std::string_view signed_ = text;
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc() && end == text.data() + text.size()) return value;
    // Some writers put integers in floating-point form ("1.0"); accept whole numbers.
    if (auto d = parseDouble(signed_); d && *d == std::floor(*d) && std::fabs(*d) < 9.0e18)
        return static_cast<long long>(*d);
    return std::nullopt;
}

std::optional<std::uint64_t> parseHandle(std::string_view text) {
    text = trimmed(text);
    if (text.empty() || text.size() > 16) return std::nullopt;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string formatDouble(double value) {
    if (!std::isfinite(value)) value = 0.0;  // never let NaN or infinity reach a file
    if (value == 0.0) value = 0.0;           // no "-0.0"
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, end);
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}

std::string formatHandle(std::uint64_t handle) {
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, handle, 16);
    std::string text(buffer, end);
    for (char& c : text)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

Tag tagOf(int code, double value) {
    return Tag{code, formatDouble(value)};
}
Tag tagOf(int code, int value) {
    return Tag{code, std::to_string(value)};
}
Tag tagHandle(int code, std::uint64_t handle) {
    return Tag{code, formatHandle(handle)};
}

}  // namespace wendu::host
