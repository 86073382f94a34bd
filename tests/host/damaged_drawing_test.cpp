// Damaged drawing files: the reader leaves out only the broken record and reads on, or
// refuses the file; it never keeps a record it read only in part.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_writer.h"

namespace wendu::host {
namespace {

constexpr int kLines = 30;

// A drawing of kLines lines, line i from (i, 0) to (i, 1), with 5 layers, as we write it.
std::string drawingOfLines() {
    Database db = Database::makeNew();
    for (int i = 0; i < kLines; ++i) {
        auto l = std::make_unique<Line>();
        l->start = {double(i), 0, 0};
        l->end = {double(i), 1, 0};
        db.appendToModelSpace(std::move(l));
    }
    for (int i = 0; i < 5; ++i) {
        auto layer = std::make_unique<Layer>();
        layer->name = "L" + std::to_string(i);
        db.addRecord(TableId::Layer, std::move(layer));
    }
    return writeDxf(db);
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// The index of the line holding the group code of the `n`-th value line equal to `value`
// after the `nth` occurrence of `record` as a record name.
std::size_t codeLineOf(const std::vector<std::string>& lines, const std::string& record, int nth,
                       const std::string& code) {
    int seen = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i] == record && lines[i - 1] == "  0" && seen++ == nth) {
            for (std::size_t k = i + 1; k + 1 < lines.size(); k += 2)
                if (lines[k] == code) return k;
        }
    }
    return std::string::npos;
}

std::vector<double> lineStartsX(const Database& db) {
    std::vector<double> xs;
    for (Handle h : db.getAs<BlockRecord>(db.modelSpace())->entities)
        if (auto* l = db.getAs<Line>(h)) xs.push_back(l->start.x);
    return xs;
}

TEST(DamagedDrawing, ABadGroupCodeCostsOnlyItsRecord) {
    const std::vector<std::string> good = linesOf(drawingOfLines());
    struct Case {
        const char* name;
        std::string record;  // the record hit
        int nth;
        const char* code;     // the group code line replaced
        const char* badCode;  // what it reads instead
    };
    const Case cases[] = {
        {"letters", "LINE", 7, " 20", "abc"},
        {"beyond the range of group codes", "LINE", 7, " 11", "2000000000"},
        {"not a group code of drawing files", "LINE", 12, " 21", "9999"},
        {"the layer's group code", "LINE", 20, "  8", "8x"},
        {"in a table entry", "LAYER", 3, " 62", "6?2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines = good;
        std::size_t at = codeLineOf(lines, c.record, c.nth, c.code);
        ASSERT_NE(at, std::string::npos);
        lines[at] = c.badCode;
        Database db;
        ReadResult r = readDxf(joined(lines), db);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.dropped, 1u);
        ASSERT_EQ(r.repairs.size(), 1u);
        EXPECT_NE(r.repairs[0].find(c.record), std::string::npos) << r.repairs[0];
        EXPECT_NE(r.repairs[0].find("line " + std::to_string(at + 1)), std::string::npos)
            << r.repairs[0];
        std::vector<double> xs = lineStartsX(db);
        if (c.record == "LINE") {
            ASSERT_EQ(xs.size(), std::size_t(kLines - 1));
            for (double x : xs) EXPECT_NE(x, double(c.nth));
        } else {
            EXPECT_EQ(xs.size(), std::size_t(kLines));
            EXPECT_EQ(db.table(TableId::Layer).records.size(), 5u);  // of 0 and L0..L4
        }
    }
}

