#include "host/dxf/dxf_tokenizer.h"

#include <charconv>
#include <cstring>

#include "host/database/text_checks.h"

namespace wendu::host {

namespace {

constexpr std::string_view kBinarySentinel("AutoCAD Binary DXF\r\n\x1a\0", 22);

class AsciiTagStream : public TagStream {
  public:
    explicit AsciiTagStream(std::string_view data) : data_(data), limit_(data.size()) {
        // A byte-order mark is not part of the first tag.
        if (data_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
    }

    bool next(Tag& out) override {
        std::string_view codeLine;
        // Blank lines between tags are tolerated (some writers end files with them).
        do {
            tagStart_ = pos_;
            if (!readLine(codeLine)) return false;
        } while (trim(codeLine).empty() && pos_ < limit_);
        tagLine_ = line_;
        int value = plainCode(codeLine);
        if (value < 0 && !slowCode(codeLine, value)) return false;
        if (!isGroupCode(value)) {
            error_ = "group code " + std::to_string(value) + " is not one drawing files use";
            return false;
        }
        std::string_view valueLine;
        if (!readLine(valueLine)) {
            overran_ = limit_ < data_.size();
            error_ = "the file ends after group code " + std::to_string(value);
            return false;
        }
        if (!terminated_ && !(value == 0 && trim(valueLine) == "EOF")) {
            // Cut short: the value may be a part of what it was.
            overran_ = limit_ < data_.size();
            error_ = "the file ends inside the value of group code " + std::to_string(value);
            return false;
        }
        out.code = value;
        // A file whose first record name is padded with blanks has every line padded: its
        // values are read without the blanks.
        if (first_) {
            first_ = false;
            padded_ = value == 0 && valueLine != trim(valueLine) && !trim(valueLine).empty();
        }
        // Leading blanks are part of string values; trailing blanks and CR are not part of
        // numbers. Strings keep all but the line end; record and variable names have no
        // blanks, so padded lines still name their records.
        if (valueTypeOf(value) == ValueType::String && value != 0 && value != 9 && !padded_)
            out.value.assign(valueLine);
        else
            out.value.assign(trim(valueLine));
        return true;
    }

    bool resync(bool headerVariables) override {
        error_.clear();
        std::string_view line;
        bool codeZero = false, codeNine = false;
        std::size_t candidateStart = 0, candidateLine = 0;
        while (true) {
            std::size_t start = pos_;
            if (!readLine(line)) return false;
            std::string_view t = trim(line);
            if ((codeZero && looksLikeRecordName(t)) ||
                (codeNine && t.size() > 1 && t.front() == '$')) {
                pos_ = candidateStart;
                line_ = candidateLine;
                return true;
            }
            codeZero = t == "0";
            codeNine = headerVariables && t == "9";
            candidateStart = start;
            candidateLine = line_ - 1;
        }
    }

    std::string where() const override { return "line " + std::to_string(tagLine_); }
    std::string notice() const override {
        return padded_
                   ? "the lines of the file are padded with blanks; values were read without them"
                   : std::string();
    }
    bool atEnd() const override { return pos_ >= limit_; }
    std::size_t consumed() const override { return pos_; }

    std::size_t tagStart() const override { return tagStart_; }
    std::size_t tagLine() const override { return tagLine_; }
    std::unique_ptr<TagStream> piece(std::size_t begin, std::size_t end,
                                     std::size_t line) const override {
        auto part = std::make_unique<AsciiTagStream>(data_);
        part->limit_ = std::min(end, data_.size());
        part->seek(begin, line);
        part->first_ = false;
        part->padded_ = padded_;
        return part;
    }
    void seek(std::size_t offset, std::size_t line) override {
        pos_ = tagStart_ = std::min(offset, limit_);
        line_ = line > 0 ? line - 1 : 0;
        terminated_ = true;
    }
    bool overran() const override { return overran_; }

  private:
    // The group code of a line of digits with blanks around them, as nearly every file writes
    // them, read without the general parser; -1 for any other line (slowCode() tells).
    static int plainCode(std::string_view line) {
        const char* p = line.data();
        const char* const end = p + line.size();
        while (p < end && *p == ' ') ++p;
        const char* const digits = p;
        int value = 0;
        while (p < end && p - digits < 5 && static_cast<unsigned>(*p - '0') < 10)
            value = value * 10 + (*p++ - '0');
        if (p == digits) return -1;
        while (p < end && (*p == ' ' || *p == '\t')) ++p;
        return p == end ? value : -1;
    }
    // The group code of any other line; false (with the error) when it holds none.
    bool slowCode(std::string_view line, int& value) {
        std::string_view code = trim(line);
        if (code.empty()) return false;  // only blank lines were left
        auto [end, ec] = std::from_chars(code.data(), code.data() + code.size(), value);
        if (ec != std::errc() || end != code.data() + code.size()) {
            error_ = "group code expected, found \"" + printableText(code) + "\"";
            return false;
        }
        return true;
    }

    bool readLine(std::string_view& line) {
        if (pos_ >= limit_) return false;
        const char* begin = data_.data() + pos_;
        const void* nl = std::memchr(begin, '\n', limit_ - pos_);
        std::size_t len = nl ? static_cast<const char*>(nl) - begin : limit_ - pos_;
        line = std::string_view(begin, len);
        pos_ += len + (nl ? 1 : 0);
        terminated_ = nl != nullptr;
        // CR LF, and the CR CR LF of files that went through a line-end conversion twice.
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++line_;
        return true;
    }
    static std::string_view trim(std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
            s.remove_suffix(1);
        return s;
    }

    std::string_view data_;
    std::size_t limit_;  // where this stream's data ends: the data's end, or a piece's
    std::size_t pos_ = 0;
    std::size_t line_ = 0;
    std::size_t tagLine_ = 0, tagStart_ = 0;
    bool terminated_ = true;  // whether the line read last ended with a line break
    bool first_ = true, padded_ = false;
    bool overran_ = false;
};

}  // namespace

bool looksLikeRecordName(std::string_view value) {
    if (value.empty() || value.size() > 64) return false;
    auto letter = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    };
    if (!letter(value.front())) return false;
    for (char c : value)
        if (!letter(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

bool isBinaryDxf(std::string_view data) {
    return data.substr(0, 22) == kBinarySentinel;
}

std::unique_ptr<TagStream> openAsciiTagStream(std::string_view data) {
    return std::make_unique<AsciiTagStream>(data);
}

std::unique_ptr<TagStream> openTagStream(std::string_view data) {
    return isBinaryDxf(data) ? openBinaryTagStream(data) : openAsciiTagStream(data);
}

}  // namespace wendu::host
