// What the reader of drawing files holds while it walks a file: the tables, blocks and objects
// read so far, and the reader itself; its last step, linking what was read into the database,
// is in dxf_read_linking.cpp.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "host/database/name_case.h"
#include "host/database/text_checks.h"
#include "host/database/text_encoding.h"
#include "host/dxf/drawing_completion.h"
#include "host/dxf/drawing_names_check.h"
#include "host/dxf/dxf_object_codec.h"
#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_tokenizer.h"
#include "host/dxf/kept_tags_check.h"
#include "host/dxf/repair_log.h"

namespace wendu::host::reading {

// Whether `text` is plain decimal digits with a sign and a point at most ("-412345.678"):
// such text is a finite number (of at most 40 digits), told without reading it.
inline bool isPlainDecimal(std::string_view text) {
    if (text.empty() || text.size() > 40) return false;
    bool digit = false, point = false;
    for (std::size_t i = text.front() == '-' ? 1 : 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

// Whether a tag of a numeric group code (its value type `type`) holds a finite number; NaN,
// infinity or words there are not kept, so no such value reaches the drawing (or the file
// written from it).
inline bool holdsNumber(const Tag& t, ValueType type) {
    switch (type) {
        case ValueType::Double:
            return isPlainDecimal(t.value) || parseDouble(t.value).has_value();
        case ValueType::Int16:
        case ValueType::Int32:
        case ValueType::Int64:
        case ValueType::Bool:
            return parseInt(t.value).has_value();
        default:
            return true;
    }
}

inline int tableIndex(const std::string& name) {
    for (int i = 0; i < static_cast<int>(TableId::Count); ++i)
        if (name == tableName(static_cast<TableId>(i))) return i;
    return -1;
}

struct TableRead {
    std::string name;
    std::unique_ptr<OtherRecord> head;  // the TABLE entry itself
    std::vector<std::unique_ptr<Object>> records;
};

struct BlockRead {
    std::unique_ptr<Object> begin;  // BLOCK
    std::unique_ptr<Object> end;    // ENDBLK
    std::string where;
};

// An entity or object read, with where it belongs until handles are settled.
struct Staged {
    std::unique_ptr<Object> object;
    int block = -1;      // index into blocks; -1 the entities section
    std::size_t parent;  // index into staged of the insert or polyline owning it, or npos
};
constexpr std::size_t npos = static_cast<std::size_t>(-1);

class Reader {
  public:
    Reader(std::string_view data, ReadResult& result, bool mapped = false,
           const ReadOptions& options = {})
        : data_(data), result_(result), log_(result.repairs), mapped_(mapped), options_(options) {}

    // The reader of one piece of a section (see dxf_read_pieces.cpp): it starts in the state
    // `main` has at the section's start, reads `stream` to its end and keeps its notes in
    // `entries`, to be replayed by the main reader in file order.
    Reader(const Reader& main, std::unique_ptr<TagStream> stream, ReadResult& result,
           std::vector<RepairLog::Entry>& entries, std::size_t begin, std::size_t end,
           std::size_t endLine)
        : data_(main.data_),
          result_(result),
          log_(result.repairs, entries),
          mapped_(main.mapped_),
          options_(main.options_) {
        piece_ = true;
        pieceEndLine_ = endLine;
        sawSection_ = true;
        stream_ = std::move(stream);
        version_ = main.version_;
        codepage_ = main.codepage_;
        charset_ = main.charset_;
        const std::size_t page = pageSize();
        released_ = (begin + page - 1) / page * page;
        releaseLimit_ = end / page * page;
        releaseStep_ = 1u << 20;
    }

    bool run(Database& db) {
        stream_ = openTagStream(data_);
        if (!advance()) {
            return refuse(stream_->error().empty() ? "the file is empty or not a drawing file"
                                                   : stream_->error());
        }
        bool sawEof = false, sawSection = false;
        while (!done_) {
            if (cur_.code == 999) {
                comments_.push_back(cur_.value);
                if (!advance()) break;
                continue;
            }
            if (cur_.code == 0 && cur_.value == "EOF") {
                sawEof = true;
                break;
            }
            if (cur_.code == 0 && cur_.value == "SECTION") {
                sawSection = sawSection_ = true;
                if (!advance()) break;
                if (cur_.code != 2) {
                    drop("", "a section without a name at " + here() + " was skipped", "");
                    skipSection();
                    continue;
                }
                std::string name = trimmedName(cur_.value);
                advance();
                if (!readSection(name)) return false;
                continue;
            }
            if (!sawSection)
                return refuse("not a drawing file: it does not begin with a section (" + here() +
                              ")");
            repair("unexpected tag",
                   "unexpected tag " + std::to_string(cur_.code) + " \"" +
                       printableText(cur_.value) + "\" between sections at " + here() + " skipped",
                   "unexpected tags between sections were skipped");
            if (!advance()) break;
        }
        if (!sawSection && !firstDamage_.empty()) return refuse(firstDamage_);
        if (!sawSection && !stream_->error().empty())
            return refuse(stream_->error() + " at " + stream_->where());
        if (!sawEof && !cutShort_) {
            repair("the file ends without EOF");
        } else {
            std::string_view rest = remainingAfterEof();
            if (!rest.empty()) repair("data after EOF ignored");
        }
        if (!sawSection) return refuse("not a drawing file: no sections found");
        if (std::string notice = stream_->notice(); !notice.empty()) repair(notice);
        // Damage everywhere is not a drawing with a few broken records: refused, so that
        // nothing is made of what little could be read.
        if (damaged_ > 16 && damaged_ * 2 > recordsRead_)
            return refuse("the file is damaged throughout: " + RepairLog::counted(damaged_) +
                          " of its " + RepairLog::counted(recordsRead_) +
                          " records are broken (first at " + firstDamageAt_ + ")");
        return finish(db);
    }

  private:
    // ---- tags ----

    // Where the current tag is, for messages (made only when a message needs it).
    std::string here() const { return stream_->where(); }

    bool advance() {
        if (done_) return false;
        if (!stream_->next(cur_)) {
            if (piece_ && stream_->overran()) {
                // The piece's end is not where a tag begins: it is read again in one pass.
                unsure_ = true;
                done_ = true;
                return false;
            }
            if (!stream_->error().empty() && resynchronise()) return true;
            if (piece_) {
                // The end of a piece is not the end of the data: the next piece goes on there.
                done_ = true;
                cur_ = Tag{0, "EOF"};
                return false;
            }
            if (stream_->error().empty() && !recordType_.empty()) {
                // The data ends inside a record: what it would have held next is unknown.
                ++damage_;
                cutShort_ = true;
                drop("",
                     "the file ends inside the " + recordType_ + " at " + recordAt_ +
                         ", which was dropped",
                     "");
            }
            done_ = true;
            cur_ = Tag{0, "EOF"};
            return false;
        }
        if (mapped_ && ++sinceRelease_ == 1 << 16) releaseConsumed();
        const ValueType type = valueTypeOf(cur_.code);
        if (!holdsNumber(cur_, type)) {
            repair("not a number",
                   "group code " + std::to_string(cur_.code) + " at " + here() + " holds \"" +
                       printableText(cur_.value) + "\", not a number; read as 0",
                   "values that are not numbers were read as 0");
            cur_.value = "0";
        }
        if (type == ValueType::String && needsDecoding(cur_.value)) {
            // \U+XXXX escapes belong to the code-page text of older files; from R2007 on
            // text is UTF-8 and only invalid sequences are mended.
            if (charset_ != "UTF-8" || !isValidUtf8(cur_.value))
                cur_.value = decodeDxfText(cur_.value, charset_);
        }
        return true;
    }

    // A malformed tag: the record it is in is dropped (its reader sees damaged() and drops
    // it) and reading goes on at the next record. True when one was found; cur_ is then its
    // first tag.
    bool resynchronise() {
        std::string what = stream_->error(), at = stream_->where();
        ++damaged_;
        if (firstDamage_.empty()) {
            firstDamage_ = what + " at " + at;
            firstDamageAt_ = at;
        }
        if (!sawSection_) return false;
        ++damage_;
        bool found = stream_->resync(inHeader_);
        std::string record = recordType_.empty() ? std::string("the tags")
                                                 : "the " + recordType_ + " at " + recordAt_;
        if (!found && piece_) {
            // No record begins in the rest of the piece: in one pass, reading would go on at
            // the next piece's first record, which begins at the piece's end.
            drop("damaged record",
                 record + " was dropped: the file is damaged at " + at + " (" + what +
                     "); reading went on at the next record, line " + std::to_string(pieceEndLine_),
                 "damaged records were dropped");
            return false;
        }
        if (!found) {
            cutShort_ = true;
            drop("cut short",
                 "the file is damaged or cut short at " + at + " (" + what + "); " + record +
                     " was dropped and nothing follows",
                 "");
            return false;
        }
        if (!stream_->next(cur_)) {
            cutShort_ = true;
            unsure_ = piece_;
            return false;
        }
        drop("damaged record",
             record + " was dropped: the file is damaged at " + at + " (" + what +
                 "); reading went on at the next record, " + here(),
             "damaged records were dropped");
        return true;
    }
    // A name of a section, table or variable without the blanks and control characters
    // around it (which no such name has, and which the writer cannot write back).
    static std::string trimmedName(const std::string& s) {
        auto inName = [](char c) { return static_cast<unsigned char>(c) > 0x20; };
        auto b = std::find_if(s.begin(), s.end(), inName);
        auto e = std::find_if(s.rbegin(), s.rend(), inName).base();
        return b < e ? std::string(b, e) : std::string();
    }

    bool atEndOfSection() const {
        return done_ || (cur_.code == 0 && (cur_.value == "ENDSEC" || cur_.value == "EOF" ||
                                            cur_.value == "SECTION"));
    }

    // Collects the tags of one object: everything up to the next 0-tag. The storage is
    // reused from object to object (values are swapped, not copied), so reading allocates
    // only for what the objects keep.
    // When a tag of the record is malformed, damaged() tells the caller to drop it.
    TagSpan collect() {
        std::size_t n = 0;
        beginRecord(cur_.value);
        while (advance() && cur_.code != 0) {
            if (n == scratch_.size()) scratch_.emplace_back();
            scratch_[n].code = cur_.code;
            scratch_[n].value.swap(cur_.value);
            ++n;
        }
        recordType_.clear();
        return TagSpan(scratch_.data(), n);
    }
    void beginRecord(const std::string& type) {
        recordType_ = type;
        recordAt_ = here();
        damageAtStart_ = damage_;
        ++recordsRead_;
    }
    // Whether the record read last had a malformed tag (and was dropped with a note).
    bool damaged() const { return damage_ != damageAtStart_; }

    void skipSection() {
        while (!atEndOfSection()) advance();
        if (cur_.code == 0 && cur_.value == "ENDSEC") advance();
    }

    void endSection(const std::string& name) {
        if (cur_.code == 0 && cur_.value == "ENDSEC") {
            advance();
        } else if (!done_ || stream_->error().empty()) {
            repair("section " + name + " has no ENDSEC");
        }
    }

    std::string_view remainingAfterEof() const {
        // Only what is left after the EOF tag itself; blank lines and padding do not count.
        std::string_view rest = data_.substr(std::min(stream_->consumed(), data_.size()));
        while (!rest.empty() &&
               std::string_view(" \t\r\n", 5).find(rest.front()) != std::string_view::npos)
            rest.remove_prefix(1);
        return rest;
    }

    bool refuse(const std::string& why) {
        result_.ok = false;
        result_.error = why;
        return false;
    }
    void repair(const std::string& what) { log_.note(what); }
    void repair(std::string_view kind, const std::string& what, const std::string& summary) {
        log_.note(kind, what, summary);
    }
    // A repair that leaves out a record of the file.
    void drop(std::string_view kind, const std::string& what, const std::string& summary) {
        ++result_.dropped;
        if (summary.empty())
            log_.note(what);
        else
            log_.note(kind, what, summary);
    }

    // Gives the pages of a mapped file that are read back to the system: every tag is a copy.
    // A piece gives back only pages wholly its own (others may still be read by its
    // neighbours); `all` gives back every page read, however few.
    void releaseConsumed(bool all = false) {
        sinceRelease_ = 0;
        if (!mapped_) return;
        const std::size_t page = pageSize();
        std::size_t upto = std::min(stream_->consumed() / page * page, releaseLimit_);
        if (upto <= released_ || (!all && upto <= released_ + releaseStep_)) return;
        madvise(const_cast<char*>(data_.data()) + released_, upto - released_, MADV_DONTNEED);
        released_ = upto;
    }
    static std::size_t pageSize() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

    // ---- sections ----

    bool readSection(const std::string& name) {
        if (name == "HEADER") {
            readHeader();
        } else if (name == "CLASSES") {
            readTagSection(classes_);
        } else if (name == "TABLES") {
            readTables();
        } else if (name == "BLOCKS") {
            readBlocks();
        } else if (name == "ENTITIES") {
            readEntities(-1, Section::Entities, readInPieces(Section::Entities));
        } else if (name == "OBJECTS") {
            readInPieces(Section::Objects);
            readObjects();
        } else {
            RawSection raw{name, {}};
            readTagSection(raw.tags);
            otherSections_.push_back(std::move(raw));
        }
        endSection(name);
        return true;
    }

    // A section kept as its tags; a record in it with a malformed tag is left out whole.
    void readTagSection(Tags& tags) {
        std::size_t recordStart = tags.size();
        while (!atEndOfSection()) {
            if (cur_.code == 0) {
                recordStart = tags.size();
                beginRecord(cur_.value);
            }
            tags.push_back(cur_);
            advance();
            if (damaged()) {
                tags.resize(recordStart);
                damageAtStart_ = damage_;
            }
        }
        recordType_.clear();
    }

    void readHeader() {
        inHeader_ = true;
        readHeaderVariables();
        inHeader_ = false;
    }

    void readHeaderVariables() {
        while (!atEndOfSection()) {
            if (cur_.code != 9) {
                repair("stray header tag",
                       "header tag " + std::to_string(cur_.code) + " outside a variable at " +
                           here() + " skipped",
                       "header tags outside a variable were skipped");
                advance();
                continue;
            }
            HeaderVar var{trimmedName(cur_.value), {}};
            beginRecord("header variable " + var.name);
            while (advance() && cur_.code != 9 && cur_.code != 0) var.tags.push_back(cur_);
            recordType_.clear();
            if (damaged()) continue;
            if (var.name == "$ACADVER" && !var.tags.empty()) {
                version_ = var.tags[0].value;
                updateCharset();
            } else if (var.name == "$DWGCODEPAGE" && !var.tags.empty()) {
                codepage_ = var.tags[0].value;
                updateCharset();
            } else if (var.name == "$HANDSEED" && !var.tags.empty()) {
                if (auto h = parseHandle(var.tags[0].value)) handseed_ = *h;
            }
            header_.push_back(std::move(var));
        }
    }

    void updateCharset() {
        // From R2007 on, text is UTF-8; before, it is in the drawing's code page.
        charset_ = version_ >= "AC1021" ? "UTF-8" : codepageCharset(codepage_);
    }

    void readTables() {
        while (!atEndOfSection()) {
            if (cur_.code == 0 && cur_.value != "TABLE" && tableIndex(cur_.value) >= 0) {
                // Entries whose TABLE head is missing: a head is made for them.
                repair("entries of table " + cur_.value + " at " + here() +
                       " had no table head; one was made");
                TableRead table;
                table.name = cur_.value;
                table.head = std::make_unique<OtherRecord>("TABLE");
                readRecords(table);
                tables_.push_back(std::move(table));
                continue;
            }
            if (!(cur_.code == 0 && cur_.value == "TABLE")) {
                drop("stray in tables",
                     "unexpected tag " + std::to_string(cur_.code) + " \"" +
                         printableText(cur_.value) + "\" in the tables at " + here() + " skipped",
                     "unexpected tags in the tables were skipped");
                if (cur_.code == 0)
                    collect();
                else
                    advance();
                continue;
            }
            TableRead table;
            std::string at = here();
            TagSpan tags = collect();
            if (damaged()) continue;  // its entries follow and get a head of their own
            Tags head;
            for (const Tag& t : tags) {
                if (t.code == 2 && table.name.empty())
                    table.name = trimmedName(t.value);
                else
                    head.push_back(t);
            }
            if (table.name.empty()) {
                drop("", "a table without a name at " + at + " was skipped with its entries", "");
                while (!atEndOfSection() && !(cur_.code == 0 && cur_.value == "ENDTAB")) advance();
                if (cur_.code == 0 && cur_.value == "ENDTAB") advance();
                continue;
            }
            auto headObject = decodeObject("TABLE", head, Section::Tables);
            table.head.reset(static_cast<OtherRecord*>(headObject.release()));
            readRecords(table);
            tables_.push_back(std::move(table));
        }
    }

    void readRecords(TableRead& table) {
        while (!atEndOfSection() &&
               !(cur_.code == 0 && (cur_.value == "ENDTAB" || cur_.value == "TABLE"))) {
            if (cur_.code != 0) {
                advance();
                continue;
            }
            std::string type = cur_.value;
            TagSpan tags = collect();
            if (damaged()) continue;
            table.records.push_back(decodeObject(type, tags, Section::Tables));
        }
        if (cur_.code == 0 && cur_.value == "ENDTAB")
            advance();
        else
            repair("table " + table.name + " has no ENDTAB");
    }

    void readBlocks() {
        while (!atEndOfSection()) {
            if (!(cur_.code == 0 && cur_.value == "BLOCK")) {
                drop("stray in blocks",
                     "unexpected tag " + std::to_string(cur_.code) + " \"" +
                         printableText(cur_.value) + "\" in the blocks at " + here() + " skipped",
                     "unexpected tags in the blocks were skipped");
                if (cur_.code == 0) {
                    collect();
                } else {
                    advance();
                }
                continue;
            }
            BlockRead block;
            block.where = here();
            TagSpan tags = collect();
            if (damaged()) {
                // The block's entities are kept: only its name is taken from what was read.
                Tags named;
                for (const Tag& t : tags)
                    if (t.code == 2 || t.code == 3) named.push_back(t);
                tags = TagSpan(named.data(), named.size());
                block.begin = decodeObject("BLOCK", tags, Section::Blocks);
            } else {
                block.begin = decodeObject("BLOCK", tags, Section::Blocks);
            }
            int index = static_cast<int>(blocks_.size());
            blocks_.push_back(std::move(block));
            readEntities(index, Section::Blocks);
            if (cur_.code == 0 && cur_.value == "ENDBLK") {
                TagSpan end = collect();
                if (!damaged()) blocks_[index].end = decodeObject("ENDBLK", end, Section::Blocks);
            } else {
                repair("block at " + blocks_[index].where + " has no ENDBLK");
            }
        }
    }

    // Entities up to the end of the section (or ENDBLK in a block), the first of them in the
    // sequence of staged_[parent] when it is not npos. Returns the sequence open at the end.
    std::size_t readEntities(int block, Section section, std::size_t parent = npos) {
        while (!atEndOfSection()) {
            if (cur_.code != 0) {
                repair("stray entity tag",
                       "tag " + std::to_string(cur_.code) + " outside an entity at " + here() +
                           " skipped",
                       "tags outside an entity were skipped");
                advance();
                continue;
            }
            if (section == Section::Blocks && (cur_.value == "ENDBLK" || cur_.value == "BLOCK"))
                break;
            std::string type = cur_.value;
            TagSpan tags = collect();
            if (damaged()) continue;
            bool attribsFollow = false;
            if (type == "INSERT")
                for (const Tag& t : tags)
                    if (t.code == 66) attribsFollow = parseInt(t.value).value_or(0) != 0;
            auto object = decodeObject(type, tags, section);
            std::size_t index = staged_.size();
            Kind kind = object->kind;
            bool child = false;
            if (parent != npos) {
                Kind parentKind = staged_[parent].object->kind;
                child = (kind == Kind::Attrib && parentKind == Kind::Insert) ||
                        (kind == Kind::Vertex && parentKind == Kind::Polyline) ||
                        kind == Kind::SeqEnd;
            }
            if (kind == Kind::SeqEnd && parent == npos) {
                drop("orphan SEQEND", "a SEQEND without its polyline or insert was dropped",
                     "SEQENDs without their polyline or insert were dropped");
                continue;
            }
            if (!child && (kind == Kind::Attrib || kind == Kind::Vertex)) {
                drop("orphan " + type, "a " + type + " without its owner was dropped",
                     type + "s without their owner were dropped");
                continue;
            }
            if (!child && parent != npos) {
                // A sequence that was not closed with SEQEND.
                repair("open sequence",
                       "a " + staged_[parent].object->type + " sequence without SEQEND was closed",
                       "sequences without SEQEND were closed");
                parent = npos;
            }
            largestHandle_ = std::max(largestHandle_, object->handle);
            staged_.push_back(Staged{std::move(object), block, child ? parent : npos});
            if (child) {
                if (kind == Kind::SeqEnd) parent = npos;
            } else if (kind == Kind::Insert || kind == Kind::Polyline) {
                // Attributes follow an insert only when it says so (66); vertices always.
                if (kind == Kind::Polyline || attribsFollow) parent = index;
            }
        }
        return parent;
    }

    void readObjects() {
        while (!atEndOfSection()) {
            if (cur_.code != 0) {
                repair("stray object tag", "tag outside an object at " + here() + " skipped",
                       "tags outside an object were skipped");
                advance();
                continue;
            }
            std::string type = cur_.value;
            TagSpan tags = collect();
            if (damaged()) continue;
            objects_.push_back(decodeObject(type, tags, Section::Objects));
            largestHandle_ = std::max(largestHandle_, objects_.back()->handle);
        }
    }

    // ---- sections in pieces (dxf_read_pieces.cpp) ----

    // Reads the records of a large section, from the current tag on, in pieces on several
    // threads, and leaves the stream where one pass would go on (the section's end, or where
    // a piece could not be trusted). Returns the entity sequence open there.
    std::size_t readInPieces(Section section);
    // Reads this reader's piece: its records, those of ENTITIES after the sequence of
    // staged_[parent] when that is not npos.
    void readPiece(Section section, std::size_t parent);

    // ---- linking ----

    bool finish(Database& db);

    std::string_view data_;
    ReadResult& result_;
    RepairLog log_;
    bool mapped_ = false;
    ReadOptions options_;
    // A piece's reader: the line its piece's end is, whether what it read cannot be trusted
    // (a tag cut by the piece's end), and the sequence open at its end.
    bool piece_ = false, unsure_ = false;
    std::size_t pieceEndLine_ = 0, pieceParent_ = npos;
    // Damage: malformed tags met, and the record being read when one is met.
    std::size_t damage_ = 0, damageAtStart_ = 0, damaged_ = 0, recordsRead_ = 0;
    std::string recordType_, recordAt_, firstDamage_, firstDamageAt_;
    bool sawSection_ = false, inHeader_ = false, cutShort_ = false;
    std::size_t sinceRelease_ = 0, released_ = 0;
    std::size_t releaseLimit_ = static_cast<std::size_t>(-1), releaseStep_ = 16u << 20;
    std::unique_ptr<TagStream> stream_;
    Tag cur_;
    bool done_ = false;
    std::string version_ = "AC1009";
    std::string codepage_ = "ANSI_1252";
    std::string charset_ = "CP1252";
    Handle handseed_ = 0;
    Tags scratch_;

    std::vector<std::string> comments_;
    std::vector<HeaderVar> header_;
    Tags classes_;
    std::vector<TableRead> tables_;
    std::vector<BlockRead> blocks_;
    std::vector<Staged> staged_;
    std::vector<std::unique_ptr<Object>> objects_;
    // The largest handle among staged_ and objects_, noted as they are read (where they are
    // still in the cache), so that linking need not visit them all for it.
    Handle largestHandle_ = 0;
    std::vector<RawSection> otherSections_;

    friend class Linker;
};

}  // namespace wendu::host::reading