TEST(DamagedDrawing, ABadTagInTheHeaderCostsOnlyItsVariable) {
    std::vector<std::string> lines = linesOf(drawingOfLines());
    std::size_t var = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == "$INSBASE") var = i;
    ASSERT_GT(var, 0u);
    lines[var + 3] = "2x";  // the code of its Y
    Database db;
    ReadResult r = readDxf(joined(lines), db);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.repairs.size(), 1u);
    EXPECT_NE(r.repairs[0].find("$INSBASE"), std::string::npos) << r.repairs[0];
    bool insbase = false, extmin = false;
    for (const HeaderVar& v : db.header) {
        insbase |= v.name == "$INSBASE";
        extmin |= v.name == "$EXTMIN";
    }
    EXPECT_FALSE(insbase);
    EXPECT_TRUE(extmin);  // the variable after it
    EXPECT_EQ(lineStartsX(db).size(), std::size_t(kLines));
}

TEST(DamagedDrawing, ACutShortFileKeepsTheRecordsBeforeTheCut) {
    const std::string text = drawingOfLines();
    const std::vector<std::string> lines = linesOf(text);
    // Cut inside the 10th line: its X is there, its Y is not.
    std::size_t y = codeLineOf(lines, "LINE", 10, " 20");
    std::vector<std::string> head(lines.begin(), lines.begin() + static_cast<long>(y) + 1);
    Database db;
    ReadResult r = readDxf(joined(head), db);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_GE(r.dropped, 1u);
    std::vector<double> xs = lineStartsX(db);
    ASSERT_EQ(xs.size(), 10u);
    EXPECT_EQ(xs.back(), 9.0);
}

TEST(DamagedDrawing, DamageThroughoutIsRefused) {
    std::vector<std::string> lines = linesOf(drawingOfLines());
    // Every LINE record broken.
    for (int i = 0; i < kLines; ++i) lines[codeLineOf(lines, "LINE", i, " 10")] = "x";
    std::size_t at = codeLineOf(lines, "LAYER", 0, " 62");
    lines[at] = "x";
    // Fewer broken records than intact ones (the header's and the tables'): read, with each
    // broken one left out.
    Database db;
    ReadResult r = readDxf(joined(lines), db);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.dropped, std::size_t(kLines + 1));
    EXPECT_TRUE(lineStartsX(db).empty());
    // Only garbage after a first section: refused.
    std::string garbage = "  0\nSECTION\n  2\nENTITIES\n";
    for (int i = 0; i < 100; ++i) garbage += "  0\nLINE\n 10\n1\nzz\n";
    ReadResult g = readDxf(garbage, db);
    EXPECT_FALSE(g.ok);
    EXPECT_NE(g.error.find("damaged throughout"), std::string::npos) << g.error;
}

// Binary files: a value that is not a finite number, or a group code no file uses, costs its
// record only.
TEST(DamagedDrawing, BinaryFilesResynchroniseAtTheNextRecord) {
    std::string data("AutoCAD Binary DXF\r\n\x1a\0", 22);
    auto code = [&](int c) {
        data += static_cast<char>(c & 0xFF);
        data += static_cast<char>((c >> 8) & 0xFF);
    };
    auto text = [&](int c, const std::string& s) {
        code(c);
        data += s;
        data += '\0';
    };
    auto real = [&](int c, double d) {
        code(c);
        char bytes[8];
        std::memcpy(bytes, &d, 8);
        data.append(bytes, 8);
    };
    text(0, "SECTION");
    text(2, "HEADER");
    text(9, "$ACADVER");
    text(1, "AC1015");
    text(0, "ENDSEC");
    text(0, "SECTION");
    text(2, "ENTITIES");
    for (int i = 0; i < 6; ++i) {
        text(0, "LINE");
        text(8, "0");
        if (i == 2) {
            real(10, std::numeric_limits<double>::infinity());
        } else if (i == 4) {
            code(7777);
            data += "junk";
        } else {
            real(10, i);
        }
        real(20, 0);
        real(30, 0);
        real(11, i);
        real(21, 1);
        real(31, 0);
    }
    text(0, "ENDSEC");
    text(0, "EOF");
    Database db;
    ReadResult r = readDxf(data, db);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.dropped, 2u);
    EXPECT_EQ(lineStartsX(db), (std::vector<double>{0, 1, 3, 5}));
}

