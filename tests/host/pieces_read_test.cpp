// Reading sections in pieces on several threads gives what one pass gives: the same drawing
// (compared as the file it saves to: records, handles, order and kept tags), the same repairs
// in the same order, the same count of dropped records and the same refusals. Pieces are made
// tiny here so that every kind of record, sequence and damage falls on a piece's edge
// somewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/database/entities.h"
#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_writer.h"

namespace wendu::host {
namespace {

namespace fs = std::filesystem;

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The drawings of the corpus, and the inputs the reader's fuzz target found or was seeded
// with (damaged in every way a fuzzer thinks of).
std::vector<fs::path> corpusFiles() {
    std::vector<fs::path> files;
    for (const char* folder :
         {"tests/corpus/dxf/good", "tests/corpus/dxf/damaged", "tests/corpus/dxf/binary",
          "tests/corpus/fuzz", "fuzz/corpus/dxf_reader"}) {
        fs::path dir = fs::path(WENDU_SOURCE_DIR) / folder;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file() && entry.path().filename() != "README.md")
                files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

struct Outcome {
    ReadResult result;
    std::string saved;  // the drawing as written back; empty when refused
};

Outcome readWith(std::string_view data, const ReadOptions& options) {
    Outcome o;
    Database db;
    o.result = readDxf(data, db, options);
    if (o.result.ok) o.saved = writeDxf(db);
    return o;
}

// Reads `data` in one pass and in pieces of each size, on `threads` threads; every read must
// agree with the first. (Few threads: tiny pieces are many, and on a busy machine a thread
// waits for a core longer than it reads.)
void expectSameInPieces(std::string_view data, const std::string& what, unsigned threads) {
    const Outcome one = readWith(data, ReadOptions{false, 0, 0});
    for (std::size_t pieceBytes : {40, 200, 1500, 20000}) {
        SCOPED_TRACE(what + ", pieces of " + std::to_string(pieceBytes) + " bytes");
        const Outcome parts = readWith(data, ReadOptions{true, pieceBytes, threads});
        EXPECT_EQ(parts.result.ok, one.result.ok);
        EXPECT_EQ(parts.result.error, one.result.error);
        EXPECT_EQ(parts.result.repairs, one.result.repairs);
        EXPECT_EQ(parts.result.dropped, one.result.dropped);
        EXPECT_TRUE(parts.saved == one.saved) << "the drawings differ";
    }
}

// A drawing with every sequence a piece's edge can cut: polylines with vertices, inserts with
// attributes, and plain entities between them; and objects.
std::string sequencesDrawing() {
    Database db = Database::makeNew();
    db.addBlock("POST", Vec3{}, 0);
    Handle space = db.modelSpace();
    for (int i = 0; i < 60; ++i) {
        auto line = std::make_unique<Line>();
        line->start = Vec3{double(i), 0, 0};
        line->end = Vec3{double(i), 5, 0};
        db.appendEntity(space, std::move(line));
        if (i % 3 == 0) {
            auto polyline = std::make_unique<Polyline>();
            Handle p = db.appendEntity(space, std::move(polyline));
            for (int v = 0; v < 3; ++v) {
                auto vertex = std::make_unique<Vertex>();
                vertex->position = Vec3{double(i), double(v), 0};
                db.appendVertex(p, std::move(vertex));
            }
        }
        if (i % 4 == 1) {
            auto insert = std::make_unique<Insert>();
            insert->block = "POST";
            insert->position = Vec3{double(i), 9, 0};
            Handle h = db.appendEntity(space, std::move(insert));
            auto attrib = std::make_unique<Attrib>();
            attrib->tag = "NO";
            attrib->text = std::to_string(i);
            db.appendAttrib(h, std::move(attrib));
        }
        auto text = std::make_unique<Text>();
        text->text = "Gda\xC5\x84sk " + std::to_string(i);
        text->height = 1;
        db.appendEntity(space, std::move(text));
    }
    return writeDxf(db);
}

// Damage of the kinds real files have, at a place given as a fraction of the file: a line
// lost (every pair after it shifted), a group code that is no number, a record cut after its
// name, a sequence's end lost, a section ended early, the file cut short.
enum class Damage { LineLost, BadCode, RecordCut, SeqEndLost, EarlyEndsec, EarlyEof, CutShort };

std::size_t lineStartNear(const std::string& text, double fraction) {
    std::size_t at = static_cast<std::size_t>(fraction * static_cast<double>(text.size()));
    std::size_t nl = text.find('\n', at);
    return nl == std::string::npos ? text.size() : nl + 1;
}

std::string damaged(std::string text, Damage damage, double fraction) {
    std::size_t at = lineStartNear(text, fraction);
    if (at >= text.size()) return text;
    std::size_t lineEnd = text.find('\n', at);
    if (lineEnd == std::string::npos) lineEnd = text.size() - 1;
    switch (damage) {
        case Damage::LineLost:
            text.erase(at, lineEnd + 1 - at);
            break;
        case Damage::BadCode:
            text.insert(at, "xy\n");
            break;
        case Damage::RecordCut: {
            std::size_t record = text.find("\n  0\n", at);
            if (record != std::string::npos) text.insert(record + 1, "  0\nLINE\n  8\n");
            break;
        }
        case Damage::SeqEndLost: {
            std::size_t seqend = text.find("SEQEND", at);
            std::size_t next = seqend == std::string::npos ? seqend : text.find("\n  0\n", seqend);
            if (next != std::string::npos) {
                std::size_t start = text.rfind("\n", seqend - 2);
                text.erase(start + 1, next - start);
            }
            break;
        }
        case Damage::EarlyEndsec:
            text.insert(at, "  0\nENDSEC\n");
            break;
        case Damage::EarlyEof:
            text.insert(at, "  0\nEOF\n");
            break;
        case Damage::CutShort:
            text.resize(at + (lineEnd - at) / 2);
            break;
    }
    return text;
}

TEST(PiecesRead, CorpusDrawingsReadAsInOnePass) {
    for (const fs::path& file : corpusFiles()) expectSameInPieces(fileText(file), file.string(), 3);
}

TEST(PiecesRead, SequencesCutByPiecesAreJoined) {
    expectSameInPieces(sequencesDrawing(), "sequences", 3);
}

TEST(PiecesRead, DamagedDrawingsGiveTheSameRepairsInTheSameOrder) {
    const std::pair<const char*, std::string> drawings[] = {
        {"sequences", sequencesDrawing()},
        {"hatches_1", fileText(fs::path(WENDU_SOURCE_DIR) / "tests/corpus/dxf/good/hatches_1.dxf")},
        {"recover01",
         fileText(fs::path(WENDU_SOURCE_DIR) / "tests/corpus/dxf/damaged/recover01.dxf")},
    };
    const Damage damages[] = {Damage::LineLost,   Damage::BadCode,     Damage::RecordCut,
                              Damage::SeqEndLost, Damage::EarlyEndsec, Damage::EarlyEof,
                              Damage::CutShort};
    for (const auto& [name, text] : drawings)
        for (Damage damage : damages)
            for (double fraction : {0.45, 0.62, 0.81, 0.97}) {
                std::string what = std::string(name) + ", damage " +
                                   std::to_string(static_cast<int>(damage)) + " at " +
                                   std::to_string(fraction);
                expectSameInPieces(damaged(text, damage, fraction), what, 1);
            }
}

TEST(PiecesRead, DamageAtManyPlacesIsCountedAsInOnePass) {
    // Many malformed tags: repeated repairs are counted on one line, and a file damaged
    // throughout is refused, whichever pieces the damage falls in.
    std::string text = sequencesDrawing();
    for (double fraction = 0.9; fraction > 0.3; fraction -= 0.02)
        text = damaged(std::move(text), Damage::BadCode, fraction);
    expectSameInPieces(text, "damaged at many places", 2);
    std::string throughout = sequencesDrawing();
    for (double fraction = 0.99; fraction > 0.2; fraction -= 0.003)
        throughout = damaged(std::move(throughout), Damage::LineLost, fraction);
    expectSameInPieces(throughout, "damaged throughout", 2);
}

}  // namespace
}  // namespace wendu::host
