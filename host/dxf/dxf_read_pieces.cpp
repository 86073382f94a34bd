// The records of a large ENTITIES or OBJECTS section read on all cores. The section is cut
// where records begin (a line "0" and a record name) into pieces; each piece is read by a
// reader of its own, as one pass would read it, and the pieces are joined in file order:
// their records, their repair notes (replayed, so that repeated repairs are counted as in one
// pass) and their counts of damage. A piece whose reading depends on what came before it in
// a way it could not know (a sequence left open by the piece before, a tag cut by the piece's
// end) is read again, or the rest of the section is read in one pass, so the drawing and the
// repairs are always those of one pass.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "host/database/parallel.h"
#include "host/dxf/dxf_read_state.h"

namespace wendu::host::reading {

namespace {

// Below this size a section is read in one pass: threads would cost more than they save.
constexpr std::size_t kSmallestPiece = 1u << 20;

std::string_view trimmedLine(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The line beginning at `at` (without its line break) and where the next one begins; npos
// when the line has no line break before `end`.
std::size_t lineAt(std::string_view data, std::size_t at, std::size_t end, std::string_view& line) {
    const void* nl = std::memchr(data.data() + at, '\n', end - at);
    if (!nl) return npos;
    std::size_t stop = static_cast<std::size_t>(static_cast<const char*>(nl) - data.data());
    line = data.substr(at, stop - at);
    return stop + 1;
}

// The line breaks in [from, to): eight bytes at a time, a byte is a line break when it is zero
// after an exclusive or with line breaks (the count of a large file's lines is a pass of its
// own before the pieces are read).
std::size_t lineBreaks(const char* from, const char* to) {
    constexpr std::uint64_t kBreaks = 0x0A0A0A0A0A0A0A0AULL, kLow = 0x7F7F7F7F7F7F7F7FULL;
    std::size_t count = 0;
    for (; to - from >= 8; from += 8) {
        std::uint64_t word;
        std::memcpy(&word, from, 8);
        std::uint64_t x = word ^ kBreaks;
        std::uint64_t zero = ~(((x & kLow) + kLow) | x | kLow);
        // One bit at the top of each byte that was a line break: moved to the bottom of
        // its byte, the bytes summed into the top one by a multiplication.
        count += static_cast<std::size_t>(((zero >> 7) * 0x0101010101010101ULL) >> 56);
    }
    return count + static_cast<std::size_t>(std::count(from, to, '\n'));
}

// Grows the calling thread's heap by about `bytes` at once. The C library grows a thread's
// heap by what each allocation lacks, a page or so at a time, and every growth takes the
// process's lock of its memory map for writing: threads that allocate side by side (the
// records of their pieces) wait for each other's growths, and at a large drawing that waiting
// was most of the reading time. Blocks smaller than those the library maps on their own are
// taken from the heap and given back at once: the heap keeps the room it was given, and the
// pages given back hold no memory.
void growHeap(std::size_t bytes) {
    constexpr std::size_t kBlock = 96u << 10;        // below the library's least threshold, 128 KiB
    bytes = std::min(bytes, std::size_t{48} << 20);  // a thread's heap holds 64 MiB at most
    std::vector<void*> blocks;
    blocks.reserve(bytes / kBlock + 1);
    for (std::size_t got = 0; got < bytes; got += kBlock) blocks.push_back(std::malloc(kBlock));
    // Given back last first: each block joins the free top of the heap at once.
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) std::free(*it);
}

// Whether a record named `name` can begin a piece: not a part of a sequence (the piece
// before would have to say whose), not the end of a section.
bool beginsPiece(std::string_view name) {
    return name != "VERTEX" && name != "ATTRIB" && name != "SEQEND" && name != "ENDSEC" &&
           name != "EOF" && name != "SECTION";
}

// Whether the records after one named `name` are outside any sequence.
bool closesNoSequence(std::string_view name) {
    return name != "POLYLINE" && name != "INSERT" && name != "VERTEX" && name != "ATTRIB";
}

// The first place at or after `from` and before `end` where a record can begin: the start of
// a line "0" after a line that is not blank, followed by a line naming a record for which
// `fits(name, previousName)` holds; `previousName` is the name of the record begun last
// before it in this search, or empty. npos if there is none.
template <class Fits>
std::size_t findRecordStart(std::string_view data, std::size_t from, std::size_t end, Fits&& fits) {
    // Start at a line's beginning.
    if (from > 0 && data[from - 1] != '\n') {
        const void* nl = std::memchr(data.data() + from, '\n', end - from);
        if (!nl) return npos;
        from = static_cast<std::size_t>(static_cast<const char*>(nl) - data.data()) + 1;
    }
    std::string_view previous, line, previousName;
    bool previousBlank = true;  // not known: the line before `from` is not looked at
    for (std::size_t at = from; at < end;) {
        std::size_t next = lineAt(data, at, end, line);
        if (next == npos) return npos;
        std::string_view t = trimmedLine(line);
        if (t == "0" && !previousBlank) {
            std::string_view nameLine;
            std::size_t after = next < end ? lineAt(data, next, end, nameLine) : npos;
            if (after != npos) {
                std::string_view name = trimmedLine(nameLine);
                if (looksLikeRecordName(name)) {
                    if (fits(name, previousName)) return at;
                    previousName = name;
                }
            }
        }
        previousBlank = t.empty();
        at = next;
    }
    return npos;
}

// Where the section that the records from `from` on belong to ends: the first line "0"
// followed by "ENDSEC", searched on all cores. npos if there is none.
std::size_t findSectionEnd(std::string_view data, std::size_t from) {
    constexpr std::string_view kName = "ENDSEC";
    const std::size_t size = data.size() - from;
    std::vector<std::size_t> found(64, npos);
    parallelChunks(size, 8u << 20, [&](std::size_t a, std::size_t b, unsigned chunk) {
        // Each chunk looks for names beginning in it; they may end in the next one.
        std::size_t at = from + a, stop = std::min(data.size(), from + b + kName.size());
        while (at < stop) {
            const void* hit = memmem(data.data() + at, stop - at, kName.data(), kName.size());
            if (!hit) break;
            std::size_t name =
                static_cast<std::size_t>(static_cast<const char*>(hit) - data.data());
            at = name + 1;
            if (name >= from + b) break;
            // The name's line: only blanks around it, a line break after it.
            std::size_t lineStart = name;
            while (lineStart > from && (data[lineStart - 1] == ' ' || data[lineStart - 1] == '\t'))
                --lineStart;
            if (lineStart <= from || data[lineStart - 1] != '\n') continue;
            std::string_view nameLine;
            if (lineAt(data, lineStart, data.size(), nameLine) == npos ||
                trimmedLine(nameLine) != kName)
                continue;
            // The line before: "0".
            std::size_t codeEnd = lineStart - 1, codeStart = codeEnd;
            while (codeStart > from && data[codeStart - 1] != '\n') --codeStart;
            if (trimmedLine(data.substr(codeStart, codeEnd - codeStart)) != "0") continue;
            found[chunk] = codeStart;
            break;
        }
    });
    for (std::size_t at : found)
        if (at != npos) return at;
    return npos;
}

}  // namespace

void Reader::readPiece(Section section, std::size_t parent) {
    if (!advance()) return;
    if (section == Section::Entities)
        pieceParent_ = readEntities(-1, section, parent);
    else
        readObjects();
    releaseConsumed(true);
}

std::size_t Reader::readInPieces(Section section) {
    if (!options_.parallel || done_ || cur_.code != 0) return npos;
    const std::size_t begin = stream_->tagStart(), beginLine = stream_->tagLine();
    if (!stream_->piece(begin, begin, beginLine)) return npos;  // not a stream that can
    const std::size_t end = findSectionEnd(data_, begin);
    if (end == npos || end <= begin) return npos;
    const std::size_t bytes = end - begin;
    const unsigned cores =
        options_.threads > 0 ? options_.threads : std::max(1u, std::thread::hardware_concurrency());
    std::size_t pieceBytes = options_.pieceBytes;
    if (pieceBytes == 0) {
        if (bytes < 2 * kSmallestPiece || cores < 2) return npos;
        pieceBytes = std::max(kSmallestPiece, bytes / (4 * cores));
    }

    // The pieces: [starts[k], starts[k + 1]).
    std::vector<std::size_t> starts{begin};
    while (true) {
        std::size_t guess = starts.back() + pieceBytes;
        if (guess >= end) break;
        std::size_t at = findRecordStart(
            data_, guess, end, [&](std::string_view name, std::string_view previous) {
                return beginsPiece(name) && (section == Section::Objects ||
                                             (!previous.empty() && closesNoSequence(previous)));
            });
        if (at == npos || at >= end) break;
        starts.push_back(at);
    }
    if (starts.size() < 2) return npos;
    starts.push_back(end);
    const std::size_t count = starts.size() - 1;

    // The line each piece begins at (counted on a core per 4 MB or so).
    std::vector<std::size_t> lines(count + 1, 0);
    parallelChunks(count, std::max<std::size_t>(1, count * (4u << 20) / bytes),
                   [&](std::size_t a, std::size_t b, unsigned) {
                       for (std::size_t k = a; k < b; ++k)
                           lines[k + 1] =
                               lineBreaks(data_.data() + starts[k], data_.data() + starts[k + 1]);
                   });
    lines[0] = beginLine;
    for (std::size_t k = 1; k <= count; ++k) lines[k] += lines[k - 1];

    struct Piece {
        ReadResult result;
        std::vector<RepairLog::Entry> entries;
        std::unique_ptr<Reader> reader;
        bool inherits = false;  // staged_[0] stands for the sequence open before the piece
    };
    auto read = [&](std::size_t k, Piece& p, const Object* openSequence) {
        p.result = ReadResult();
        p.entries.clear();
        p.reader =
            std::make_unique<Reader>(*this, stream_->piece(starts[k], starts[k + 1], lines[k]),
                                     p.result, p.entries, starts[k], starts[k + 1], lines[k + 1]);
        std::size_t parent = npos;
        if (openSequence) {
            // A stand-in of the same kind and type, which the piece's children refer to.
            p.reader->staged_.push_back(
                Staged{decodeObject(openSequence->type, TagSpan(), Section::Entities), -1, npos});
            p.inherits = true;
            parent = 0;
        }
        p.reader->readPiece(section, parent);
    };

    std::vector<Piece> pieces(count);
    std::atomic<std::size_t> nextPiece{0};
    const unsigned workers = static_cast<unsigned>(std::min<std::size_t>(cores, count));
    auto work = [&] {
        for (std::size_t k; (k = nextPiece.fetch_add(1)) < count;) read(k, pieces[k], nullptr);
    };
    // What the records of a thread's pieces take, about: twice their text. (The calling
    // thread's heap grows in larger steps of its own.)
    const std::size_t share = 2 * bytes / workers;
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < workers; ++i)
        threads.emplace_back([&] {
            growHeap(share);
            work();
        });
    work();
    for (auto& t : threads) t.join();

