// Splits the bytes of a drawing file into tags: ASCII (LF or CR LF, blanks around values)
// or binary (recognised by its sentinel).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/database/dxf_tag.h"

namespace wendu::host {

class TagStream {
  public:
    virtual ~TagStream() = default;
    // The next tag, its value as raw bytes (not yet decoded to UTF-8). False at the end of the
    // data or on a malformed tag; error() then says which.
    virtual bool next(Tag& out) = 0;
    // Where the last tag began, for messages: "line N" (ASCII) or "byte N" (binary).
    virtual std::string where() const = 0;
    const std::string& error() const { return error_; }
    // The data after the last tag read (used to tell trailing bytes after EOF).
    virtual bool atEnd() const = 0;
    // How many bytes of the data have been read; the reader never looks behind this.
    virtual std::size_t consumed() const = 0;
    // After a malformed tag: moves on to the next place where a record begins (group code 0
    // and a record name; with `headerVariables`, also group code 9 and a variable name), so
    // that the next tag read is that record's first. Clears error(). False when no record
    // begins in the rest of the data (the stream then stays at its end).
    virtual bool resync(bool headerVariables) = 0;
    // What the stream noticed about the file as a whole that a reader should be told of
    // (lines padded with blanks), or empty.
    virtual std::string notice() const { return {}; }

    // Reading a part of the data on its own, for readers that split a section at record
    // boundaries and read the parts on several threads. Only line-based (ASCII) streams can:
    // the others return nothing from piece() and are read in one pass.
    //
    // Where the last tag began: its byte offset in the data and its line (ASCII) or byte.
    virtual std::size_t tagStart() const { return 0; }
    virtual std::size_t tagLine() const { return 0; }
    // A stream over [begin, end) of the same data, `begin` being the start of line `line`
    // (counted from 1) where a tag begins. It reads like this stream would from there, and
    // ends at `end` as if the data ended there.
    virtual std::unique_ptr<TagStream> piece(std::size_t begin, std::size_t end,
                                             std::size_t line) const {
        (void)begin, (void)end, (void)line;
        return nullptr;
    }
    // Goes on reading at byte `offset`, the start of line `line`, where a tag begins.
    virtual void seek(std::size_t offset, std::size_t line) { (void)offset, (void)line; }
    // Whether a tag was cut by the end of a piece: the end given to piece() is then not a tag
    // boundary of the whole data.
    virtual bool overran() const { return false; }

  protected:
    std::string error_;
};

// Whether `value` can be the name of a record (after group code 0): letters, digits and
// underscores, beginning with a letter or an underscore.
bool looksLikeRecordName(std::string_view value);

// True if `data` starts with the binary sentinel.
bool isBinaryDxf(std::string_view data);
// A stream over `data`, which must outlive it.
std::unique_ptr<TagStream> openTagStream(std::string_view data);
std::unique_ptr<TagStream> openAsciiTagStream(std::string_view data);
std::unique_ptr<TagStream> openBinaryTagStream(std::string_view data);

}  // namespace wendu::host
