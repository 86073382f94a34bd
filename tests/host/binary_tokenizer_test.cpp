#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include "host/database/dxf_tag.h"
#include "host/dxf/dxf_tokenizer.h"

namespace wendu::host {
namespace {

const std::string kSentinel("AutoCAD Binary DXF\r\n\x1a\0", 22);

// Writes binary drawing data by hand: one-byte group codes (R12) or two-byte codes.
class BinaryWriter {
  public:
    explicit BinaryWriter(bool wideCodes) : wide_(wideCodes), data_(kSentinel) {}

    BinaryWriter& code(int c) {
        if (wide_) {
            little(static_cast<std::uint16_t>(c), 2);
        } else if (c >= 0 && c < 255) {
            data_ += static_cast<char>(c);
        } else {
            data_ += '\xFF';
            little(static_cast<std::uint16_t>(c), 2);
        }
        return *this;
    }
    BinaryWriter& text(int c, std::string_view s) {
        code(c);
        data_.append(s);
        data_ += '\0';
        return *this;
    }
    BinaryWriter& real(int c, double d) {
        std::uint64_t bits;
        std::memcpy(&bits, &d, 8);
        code(c);
        little(bits, 8);
        return *this;
    }
    BinaryWriter& integer(int c, std::int64_t v, int bytes) {
        code(c);
        little(static_cast<std::uint64_t>(v), bytes);
        return *this;
    }
    BinaryWriter& chunk(int c, std::string_view bytes) {
        code(c);
        data_ += static_cast<char>(bytes.size());
        data_.append(bytes);
        return *this;
    }
    const std::string& data() const { return data_; }