TEST(DamagedDrawing, RepeatedRepairsOfOneKindAreCountedOnOneLine) {
    std::string text =
        "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n"
        "  0\nSECTION\n  2\nENTITIES\n";
    for (int i = 0; i < 10000; ++i)
        text += "  0\nPOINT\n  5\nABC\n  8\n0\n 10\n" + std::to_string(i) + "\n 20\n0\n 30\n0\n";
    text += "  0\nENDSEC\n  0\nEOF\n";
    Database db;
    ReadResult r = readDxf(text, db);
    ASSERT_TRUE(r.ok) << r.error;
    int lines = 0;
    for (const std::string& note : r.repairs)
        if (note.find("duplicate handle") != std::string::npos) {
            ++lines;
            EXPECT_EQ(note.rfind("9,999 duplicate handles were replaced (first: ", 0), 0u) << note;
        }
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(r.dropped, 0u);
}

TEST(DamagedDrawing, PaddedAndDoublyConvertedLineEndsRead) {
    const std::string text = drawingOfLines();
    std::string crcrlf, padded;
    for (const std::string& l : linesOf(text)) {
        crcrlf += l + "\r\r\n";
        padded += "  " + l + "  \n";
    }
    for (const std::string* variant : {&crcrlf, &padded}) {
        Database db;
        ReadResult r = readDxf(*variant, db);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.dropped, 0u);
        EXPECT_EQ(lineStartsX(db).size(), std::size_t(kLines));
    }
}

}  // namespace
}  // namespace wendu::host

namespace wendu::host {
namespace {

// Blocks that insert themselves, directly or through another block: the insert closing the
// cycle is dropped with a note; the rest of each block stays.
TEST(DamagedDrawing, InsertsOfABlockIntoItselfAreDropped) {
    Database db = Database::makeNew();
    auto insertOf = [&](Handle into, const std::string& name) {
        auto i = std::make_unique<Insert>();
        i->block = name;
        db.appendEntity(into, std::move(i));
    };
    Handle self = db.addBlock("Self"), a = db.addBlock("A"), b = db.addBlock("B");
    insertOf(self, "Self");
    db.appendEntity(self, std::make_unique<Line>());
    insertOf(a, "B");
    insertOf(b, "A");
    insertOf(db.modelSpace(), "A");
    insertOf(db.modelSpace(), "Self");
    Database read;
    ReadResult r = readDxf(writeDxf(db), read);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.dropped, 2u);
    ASSERT_EQ(r.repairs.size(), 1u);
    EXPECT_NE(r.repairs[0].find("2 inserts of blocks into themselves were dropped"),
              std::string::npos)
        << r.repairs[0];
    EXPECT_EQ(read.block("Self")->entities.size(), 1u);  // the line
    EXPECT_EQ(read.block("A")->entities.size() + read.block("B")->entities.size(), 1u);
    EXPECT_EQ(read.getAs<BlockRecord>(read.modelSpace())->entities.size(), 2u);
}

TEST(DamagedDrawing, NamesWithForbiddenCharactersAreMended) {
    Database db = Database::makeNew();
    auto layer = std::make_unique<Layer>();
    layer->name = "Edge=s";
    db.addRecord(TableId::Layer, std::move(layer));
    auto l = std::make_unique<Line>();
    l->layer = "Edge=s";
    db.appendToModelSpace(std::move(l));
    Database read;
    ReadResult r = readDxf(writeDxf(db), read);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.dropped, 0u);
    EXPECT_NE(read.record<Layer>(TableId::Layer, "Edge_s"), nullptr);
    Handle line = read.getAs<BlockRecord>(read.modelSpace())->entities.at(0);
    EXPECT_EQ(read.getAs<Entity>(line)->layer, "Edge_s");
}

}  // namespace
}  // namespace wendu::host
