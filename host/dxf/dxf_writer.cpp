#include "host/dxf/dxf_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "host/database/parallel.h"
#include "host/dxf/dxf_object_codec.h"
#include "host/dxf/kept_tags_check.h"
#include "host/dxf/save_target.h"

namespace wendu::host {

namespace {

// Writes the drawing section by section, handing the text to `flush` in pieces so that a
// large drawing never needs its whole file in memory.
class Writer {
  public:
    Writer(const Database& db, std::function<bool(std::string&)> flush)
        : db_(db), out_(buf_), flush_(std::move(flush)) {}

    bool run() {
        for (const std::string& c : db_.comments) out_.tag(999, c);
        header();
        section("CLASSES", [&] { out_.tags(db_.classes); });
        section("TABLES", [&] { tables(); });
        section("BLOCKS", [&] { blocks(); });
        section("ENTITIES", [&] {
            writeEntities(db_.modelSpace());
            writeEntities(db_.paperSpace());
        });
        section("OBJECTS", [&] {
            for (Handle h : db_.objectOrder())
                if (const Object* o = db_.get(h)) object(*o);
        });
        for (const RawSection& s : db_.otherSections) section(s.name, [&] { out_.tags(s.tags); });
        out_.tag(0, "EOF");
        return ok_ && flush_(buf_);
    }

  private:
    template <class Body>
    void section(const std::string& name, Body&& body) {
        out_.tag(0, "SECTION");
        out_.tag(2, name);
        body();
        out_.tag(0, "ENDSEC");
    }

    void object(const Object& o) {
        encodeObject(o, out_);
        if (buf_.size() > (1 << 20)) {
            ok_ = ok_ && flush_(buf_);
            buf_.clear();
        }
    }

    void header() {
        section("HEADER", [&] {
            const std::string version = outputVersion(db_);
            out_.tag(9, "$ACADVER");
            out_.tag(1, version);
            bool seed = false;
            for (const HeaderVar& v : db_.header) {
                if (v.name == "$ACADVER") continue;
                if (v.name != "$HANDSEED" && v.name != "$DWGCODEPAGE" && !headerVarFault(v).empty())
                    continue;  // not one a reader could take back
                out_.tag(9, v.name);
                if (v.name == "$HANDSEED") {
                    out_.handle(5, db_.nextHandle());
                    seed = true;
                } else if (v.name == "$DWGCODEPAGE" && v.tags.empty()) {
                    out_.tag(3, "ANSI_1252");
                } else {
                    out_.tags(v.tags);
                }
            }
            if (!db_.headerVar("$DWGCODEPAGE")) {
                out_.tag(9, "$DWGCODEPAGE");
                out_.tag(3, "ANSI_1252");
            }
            if (!seed) {
                out_.tag(9, "$HANDSEED");
                out_.handle(5, db_.nextHandle());
            }
        });
    }

    void tables() {
        for (int i = 0; i < static_cast<int>(TableId::Count); ++i) {
            const Table& t = db_.table(static_cast<TableId>(i));
            out_.tag(0, "TABLE");
            out_.tag(2, tableName(static_cast<TableId>(i)));
            out_.handle(5, t.handle);
            out_.handle(330, 0);
            out_.tag(100, "AcDbSymbolTable");
            out_.integer(70, static_cast<long long>(t.records.size()));
            out_.tags(t.extra);
            for (const auto& app : t.xdata) {
                out_.tag(1001, app.app);
                out_.tags(app.tags);
            }
            for (Handle h : t.records)
                if (const Object* r = db_.get(h)) object(*r);
            out_.tag(0, "ENDTAB");
        }
        for (const RawSection& raw : db_.otherTables) {
            out_.tag(0, "TABLE");
            out_.tag(2, raw.name);
            out_.tags(raw.tags);
            out_.tag(0, "ENDTAB");
        }
    }

    void blocks() {
        Handle model = db_.modelSpace(), paper = db_.paperSpace();
        for (Handle h : db_.table(TableId::BlockRecord).records) {
            const auto* block = db_.getAs<BlockRecord>(h);
            if (!block) continue;
            encodeBlockBegin(*block, out_);
            if (h != model && h != paper) writeEntities(h);
            encodeBlockEnd(*block, out_);
        }
    }

    void writeEntities(Handle blockHandle) {
        const auto* block = db_.getAs<BlockRecord>(blockHandle);
        if (!block) return;
        const std::vector<Handle>& list = block->entities;
        if (list.size() < kParallelEntities) {
            for (Handle h : list) {
                entity(h, out_);
                flushLarge();
            }
            return;
        }
        // A large block in rounds: one batch of entities per core encoded side by side into
        // pieces of its own, and the pieces of a round written in order while the next round
        // is encoded, so the file is the same as one pass makes and only two rounds' text is
        // held at a time.
        const std::size_t roundSize = kBatch * workersFor(list.size(), kBatch);
        const unsigned most = workersFor(static_cast<std::size_t>(-1), 1);
        std::vector<std::string> ready(most), next(most);
        auto encodeRound = [&](std::size_t first, std::vector<std::string>& pieces) {
            std::size_t round = std::min(list.size() - first, roundSize);
            return parallelChunks(round, kBatch / 2,
                                  [&](std::size_t from, std::size_t to, unsigned k) {
                                      std::string& piece = pieces[k];
                                      piece.clear();
                                      DxfOut out(piece);
                                      for (std::size_t i = from; i < to; ++i)
                                          entity(list[first + i], out);
                                  });
        };
        if (!buf_.empty()) {
            ok_ = ok_ && flush_(buf_);
            buf_.clear();
        }
        unsigned readyCount = encodeRound(0, ready);
        for (std::size_t first = std::min(list.size(), roundSize); ok_;) {
            unsigned nextCount = 0;
            std::thread encoder;
            if (first < list.size())
                encoder = std::thread([&, first] { nextCount = encodeRound(first, next); });
            for (unsigned k = 0; k < readyCount; ++k) ok_ = ok_ && flush_(ready[k]);
            if (!encoder.joinable()) break;
            encoder.join();
            std::swap(ready, next);
            readyCount = nextCount;
            first = std::min(list.size(), first + roundSize);
        }
    }