  private:
    void little(std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) data_ += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    bool wide_;
    std::string data_;
};

struct ReadResult {
    Tags tags;
    std::string error;
    bool atEnd = false;
};

ReadResult readAll(std::string_view data) {
    ReadResult result;
    auto stream = openBinaryTagStream(data);
    Tag tag;
    while (stream->next(tag)) result.tags.push_back(tag);
    result.error = stream->error();
    result.atEnd = stream->atEnd();
    return result;
}

// A small R12 file: one-byte codes, extended codes behind 255, the R12 typing of 1071.
std::string handMadeR12() {
    return BinaryWriter(false)
        .text(0, "SECTION")
        .text(2, "HEADER")
        .text(9, "$ACADVER")
        .text(1, "AC1009")
        .text(9, "$INSBASE")
        .real(10, 1.5)
        .real(20, -2.25)
        .integer(70, -3, 2)
        .text(0, "ENDSEC")
        .text(0, "SECTION")
        .text(2, "ENTITIES")
        .text(0, "LINE")
        .text(8, "")  // empty text
        .integer(62, 256, 2)
        .text(1001, "APP")
        .integer(1071, 123456, 4)
        .integer(1070, 7, 2)
        .real(1040, 0.1)
        .chunk(1004, std::string("\x00\xAB\xff", 3))
        .text(0, "ENDSEC")
        .text(0, "EOF")
        .data();
}

const Tags kHandMadeR12Tags = {
    {0, "SECTION"},   {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1009"},    {9, "$INSBASE"},
    {10, "1.5"},      {20, "-2.25"}, {70, "-3"},      {0, "ENDSEC"},    {0, "SECTION"},
    {2, "ENTITIES"},  {0, "LINE"},   {8, ""},         {62, "256"},      {1001, "APP"},
    {1071, "123456"}, {1070, "7"},   {1040, "0.1"},   {1004, "00ABFF"}, {0, "ENDSEC"},
    {0, "EOF"},
};

// A small R2000 file: two-byte codes and the value types R12 does not have.
std::string handMadeR2000() {
    return BinaryWriter(true)
        .text(0, "SECTION")
        .text(2, "OBJECTS")
        .text(0, "XRECORD")
        .text(5, "1F")
        .text(330, "C")
        .text(100, "AcDbXrecord")
        .integer(280, 1, 2)
        .integer(290, 1, 1)
        .integer(90, -1, 4)
        .integer(160, -5000000000LL, 8)
        .integer(420, 0x00FF8000, 4)
        .chunk(310, std::string("\x01\x02\xfe", 3))
        .chunk(310, "")
        .real(40, -0.0)
        .real(11, 1e20)
        .text(1000, "caf\xE9")  // bytes pass undecoded
        .integer(1071, -2, 4)
        .text(0, "ENDSEC")
        .text(0, "EOF")
        .data();
}

const Tags kHandMadeR2000Tags = {
    {0, "SECTION"},       {2, "OBJECTS"},  {0, "XRECORD"}, {5, "1F"},   {330, "C"},
    {100, "AcDbXrecord"}, {280, "1"},      {290, "1"},     {90, "-1"},  {160, "-5000000000"},
    {420, "16744448"},    {310, "0102FE"}, {310, ""},      {40, "0.0"}, {11, "1e+20"},
    {1000, "caf\xE9"},    {1071, "-2"},    {0, "ENDSEC"},  {0, "EOF"},
};

TEST(BinaryTokenizer, ReadsBothCodeWidths) {
    struct Case {
        const char* name;
        std::string data;
        const Tags& expected;
    };
    const Case cases[] = {
        {"R12", handMadeR12(), kHandMadeR12Tags},
        {"R2000", handMadeR2000(), kHandMadeR2000Tags},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(isBinaryDxf(c.data));
        ReadResult r = readAll(c.data);
        EXPECT_EQ(r.error, "");
        EXPECT_TRUE(r.atEnd);
        EXPECT_EQ(r.tags, c.expected);
        // The generic entry point picks the binary reader by the sentinel.
        auto stream = openTagStream(c.data);
        Tag tag;
        ASSERT_TRUE(stream->next(tag));
        EXPECT_EQ(tag, (Tag{0, "SECTION"}));
    }
}

TEST(BinaryTokenizer, WhereNamesTheByteOfTheTag) {
    std::string data = handMadeR12();
    auto stream = openBinaryTagStream(data);
    Tag tag;
    ASSERT_TRUE(stream->next(tag));
    EXPECT_EQ(stream->where(), "byte 22");
    ASSERT_TRUE(stream->next(tag));  // after 1 code byte + "SECTION\0"
    EXPECT_EQ(stream->where(), "byte 31");
}

// Every cut of a file either ends cleanly at a tag boundary with the tags before it, or fails
// with a message naming where the data ends; never reads past the data.
TEST(BinaryTokenizer, TruncatedAtEveryByte) {
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "two-byte codes" : "one-byte codes");
        const std::string full = wide ? handMadeR2000() : handMadeR12();
        const Tags& expected = wide ? kHandMadeR2000Tags : kHandMadeR12Tags;

        // Offsets where tags begin, and the end.
        std::vector<std::size_t> boundaries;
        {
            auto stream = openBinaryTagStream(full);
            Tag tag;
            while (stream->next(tag)) {
                std::string where = stream->where();
                boundaries.push_back(std::stoul(where.substr(5)));
            }
            boundaries.push_back(full.size());
        }

        for (std::size_t len = 0; len < full.size(); ++len) {
            SCOPED_TRACE("length " + std::to_string(len));
            // An exactly sized buffer, so that a read past the end is caught by the sanitizer.
            std::vector<char> bytes(full.begin(), full.begin() + len);
            ReadResult r = readAll(std::string_view(bytes.data(), bytes.size()));
            ASSERT_LE(r.tags.size(), expected.size());
            EXPECT_TRUE(std::equal(r.tags.begin(), r.tags.end(), expected.begin()));
            if (len < kSentinel.size()) {
                EXPECT_FALSE(r.error.empty());
                continue;
            }
            auto boundary = std::find(boundaries.begin(), boundaries.end(), len);
            if (boundary != boundaries.end()) {
                EXPECT_EQ(r.error, "");
                EXPECT_EQ(r.tags.size(), static_cast<std::size_t>(boundary - boundaries.begin()));
            } else {
                EXPECT_NE(r.error.find("byte " + std::to_string(len)), std::string::npos)
                    << r.error;
                EXPECT_TRUE(r.atEnd);
            }
        }
    }
}

TEST(BinaryTokenizer, NonFiniteNumbersAreErrors) {
    const double values[] = {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (bool wide : {false, true}) {
        for (double value : values) {
            SCOPED_TRACE(std::to_string(value) + (wide ? " wide" : " narrow"));
            std::string data = BinaryWriter(wide)
                                   .text(0, "SECTION")
                                   .real(10, 1.0)
                                   .real(20, value)
                                   .text(0, "EOF")
                                   .data();
            ReadResult r = readAll(data);
            EXPECT_EQ(r.tags, (Tags{{0, "SECTION"}, {10, "1.0"}}));
            EXPECT_NE(r.error.find("byte"), std::string::npos) << r.error;
            // Once failed, the stream stays failed rather than reading on from a bad place.
            auto stream = openBinaryTagStream(data);
            Tag tag;
            for (int i = 0; i < 2; ++i) ASSERT_TRUE(stream->next(tag));
            EXPECT_FALSE(stream->next(tag));
            EXPECT_FALSE(stream->next(tag));
        }
    }
}

TEST(BinaryTokenizer, RefusesDataWithoutSentinel) {
    ReadResult r = readAll("0\nSECTION\n");
    EXPECT_TRUE(r.tags.empty());
    EXPECT_FALSE(r.error.empty());
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The value after header variable `name`, or "" if it is missing.
std::string headerValue(const Tags& tags, const std::string& name, int code) {
    for (std::size_t i = 0; i + 1 < tags.size(); ++i)
        if (tags[i].code == 9 && tags[i].value == name && tags[i + 1].code == code)
            return tags[i + 1].value;
    return "";
}

TEST(BinaryTokenizer, ReadsCorpusFilesToTheEnd) {
    struct Case {
        const char* file;
        const char* version;
        bool wide;
        const char* extMinX;
    };
    const Case cases[] = {
        {"bin_dxf_r12.dxf", "AC1009", false, "335.7175512218761"},
        {"bin_dxf_r2000.dxf", "AC1015", true, "-100.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string data =
            readFile(std::string(WENDU_SOURCE_DIR) + "/tests/corpus/dxf/binary/" + c.file);
        ASSERT_TRUE(isBinaryDxf(data));
        ReadResult r = readAll(data);
        EXPECT_EQ(r.error, "");
        EXPECT_TRUE(r.atEnd);
        ASSERT_FALSE(r.tags.empty());
        EXPECT_EQ(r.tags.front(), (Tag{0, "SECTION"}));
        EXPECT_EQ(r.tags.back(), (Tag{0, "EOF"}));
        EXPECT_EQ(headerValue(r.tags, "$ACADVER", 1), c.version);
        EXPECT_EQ(headerValue(r.tags, "$EXTMIN", 10), c.extMinX);
        for (const Tag& tag : r.tags) {
            SCOPED_TRACE(std::to_string(tag.code) + " " + tag.value);
            switch (valueTypeOf(tag.code)) {
                case ValueType::Double:
                    EXPECT_TRUE(parseDouble(tag.value).has_value());
                    break;
                case ValueType::Int16:
                case ValueType::Int32:
                case ValueType::Int64:
                case ValueType::Bool:
                    EXPECT_TRUE(parseInt(tag.value).has_value());
                    break;
                case ValueType::Handle:
                    // R12 also uses code 5 for texts (the arrow block of a dimension style).
                    if (c.wide) {
                        EXPECT_TRUE(parseHandle(tag.value).has_value());
                    }
                    break;
                default:
                    break;
            }
            // Codes outside what a drawing file uses would mean the reader lost its place.
            EXPECT_GE(tag.code, 0);
            EXPECT_LE(tag.code, 1071);
        }
    }
}

}  // namespace
}  // namespace wendu::host
