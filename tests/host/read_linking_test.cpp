// Linking what was read: handles settled whether a file numbers its objects densely or not,
// sequences left open closed as they should be, and the checks over every object (kept tags,
// entity names, applications of extended data) finding what is wrong wherever it is in a
// drawing large enough to be checked on several cores, and telling it as one pass over the
// objects would.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "host/database/dxf_tag.h"
#include "host/dxf/dxf_reader.h"
#include "tests/support/entities_drawing.h"

namespace wendu::host {
namespace {

using test_support::drawingOf;

// A line from (x, 0) to (x, 1), with a handle when `handle` is not empty.
std::string lineOf(const std::string& handle, int x, const std::string& more = "") {
    std::string text = "  0\nLINE\n";
    if (!handle.empty()) text += "  5\n" + handle + "\n";
    return text + "100\nAcDbEntity\n  8\n0\n" + more + "100\nAcDbLine\n 10\n" + std::to_string(x) +
           "\n 20\n0\n 30\n0\n 11\n" + std::to_string(x) + "\n 21\n1\n 31\n0\n";
}

std::vector<Entity*> modelSpaceOf(const Database& db) {
    std::vector<Entity*> entities;
    for (Handle h : db.getAs<BlockRecord>(db.modelSpace())->entities)
        entities.push_back(db.getAs<Entity>(h));
    return entities;
}

TEST(ReadLinking, HandlesAreSettledInDenseAndSparseFiles) {
    struct Case {
        const char* name;
        std::vector<std::string> handles;  // of the lines, in file order ("" for none)
    };
    std::vector<std::string> dense;
    for (int i = 1; i <= 200; ++i) dense.push_back(formatHandle(static_cast<Handle>(i)));
    for (const char* again : {"3F", "40", "C8", "1"}) dense.push_back(again);  // 63, 64, the last
    const Case cases[] = {
        {"dense, with duplicates at a word's edges and of the largest", dense},
        {"largest at a word's edge", {"3F", "40", "3F", "40"}},
        {"sparse", {"10000000000", "5", "20000000000", "10000000000", "5"}},
        {"dense and one far beyond", {"A", "B", "FFFFFFFFFFFF", "B", "FFFFFFFFFFFF", "C"}},
        {"without handles", {"", "", "7", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string entities;
        for (std::size_t i = 0; i < c.handles.size(); ++i)
            entities += lineOf(c.handles[i], static_cast<int>(i));
        Database db;
        ReadResult r = readDxf(drawingOf(entities), db);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.dropped, 0u);
        std::vector<Entity*> lines = modelSpaceOf(db);
        ASSERT_EQ(lines.size(), c.handles.size());
        Handle largest = 0;
        std::set<Handle> read;
        for (const std::string& h : c.handles)
            if (!h.empty()) {
                read.insert(*parseHandle(h));
                largest = std::max(largest, *parseHandle(h));
            }
        std::set<Handle> seen, given;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE("line " + std::to_string(i));
            ASSERT_NE(lines[i], nullptr);
            EXPECT_TRUE(seen.insert(lines[i]->handle).second) << "a handle given twice";
            const bool first = !c.handles[i].empty() &&
                               std::find(c.handles.begin(), c.handles.begin() + i, c.handles[i]) ==
                                   c.handles.begin() + i;
            if (first) {
                EXPECT_EQ(lines[i]->handle, *parseHandle(c.handles[i])) << "its own handle";
            } else {
                // A fresh one: none the file uses, and after the largest it uses.
                EXPECT_EQ(read.count(lines[i]->handle), 0u);
                EXPECT_GT(lines[i]->handle, largest);
                given.insert(lines[i]->handle);
            }
        }
        EXPECT_GT(db.nextHandle(), given.empty() ? largest : *given.rbegin());
    }
}

TEST(ReadLinking, SequencesLeftOpenAreClosedWhereTheyHaveSomethingToClose) {
    const std::string vertex = "  0\nVERTEX\n  8\n0\n 10\n1\n 20\n2\n 30\n0\n";
    const std::string attrib =
        "  0\nATTRIB\n  8\n0\n 10\n0\n 20\n0\n 30\n0\n 40\n1\n  1\nA\n  2\nNO\n";
    const std::string seqend = "  0\nSEQEND\n  5\n99\n  8\n0\n";
    const std::string polyline = "  0\nPOLYLINE\n  8\n0\n 66\n1\n 10\n0\n 20\n0\n 30\n0\n";
    const std::string insert = "  0\nINSERT\n  8\n0\n  2\nPOST\n 10\n0\n 20\n0\n 30\n0\n";
    const std::string attribsFollow = insert + " 66\n1\n";
    struct Case {
        const char* name;
        std::string entities;
        bool ended;     // the sequence has a SEQEND when read
        bool itsOwn;    // the one the file gave it
        bool children;  // it has vertices or attributes
    };
    const Case cases[] = {
        {"polyline closed", polyline + vertex + vertex + seqend, true, true, true},
        {"polyline left open before a line", polyline + vertex + vertex + lineOf("", 0), true,
         false, true},
        {"polyline without vertices at the section's end", polyline, true, false, false},
        {"insert with attributes closed", attribsFollow + attrib + seqend, true, true, true},
        {"insert with attributes left open", attribsFollow + attrib + attrib + lineOf("", 0), true,
         false, true},
        {"insert saying attributes follow, without any", attribsFollow + lineOf("", 0), false,
         false, false},
        {"insert without attributes", insert + lineOf("", 0), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Database db;
        ReadResult r = readDxf(drawingOf(c.entities), db);
        ASSERT_TRUE(r.ok) << r.error;
        Entity* first = modelSpaceOf(db).at(0);
        Handle end = 0;
        std::size_t children = 0;
        if (auto* p = dynamic_cast<Polyline*>(first)) {
            end = p->seqend;
            children = p->vertices.size();
        } else if (auto* i = dynamic_cast<Insert*>(first)) {
            end = i->seqend;
            children = i->attribs.size();
        } else {
            FAIL() << "the first entity is no sequence";
        }
        EXPECT_EQ(children > 0, c.children);
        EXPECT_EQ(end != 0, c.ended);
        if (!end) continue;
        auto* s = db.getAs<SeqEnd>(end);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->owner, first->handle);
        EXPECT_EQ(end == 0x99, c.itsOwn);
    }
}

// A drawing of many lines, a few of them with faults: extended data of an unregistered
// application whose binary value is no hex (mended), a line type name no name may have
// (mended), and a record of the objects section among the entities (dropped).
TEST(ReadLinking, FaultsAnywhereInALargeDrawingAreFoundAndToldInTheObjectsOrder) {
    constexpr int kLines = 40000;
    const std::set<int> badData = {100, 9000, 21000, 39000};
    const int badName = 25000, foreign = 30000;
    std::string entities;
    for (int i = 0; i < kLines; ++i) {
        const std::string handle = formatHandle(static_cast<Handle>(0x100 + i));
        if (i == foreign) {
            entities +=
                "  0\nDICTIONARY\n  5\n" + handle + "\n100\nAcDbDictionary\n  3\nX\n350\n1\n";
            continue;
        }
        std::string line = lineOf(handle, i, i == badName ? "  6\nDash=ed\n" : "");
        if (badData.count(i)) line += "1001\nROADS\n1000\nkerb\n1004\n0G\n";
        entities += line;
    }
    const std::string text = drawingOf(entities);
    Database db;
    ReadResult r = readDxf(text, db);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.dropped, 1u);
    EXPECT_EQ(db.get(0x100 + foreign), nullptr);
    EXPECT_EQ(modelSpaceOf(db).size(), static_cast<std::size_t>(kLines - 1));
    EXPECT_EQ(db.getAs<Entity>(0x100 + badName)->linetype, "Dash_ed");
    EXPECT_NE(db.findRecord(TableId::AppId, "ROADS"), 0u);
    for (int i : badData) {
        const auto* line = db.getAs<Entity>(static_cast<Handle>(0x100 + i));
        ASSERT_NE(line, nullptr);
        ASSERT_EQ(line->xdata().size(), 1u);
        EXPECT_EQ(line->xdata()[0].tags, (Tags{{1000, "kerb"}}));
    }
    // The mended extended data is told on one line, naming first the line met first in the
    // drawing's objects.
    Handle firstMet = 0;
    for (const auto& [h, object] : db.objects())
        if (h >= 0x100 && badData.count(static_cast<int>(h - 0x100))) {
            firstMet = h;
            break;
        }
    const std::string counted =
        "4 damaged values were left out (first: binary data of group code 1004 that is not "
        "whole bytes of hex digits in the extended data of LINE " +
        formatHandle(firstMet) + " was left out)";
    EXPECT_NE(std::find(r.repairs.begin(), r.repairs.end(), counted), r.repairs.end())
        << ::testing::PrintToString(r.repairs);
    // And a second read tells the same.
    Database again;
    EXPECT_EQ(readDxf(text, again).repairs, r.repairs);
}

}  // namespace
}  // namespace wendu::host
