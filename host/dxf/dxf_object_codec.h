// One object of a drawing file to and from its tags.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "host/database/database.h"

namespace wendu::host {

// Where an object stands in the file decides which kinds its type can be.
enum class Section { Tables, Blocks, Entities, Objects };

// Decodes the tags of one object (all tags after its 0-tag, text already UTF-8). Never fails:
// what is not understood is kept in `extra`.
using TagSpan = std::span<const Tag>;
std::unique_ptr<Object> decodeObject(const std::string& type, TagSpan tags, Section section);

// Appends tags as text lines to a file buffer.
class DxfOut {
  public:
    explicit DxfOut(std::string& buffer) : buf_(buffer) {}
    void tag(int code, std::string_view value);
    void tag(const Tag& t) { tag(t.code, t.value); }
    void tags(const Tags& ts) {
        for (const Tag& t : ts) tag(t);
    }
    void real(int code, double value);
    void integer(int code, long long value);
    void handle(int code, Handle value);
    void point(int code, const Vec3& p);  // code, code+10, code+20
    void point2(int code, double x, double y);

  private:
    std::string& buf_;
};

// Writes one object, 0-tag first, in the structure of R2010 and later files.
void encodeObject(const Object& object, DxfOut& out);

// The BLOCK and ENDBLK entities of a block record.
void encodeBlockBegin(const BlockRecord& block, DxfOut& out);
void encodeBlockEnd(const BlockRecord& block, DxfOut& out);

}  // namespace wendu::host
