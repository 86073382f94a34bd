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
