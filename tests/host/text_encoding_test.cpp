#include "host/database/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace wendu::host {
namespace {

TEST(TextEncoding, CodepageCharsets) {
    struct Case {
        const char* codepage;
        const char* charset;
    };
    const Case cases[] = {
        {"ANSI_1250", "CP1250"},
        {"ansi_1252", "CP1252"},
        {"ANSI_1258", "CP1258"},
        {"ANSI_874", "CP874"},
        {"ANSI_932", "CP932"},
        {"ANSI_936", "GBK"},
        {"ANSI_949", "CP949"},
        {"ANSI_950", "BIG5"},
        {"dos437", "CP437"},
        {"DOS850", "CP850"},
        {"dos852", "CP852"},
        {"dos866", "CP866"},
        {"dos869", "CP869"},
        {"UTF-8", "UTF-8"},
        {"utf8", "UTF-8"},
        {"ANSI_1252\r", "CP1252"},
        // Unknown or malformed names fall back to the western code page.
        {"", "CP1252"},
        {"ANSI_1249", "CP1252"},
        {"ANSI_1259", "CP1252"},
        {"dos851", "CP1252"},
        {"dos", "CP1252"},
        {"ansi_", "CP1252"},
        {"ANSI_99999999999999999999", "CP1252"},
        {"ANSI_12x0", "CP1252"},
    };
    for (const Case& c : cases) EXPECT_EQ(codepageCharset(c.codepage), c.charset) << c.codepage;
}

TEST(TextEncoding, DecodesCodePagesAndEscapes) {
    struct Case {
        const char* name;
        std::string raw;
        const char* charset;
        std::string expected;
    };
    const Case cases[] = {
        {"CP1250 Polish", "S\xB3upek", "CP1250", "Słupek"},
        {"CP1252",
         "Stra\xDF"
         "e \x80",
         "CP1252", "Straße €"},
        {"CP1252 undefined byte",
         "a\x81"
         "b",
         "CP1252", "a\uFFFDb"},
        {"dos850", "Ni\xA4o", "CP850", "Niño"},
        {"dos852 Polish", "S\x88upek", "CP852", "Słupek"},
        {"CP1258 held-back last character", "Vi\xEA", "CP1258", "Viê"},
        {"GBK", "\xD6\xD0", "GBK", "中"},
        // An unassigned pair, which the converter steps over as it reports it.
        {"CP949 unassigned pair",
         "\xA2\xE8"
         "AB",
         "CP949", "\uFFFDAB"},
        {"CP949 unassigned pair at the end", "\xA2\xE8", "CP949", "\uFFFD"},
        {"GBK cut after a lead byte", "a\xD6", "GBK", "a\uFFFD"},
        // The second byte of this character is a backslash: no escape follows.
        {"CP932 trail byte 0x5C", "\x95\x5CU+0041", "CP932", "表U+0041"},
        {"unknown charset decodes as CP1252", "\xE9", "NO-SUCH-CHARSET", "é"},

        {"escape", "S\\U+0142upek", "CP1252", "Słupek"},
        {"escape, lower-case digits", "\\U+00e9", "CP1252", "é"},
        {"escape after code page bytes", "\xB3\\U+0142", "CP1250", "łł"},
        {"escape in UTF-8", "ł\\U+0141", "UTF-8", "łŁ"},
        {"exactly four digits", "\\U+1F600", "UTF-8",
         "\u1F60"
         "0"},
        {"surrogate pair", "\\U+D83D\\U+DE00", "UTF-8", "\U0001F600"},
        {"escape at the end", "x\\U+0041", "", "xA"},

        {"invalid: not hex", "\\U+00G1", "CP1252", "\\U+00G1"},
        {"invalid: truncated", "ab\\U+014", "CP1252", "ab\\U+014"},
        {"invalid: bare prefix", "\\U+", "CP1252", "\\U+"},
        {"invalid: lone high surrogate", "\\U+D800x", "CP1252", "\\U+D800x"},
        {"invalid: lone low surrogate", "\\U+DC00", "CP1252", "\\U+DC00"},
        {"invalid: high then not low", "\\U+D83D\\U+0041", "CP1252", "\\U+D83DA"},
        {"invalid: NUL", "\\U+0000", "CP1252", "\\U+0000"},
        {"lower-case u is no escape", "\\u+0142", "CP1252", "\\u+0142"},
        {"caret and \\M+ stay", "^J\\M+182A2 \xE9", "CP1252", "^J\\M+182A2 é"},

        {"valid UTF-8 unchanged", "Słupek 中 \U0001F600", "UTF-8", "Słupek 中 \U0001F600"},
        {"UTF-8 cut off", "a\xC3", "UTF-8", "a\uFFFD"},
        {"UTF-8 cut off three-byte",
         "\xE2\x82"
         "b",
         "UTF-8",
         "\uFFFD"
         "b"},
        {"UTF-8 overlong", "\xC0\xAF", "UTF-8", "\uFFFD\uFFFD"},
        {"UTF-8 encoded surrogate", "\xED\xA0\x80", "UTF-8", "\uFFFD\uFFFD\uFFFD"},
        {"UTF-8 above U+10FFFF", "\xF4\x90\x80\x80", "", "\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"UTF-8 stray continuation",
         "a\x80"
         "b",
         "utf8", "a\uFFFDb"},
        {"CP1252 bytes read as UTF-8", "S\xB3upek", "UTF-8", "S\uFFFDupek"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeDxfText(c.raw, c.charset), c.expected) << c.name;
        // Decoding twice in a row gives the same answer (no state left in a cached converter).
        EXPECT_EQ(decodeDxfText(c.raw, c.charset), c.expected) << c.name;
    }
}

TEST(TextEncoding, NeedsDecoding) {
    struct Case {
        std::string raw;
        bool needed;
    };
    const Case cases[] = {
        {"", false},     {"plain ASCII ^J \\P", false},
        {"a\\U", false}, {"\\u+0041", false},
        {"\\U+", true},  {"x\\U+0041", true},
        {"\xB3", true},  {std::string("a\0b", 3), false},
        {"\xFF", true},
    };
    for (const Case& c : cases) EXPECT_EQ(needsDecoding(c.raw), c.needed) << c.raw;
}

// Every byte, and every pair of bytes for the multibyte code pages, decodes to valid UTF-8 in
// which nothing went missing (a line feed is never the second byte of a character).
TEST(TextEncoding, AnyBytesGiveValidUtf8) {
    auto isValidUtf8 = [](const std::string& s) { return decodeDxfText(s, "UTF-8") == s; };
    for (const char* charset : {"CP1250", "CP1252", "CP850", "CP874", "CP1258", "CP932", "GBK",
                                "CP949", "BIG5", "UTF-8"}) {
        SCOPED_TRACE(charset);
        for (int b = 0; b < 256; ++b) {
            std::string raw(1, static_cast<char>(b));
            std::string out = decodeDxfText(raw, charset);
            ASSERT_TRUE(isValidUtf8(out)) << b;
            ASSERT_FALSE(out.empty()) << b;
        }
    }
    for (const char* charset : {"CP932", "GBK", "CP949", "BIG5", "UTF-8"}) {
        SCOPED_TRACE(charset);
        for (int lead = 0x80; lead < 256; ++lead)
            for (int trail = 0; trail < 256; ++trail) {
                std::string raw = {static_cast<char>(lead), static_cast<char>(trail), '\n'};
                std::string out = decodeDxfText(raw, charset);
                ASSERT_TRUE(isValidUtf8(out)) << lead << " " << trail;
                ASSERT_EQ(out.back(), '\n') << lead << " " << trail;
            }
    }
}

}  // namespace
}  // namespace wendu::host