    // An entity with its attributes or vertices and their end of sequence.
    void entity(Handle h, DxfOut& out) const {
        const Object* o = db_.get(h);
        if (!o) return;
        encodeObject(*o, out);
        const std::vector<Handle>* children = nullptr;
        Handle seqend = 0;
        // (Kinds are those of the types: a kind test stands for a cast.)
        if (o->kind == Kind::Insert) {
            auto* insert = static_cast<const Insert*>(o);
            children = &insert->attribs;
            seqend = insert->seqend;
        } else if (o->kind == Kind::Polyline) {
            auto* polyline = static_cast<const Polyline*>(o);
            children = &polyline->vertices;
            seqend = polyline->seqend;
        }
        if (!children) return;
        for (Handle c : *children)
            if (const Object* child = db_.get(c)) encodeObject(*child, out);
        if (children->empty() && o->kind == Kind::Insert) return;
        if (const Object* end = db_.get(seqend)) encodeObject(*end, out);
    }

    void flushLarge() {
        if (buf_.size() > (1 << 20)) {
            ok_ = ok_ && flush_(buf_);
            buf_.clear();
        }
    }

    // Blocks of fewer entities are written on one thread; batches per thread in a round.
    static constexpr std::size_t kParallelEntities = 16384;
    static constexpr std::size_t kBatch = 2048;

    const Database& db_;
    std::string buf_;
    DxfOut out_;
    std::function<bool(std::string&)> flush_;
    bool ok_ = true;
};

// Closes `fd` (when it is one) on a thread of its own, or here when no thread can be had.
void closeLater(int fd) {
    if (fd < 0) return;
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
        ::close(fd);
    }
}

}  // namespace

std::string outputVersion(const Database& db) {
    return db.version > "AC1024" && db.version <= "AC1032" ? db.version : "AC1024";
}

std::string writeDxf(const Database& db) {
    std::string text;
    Writer(db, [&](std::string& piece) {
        text += piece;
        return true;
    }).run();
    return text;
}

WriteResult writeDxfFile(const Database& db, const std::string& named) {
    WriteResult result;
    SaveTarget target = resolveSaveTarget(named);
    if (!target.ok) {
        result.error = target.error;
        return result;
    }
    // The file behind a link is replaced; the link stays.
    const std::string& path = target.file;
    std::string temp = path + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        result.error =
            "cannot write " + named + ": cannot make a file in its folder: " + std::strerror(errno);
        return result;
    }
    int error = 0;
    // The pages written are sent to the disk while the rest is made, so that the closing
    // fsync waits only for the last of them.
    off_t bytesOut = 0, sent = 0;
    auto writeAll = [&](std::string& piece) {
        const char* p = piece.data();
        std::size_t left = piece.size();
        while (left > 0) {
            ssize_t n = ::write(fd, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                error = n < 0 ? errno : ENOSPC;
                return false;
            }
            p += n;
            left -= static_cast<std::size_t>(n);
            bytesOut += n;
        }
        piece.clear();
        if (bytesOut - sent >= (off_t{16} << 20)) {
            ::sync_file_range(fd, sent, bytesOut - sent, SYNC_FILE_RANGE_WRITE);
            sent = bytesOut;
        }
        return true;
    };
    bool written = Writer(db, writeAll).run();
    if (written && ::fsync(fd) != 0) written = false, error = errno;
    // mkstemp makes the file private: give it the permissions of the file it replaces, or
    // those of a new file.
    struct stat existing;
    mode_t mode;
    const bool replacing = ::stat(path.c_str(), &existing) == 0;
    if (replacing) {
        mode = existing.st_mode & 07777;
        // The replacement keeps the file's owner where the user may give it (the
        // administrator saving someone's file).
        if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
        }
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    if (::close(fd) != 0 && written) written = false, error = errno;
    if (!written) {
        ::unlink(temp.c_str());
        result.error = "cannot write " + named + ": " + std::strerror(error ? error : EIO);
        return result;
    }
    // A large file replaced is held open across the rename and let go after the save: the
    // system frees a file's blocks when its last name and descriptor go, which for a file of
    // a hundred megabytes takes tens of milliseconds that the save need not wait for.
    const int replaced =
        replacing && S_ISREG(existing.st_mode) && existing.st_size >= (off_t{16} << 20)
            ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)
            : -1;
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        int e = errno;
        ::unlink(temp.c_str());
        if (replaced >= 0) ::close(replaced);
        result.error = "cannot write " + named + ": " + std::strerror(e);
        return result;
    }
    closeLater(replaced);
    result.ok = true;
    return result;
}

}  // namespace wendu::host
