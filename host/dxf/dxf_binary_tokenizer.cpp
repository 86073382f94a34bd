// Tags of binary drawing files. After the 22-byte sentinel come group code/value pairs with no
// separators: R12 files write the group code in one byte (255 announces a two-byte code),
// later versions always in two bytes, little-endian. Values have the binary form of their
// code's type. Every read is checked against the end of the data.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "host/dxf/dxf_tokenizer.h"

namespace wendu::host {

namespace {

constexpr std::size_t kSentinelSize = 22;

class BinaryTagStream : public TagStream {
  public:
    explicit BinaryTagStream(std::string_view data) : data_(data) {
        if (!isBinaryDxf(data_)) {
            error_ = "the binary file sentinel is missing";
            failed_ = true;
        }
        pos_ = data_.size() < kSentinelSize ? data_.size() : kSentinelSize;
        tagStart_ = pos_;
        // The first tag is (0, "SECTION"): a zero byte followed by text means one-byte codes,
        // two zero bytes mean two-byte codes.
        wideCodes_ = pos_ + 1 < data_.size() && data_[pos_] == 0 && data_[pos_ + 1] == 0;
    }

    bool next(Tag& out) override {
        if (failed_ || pos_ >= data_.size()) return false;
        tagStart_ = pos_;
        int code = 0;
        if (!readCode(code)) return false;
        if (!isGroupCode(code)) {
            error_ = "group code " + std::to_string(code) + " is not one drawing files use";
            failed_ = true;
            return false;
        }
        out.code = code;
        out.value.clear();
        if (!readValue(code, out.value)) {
            failed_ = true;
            return false;
        }
        return true;
    }

    // Looks for group code 0 (or 9) followed by a name and its NUL, from the byte after the
    // malformed tag's start.
    bool resync(bool headerVariables) override {
        error_.clear();
        failed_ = false;
        const std::size_t codeSize = wideCodes_ ? 2 : 1;
        for (std::size_t at = tagStart_ + 1; at + codeSize < data_.size(); ++at) {
            int code = static_cast<unsigned char>(data_[at]);
            if (wideCodes_) code |= static_cast<unsigned char>(data_[at + 1]) << 8;
            if (code != 0 && !(headerVariables && code == 9)) continue;
            std::size_t nameAt = at + codeSize;
            const void* nul = std::memchr(data_.data() + nameAt, '\0', data_.size() - nameAt);
            if (!nul) break;
            std::string_view name(data_.data() + nameAt,
                                  static_cast<const char*>(nul) - (data_.data() + nameAt));
            bool fits = code == 0 ? looksLikeRecordName(name)
                                  : name.size() > 1 && name.front() == '$' &&
                                        looksLikeRecordName(name.substr(1));
            if (!fits) continue;
            pos_ = at;
            tagStart_ = at;
            return true;
        }
        pos_ = data_.size();
        failed_ = true;
        return false;
    }

    std::string where() const override { return "byte " + std::to_string(tagStart_); }
    bool atEnd() const override { return pos_ >= data_.size(); }
    std::size_t consumed() const override { return pos_; }

  private:
    bool readCode(int& code) {
        if (wideCodes_) {
            std::int16_t wide = 0;
            if (!readLittleEndian(wide, "group code")) return fail();
            code = wide;
            return true;
        }
        std::uint8_t narrow = 0;
        if (!readLittleEndian(narrow, "group code")) return fail();
        if (narrow != 255) {
            code = narrow;
            return true;
        }
        std::int16_t wide = 0;
        if (!readLittleEndian(wide, "extended group code")) return fail();
        code = wide;
        return true;
    }

