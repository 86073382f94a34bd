// Text of drawing files to UTF-8: the code page of files before R2007, and the \U+XXXX
// escapes of every version.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wendu::host {

// The iconv name of a $DWGCODEPAGE value ("ANSI_1250" -> "CP1250", "dos850" -> "CP850");
// "CP1252" for unknown or empty values.
std::string codepageCharset(std::string_view dwgCodepage);

// Decodes `raw` from `charset` (empty or "UTF-8": already UTF-8; invalid sequences are
// replaced, never dropped silently) and resolves \U+XXXX escapes into UTF-8. Pure ASCII
// without escapes is returned unchanged at no cost beyond one scan.
std::string decodeDxfText(std::string_view raw, const std::string& charset);

// True if `text` needs decoding at all (bytes >= 0x80 or a "\U+" escape).
bool needsDecoding(std::string_view raw);

// Appends the UTF-8 sequence of a code point; one that no text may hold (NUL, a surrogate,
// beyond U+10FFFF) is appended as '?'.
void appendUtf8(std::string& out, std::uint32_t cp);

}  // namespace wendu::host