    std::size_t stagedCount = staged_.size(), objectCount = objects_.size();
    for (const Piece& p : pieces) {
        stagedCount += p.reader->staged_.size();
        objectCount += p.reader->objects_.size();
    }
    staged_.reserve(stagedCount);
    objects_.reserve(objectCount);
    // Joined in file order; reading goes on at `resumeAt`.
    std::size_t parent = npos, resumeAt = end, resumeLine = lines[count];
    for (std::size_t k = 0; k < count; ++k) {
        Piece& p = pieces[k];
        if (parent != npos) read(k, p, staged_[parent].object.get());
        Reader& r = *p.reader;
        if (r.unsure_) {
            resumeAt = starts[k];
            resumeLine = lines[k];
            break;
        }
        log_.replay(p.entries);
        result_.dropped += p.result.dropped;
        // (Damage is counted from the piece's start: the record begun last began at the
        // count of the whole file so far plus the piece's own.)
        damageAtStart_ = damage_ + r.damageAtStart_;
        damage_ += r.damage_;
        damaged_ += r.damaged_;
        recordsRead_ += r.recordsRead_;
        if (firstDamage_.empty() && !r.firstDamage_.empty()) {
            firstDamage_ = r.firstDamage_;
            firstDamageAt_ = r.firstDamageAt_;
        }
        const std::size_t skip = p.inherits ? 1 : 0, base = staged_.size();
        auto global = [&](std::size_t local) {
            if (local == npos) return npos;
            if (p.inherits && local == 0) return parent;
            return local - skip + base;
        };
        for (std::size_t i = skip; i < r.staged_.size(); ++i) {
            Staged& s = r.staged_[i];
            s.parent = global(s.parent);
            staged_.push_back(std::move(s));
        }
        largestHandle_ = std::max(largestHandle_, r.largestHandle_);
        parent = global(r.pieceParent_);
        for (auto& o : r.objects_) objects_.push_back(std::move(o));
        if (!r.done_) {
            // The section ended inside the piece (a damaged file): one pass goes on there.
            resumeAt = r.stream_->tagStart();
            resumeLine = r.stream_->tagLine();
            break;
        }
        p.reader.reset();
    }
    pieces.clear();
    stream_->seek(resumeAt, resumeLine);
    advance();
    return parent;
}

}  // namespace wendu::host::reading
