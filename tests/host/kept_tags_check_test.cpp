// What a drawing keeps as tags is checked before it is written: what no reader could take
// back is left out.
#include "host/dxf/kept_tags_check.h"

#include <gtest/gtest.h>

#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_writer.h"

namespace wendu::host {
namespace {

TEST(KeptTagsCheck, LeavesOutBrokenBinaryDataAndIncompletePoints) {
    struct Case {
        const char* name;
        Tags in, out;
        bool fault;
    };
    const Case cases[] = {
        {"whole",
         {{10, "1"}, {20, "2"}, {30, "3"}, {310, "0A1B"}, {1, "x"}},
         {{10, "1"}, {20, "2"}, {30, "3"}, {310, "0A1B"}, {1, "x"}},
         false},
        {"2D point", {{11, "1"}, {21, "2"}, {40, "3"}}, {{11, "1"}, {21, "2"}, {40, "3"}}, false},
        {"odd hex digits", {{310, "0A1"}, {1, "x"}}, {{1, "x"}}, true},
        {"not hex", {{1004, "0G"}, {310, "ab"}}, {{310, "ab"}}, true},
        {"X without Y", {{10, "1"}, {30, "3"}, {40, "1"}}, {{30, "3"}, {40, "1"}}, true},
        {"X at the end", {{40, "1"}, {1010, "5"}}, {{40, "1"}}, true},
        {"Y without X", {{40, "1"}, {20, "2"}, {30, "3"}}, {{40, "1"}, {30, "3"}}, true},
        {"Y of another X", {{10, "1"}, {21, "2"}}, {}, true},
        {"two points",
         {{10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}},
         {{10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tags tags = c.in;
        std::string fault = mendTags(tags);
        EXPECT_EQ(!fault.empty(), c.fault) << fault;
        EXPECT_EQ(tags, c.out);
    }
}

TEST(KeptTagsCheck, HeaderVariablesHaveANameAndOneValue) {
    struct Case {
        HeaderVar var;
        bool writable;
    };
    const Case cases[] = {
        {{"$DIMSAH", {{70, "0"}}}, true},
        {{"$INSBASE", {{10, "0"}, {20, "0"}, {30, "0"}}}, true},
        {{"$PLIMMIN", {{10, "0"}, {20, "0"}}}, true},
        {{"$DIMSAH", {}}, false},
        {{"$INSBASE", {{10, "0"}, {30, "0"}}}, false},
        {{"$INSBASE", {{10, "0"}, {20, "0"}, {33, "0"}}}, false},
        {{"$X", {{70, "0"}, {2, "a"}}}, false},
        {{"DIMSAH", {{70, "0"}}}, false},
        {{"$DIM\xC3SAH", {{70, "0"}}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.var.name);
        EXPECT_EQ(headerVarFault(c.var).empty(), c.writable) << headerVarFault(c.var);
    }
}

// A drawing holding such tags (as a damaged file leaves them) reads with a note each and
// writes what reads back with no repair.
TEST(KeptTagsCheck, ADamagedDrawingWritesWhatReadsBackCleanly) {
    const std::string file =
        "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$DIMSAH\n  9\n$INSBASE\n"
        " 10\n0.0\n 20\n0.0\n 30\n0.0\n  0\nENDSEC\n"
        "  0\nSECTION\n  2\nENTITIES\n"
        "  0\nIMAGE\n  5\n40\n100\nAcDbEntity\n  8\n0\n100\nAcDbRasterImage\n 10\n1\n 30\n0\n"
        " 13\n100\n 23\n100\n"
        "  0\nACAD_PROXY_ENTITY\n  5\n41\n100\nAcDbEntity\n  8\n0\n100\nAcDbProxyEntity\n"
        "310\nABC\n310\n0102\n  0\nENDSEC\n"
        "  0\nSECTION\n  2\nOBJECTS\n  0\nDICTIONARY\n  5\nC\n100\nAcDbDictionary\n"
        "  0\nVISUALSTYLE\n  5\n42\n330\nC\n  2\nBasic\n 70\n1\n  0\nENDSEC\n  0\nEOF\n";
    Database db;
    ReadResult r = readDxf(file, db);
    ASSERT_TRUE(r.ok) << r.error;
    auto noted = [&](const std::string& what) {
        for (const std::string& note : r.repairs)
            if (note.find(what) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(noted("$DIMSAH without a value"));
    EXPECT_TRUE(noted("2 damaged values were left out"));  // the point and the binary data
    // The note names the first damaged value in handle order: the image's point.
    EXPECT_TRUE(noted("(first: a point of group code 10 without its Y in IMAGE 40"));
    EXPECT_TRUE(noted("VISUALSTYLE 42 without its subclass marker AcDbVisualStyle"));
    EXPECT_EQ(db.get(0x42), nullptr);
    EXPECT_EQ(r.dropped, 1u);  // the style; the others lost a value each
    const std::string written = writeDxf(db);
    Database again;
    ReadResult back = readDxf(written, again);
    ASSERT_TRUE(back.ok) << back.error;
    for (const std::string& note : back.repairs) ADD_FAILURE() << "repaired: " << note;
    EXPECT_EQ(writeDxf(again), written);
    EXPECT_NE(again.get(0x41), nullptr);
}

}  // namespace
}  // namespace wendu::host