    bool readValue(int code, std::string& value) {
        switch (valueTypeOf(code)) {
            case ValueType::String:
            case ValueType::Handle:
                return readString(code, value);
            case ValueType::Double: {
                std::uint64_t bits = 0;
                std::size_t at = pos_;
                if (!readLittleEndian(bits, [code] { return valueWhat(code); })) return false;
                double d = std::bit_cast<double>(bits);
                if (!std::isfinite(d)) {
                    error_ = "group code " + std::to_string(code) + " at byte " +
                             std::to_string(at) + " holds a number that is not finite";
                    return false;
                }
                value = formatDouble(d);
                return true;
            }
            case ValueType::Int16:
                return readInteger<std::int16_t>(code, value);
            case ValueType::Int32:
                return readInteger<std::int32_t>(code, value);
            case ValueType::Int64:
                return readInteger<std::int64_t>(code, value);
            case ValueType::Bool:
                return readInteger<std::uint8_t>(code, value);
            case ValueType::Binary:
                return readBinary(code, value);
        }
        return readString(code, value);
    }

    template <typename T>
    bool readInteger(int code, std::string& value) {
        T number{};
        if (!readLittleEndian(number, [code] { return valueWhat(code); })) return false;
        value = std::to_string(static_cast<long long>(number));
        return true;
    }

    bool readString(int code, std::string& value) {
        const char* begin = data_.data() + pos_;
        const void* nul = std::memchr(begin, '\0', data_.size() - pos_);
        if (!nul) {
            error_ = "the file ends at byte " + std::to_string(data_.size()) +
                     " inside the text of group code " + std::to_string(code) + " begun at byte " +
                     std::to_string(pos_);
            pos_ = data_.size();
            return false;
        }
        std::size_t len = static_cast<const char*>(nul) - begin;
        value.assign(begin, len);
        pos_ += len + 1;
        return true;
    }

    bool readBinary(int code, std::string& value) {
        std::uint8_t length = 0;
        if (!readLittleEndian(length, [code] { return "length of " + valueWhat(code); }))
            return false;
        if (data_.size() - pos_ < length) return truncated(valueWhat(code));
        static constexpr char kHex[] = "0123456789ABCDEF";
        value.reserve(2u * length);
        for (std::size_t i = 0; i < length; ++i) {
            auto byte = static_cast<unsigned char>(data_[pos_ + i]);
            value += kHex[byte >> 4];
            value += kHex[byte & 15];
        }
        pos_ += length;
        return true;
    }

    // `what` names the value for the message when the data ends inside it: text, or what
    // makes the text (most values are whole, and are not named).
    template <typename T, class What>
    bool readLittleEndian(T& out, const What& what) {
        if (data_.size() - pos_ < sizeof(T)) {
            if constexpr (std::is_invocable_v<What>)
                return truncated(what());
            else
                return truncated(what);
        }
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            bits |= std::uint64_t(static_cast<unsigned char>(data_[pos_ + i])) << (8 * i);
        pos_ += sizeof(T);
        if constexpr (sizeof(T) == 8)
            out = static_cast<T>(bits);
        else if constexpr (sizeof(T) == 4)
            out = static_cast<T>(static_cast<std::uint32_t>(bits));
        else if constexpr (sizeof(T) == 2)
            out = static_cast<T>(static_cast<std::uint16_t>(bits));
        else
            out = static_cast<T>(static_cast<std::uint8_t>(bits));
        return true;
    }

    bool truncated(const std::string& what) {
        error_ = "the file ends at byte " + std::to_string(data_.size()) + " inside the " + what +
                 " begun at byte " + std::to_string(pos_);
        pos_ = data_.size();
        return false;
    }

    bool fail() {
        failed_ = true;
        return false;
    }

    static std::string valueWhat(int code) { return "value of group code " + std::to_string(code); }

    std::string_view data_;
    std::size_t pos_ = 0;
    std::size_t tagStart_ = 0;
    bool wideCodes_ = false;
    bool failed_ = false;
};

}  // namespace

std::unique_ptr<TagStream> openBinaryTagStream(std::string_view data) {
    return std::make_unique<BinaryTagStream>(data);
}

}  // namespace wendu::host
