// What an object rarely carries (extension dictionary, application groups, kept tags, extended
// data, the thickness and extrusion of a line, circle, arc or point) is made only when first
// set: it must read as its default before that, be copied whole with the object, and be read
// and written as before.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_writer.h"
#include "tests/support/entities_drawing.h"

namespace wendu::host {
namespace {

using test_support::drawingOf;

// Checks that members an entity seldom carries act like plain ones: independent after a copy or an
// assignment, and stable through a DXF round trip. The first test works on Line objects in memory.
// The other two read a small drawing, compare its values, write it, read that text into a second
// database and write once more, expecting the same text again. onlyEntity serves these round
// trips: it returns the sole entity of model space as an E, and null when there are none, several,
// or one of another type, so callers assert on it before use.
template <class E = Line>
const E* onlyEntity(const Database& db) {
    const auto& entities = db.getAs<BlockRecord>(db.modelSpace())->entities;
    // A handle without an object gives null as well, since dynamic_cast passes a null pointer
    // through.
    return entities.size() == 1 ? dynamic_cast<const E*>(db.get(entities[0])) : nullptr;
}

TEST(RareMembers, ReadAsDefaultsUntilSetAndCopiedWhole) {
    Line line;
    EXPECT_EQ(line.xdictionary(), 0u);
    EXPECT_TRUE(line.appGroups().empty());
    EXPECT_TRUE(line.extra().empty());
    EXPECT_TRUE(line.xdata().empty());
    EXPECT_TRUE(line.entityExtra().empty());
    EXPECT_EQ(line.thickness(), 0);
    EXPECT_EQ(line.normal(), kNormalZ);

    line.setXDictionary(0x2F);
    line.editAppGroups() = {Tag{102, "{APP"}, Tag{1, "a"}, Tag{102, "}"}};
    line.editExtra().push_back(Tag{1, "kept"});
    line.editXData().push_back(XDataApp{"APP", {Tag{1000, "x"}}});
    line.editEntityExtra().push_back(Tag{347, "1A"});
    line.setThickness(1.5);
    line.setNormal({0, -1, 0});

    auto copy = line.clone();
    auto& other = static_cast<Line&>(*copy);
    // The copy is changed in different ways: values set back, lists cleared, and elements altered
    // in place. The changes inside extra()[0] and xdata()[0] would show in the original if the two
    // objects shared storage.
    other.setXDictionary(0);
    other.editAppGroups().clear();
    other.editExtra()[0].value = "changed";
    other.editXData()[0].tags.clear();
    other.editEntityExtra().clear();
    other.setThickness(0);
    other.setNormal(kNormalZ);
    // The original keeps every member, and the copy reads its defaults again.
    EXPECT_EQ(line.xdictionary(), 0x2Fu);
    EXPECT_EQ(line.appGroups().size(), 3u);
    EXPECT_EQ(line.extra()[0].value, "kept");
    EXPECT_EQ(line.xdata()[0].tags.size(), 1u);
    EXPECT_EQ(line.entityExtra().size(), 1u);
    EXPECT_EQ(line.thickness(), 1.5);
    EXPECT_EQ(line.normal(), (Vec3{0, -1, 0}));
    // The copy had taken over 1.5 and (0, -1, 0), so these show that setting a default value
    // replaces a stored one and is not passed over.
    EXPECT_EQ(other.thickness(), 0);
    EXPECT_EQ(other.normal(), kNormalZ);

    // Assignment is another path than clone, so it is tried by itself: the target starts with
    // defaults, takes the values over, and clearing its list leaves the original's one tag.
    Line assigned;
    assigned = line;
    EXPECT_EQ(assigned.extra(), line.extra());
    EXPECT_EQ(assigned.normal(), line.normal());
    assigned.editExtra().clear();
    EXPECT_EQ(line.extra().size(), 1u);

    Line negativeZero;
    negativeZero.setThickness(-0.0);  // kept to the sign, as a member would keep it
    // The sign has to be asked for: -0.0 == 0 is true, so a plain comparison would also pass for a
    // setter that took -0.0 for the default and dropped the sign.
    EXPECT_TRUE(std::signbit(negativeZero.thickness()));
}

TEST(RareMembers, ALineReadsAndWritesItsThicknessAndExtrusionOnlyWhenSet) {
    // The case's own tags go between these two strings, so an extrusion stands before the points
    // here and must be read in that place too.
    const std::string head = "  0\nLINE\n  5\n2A\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n";
    const std::string ends = " 10\n1\n 20\n2\n 30\n3\n 11\n4\n 21\n5\n 31\n6\n";
    // The last case has no group 220, so its y of 0 is expected without a tag giving it; 0.6 and
    // 0.8 make a unit vector with that (0.36 + 0.64 = 1).
    const struct {
        const char* what;
        std::string more;
        double thickness;
        Vec3 normal;
    } cases[] = {
        {"neither", "", 0, kNormalZ},
        {"a thickness", " 39\n2.5\n", 2.5, kNormalZ},
        {"an extrusion", "210\n0\n220\n0\n230\n-1\n", 0, {0, 0, -1}},
        {"both, the extrusion given in part", " 39\n-1\n210\n0.6\n230\n0.8\n", -1, {0.6, 0, 0.8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Database db;
        ASSERT_TRUE(readDxf(drawingOf(head + c.more + ends), db).ok);
        const Line* line = onlyEntity(db);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->start, (Vec3{1, 2, 3}));
        EXPECT_EQ(line->end, (Vec3{4, 5, 6}));
        EXPECT_EQ(line->thickness(), c.thickness);
        EXPECT_EQ(line->normal(), c.normal);

        const std::string written = writeDxf(db);
        // The codes are searched with their line breaks, so digits inside a longer value do not
        // match. The search covers the whole written text, so it needs the rest of the drawing to
        // be free of both codes.
        EXPECT_EQ(written.find("\n 39\n") != std::string::npos, c.thickness != 0);
        EXPECT_EQ(written.find("\n210\n") != std::string::npos, !(c.normal == kNormalZ));
        Database again;
        ASSERT_TRUE(readDxf(written, again).ok);
        const Line* back = onlyEntity(again);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->thickness(), c.thickness);
        EXPECT_EQ(back->normal(), c.normal);
        // Compared with the first writing and not with the input: the writer may choose its own
        // order and number format, but must then keep to them.
        EXPECT_EQ(writeDxf(again), written);
    }
}

TEST(RareMembers, CirclesArcsAndPointsKeepTheirThicknessAndExtrusionAsLinesDo) {
    // The tags stand in different places: circle and arc give the thickness before the centre, the
    // arc gives its extrusion before the AcDbArc marker, and the point gives its thickness after
    // its position.
    const struct {
        const char* what;
        std::string body;  // after the common subclass
    } cases[] = {
        {"a circle",
         "  0\nCIRCLE\n  5\n2A\n100\nAcDbEntity\n  8\n0\n100\nAcDbCircle\n 39\n0.5\n"
         " 10\n1\n 20\n2\n 30\n0\n 40\n3\n210\n0\n220\n1\n230\n0\n"},
        {"an arc",
         "  0\nARC\n  5\n2A\n100\nAcDbEntity\n  8\n0\n100\nAcDbCircle\n 39\n0.5\n"
         " 10\n1\n 20\n2\n 30\n0\n 40\n3\n210\n0\n220\n1\n230\n0\n"
         "100\nAcDbArc\n 50\n10\n 51\n80\n"},
        {"a point",
         "  0\nPOINT\n  5\n2A\n100\nAcDbEntity\n  8\n0\n100\nAcDbPoint\n 10\n1\n"
         " 20\n2\n 30\n0\n 39\n0.5\n210\n0\n220\n1\n230\n0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Database db;
        ASSERT_TRUE(readDxf(drawingOf(c.body), db).ok);
        // Asking for the base type that has these two members lets one loop check all three kinds.
        const ExtrudedEntity* e = onlyEntity<ExtrudedEntity>(db);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->thickness(), 0.5);
        EXPECT_EQ(e->normal(), (Vec3{0, 1, 0}));
        const std::string written = writeDxf(db);
        Database again;
        ASSERT_TRUE(readDxf(written, again).ok);
        const ExtrudedEntity* back = onlyEntity<ExtrudedEntity>(again);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->thickness(), 0.5);
        EXPECT_EQ(back->normal(), (Vec3{0, 1, 0}));
        EXPECT_EQ(writeDxf(again), written);
    }
}

}  // namespace
}  // namespace wendu::host
