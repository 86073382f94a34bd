// Record names are one name whatever the case of their letters, beyond A to Z.
#include "host/database/name_case.h"

#include <gtest/gtest.h>

#include <memory>

#include "host/database/database.h"
#include "host/database/entities.h"

namespace wendu::host {
namespace {

TEST(NameCase, LettersOfTheLatinGreekAndCyrillicAlphabetsFold) {
    struct Case {
        const char *a, *b;
        bool same;
    } cases[] = {
        {"Parking", "PARKING", true},
        {"ŁÓDŹ", "łódź", true},  // Latin Extended-A and Latin-1
        {"ŚWIĘTOCHŁOWICE", "świętochłowice", true},
        {"ÆØÅ ÿ", "æøå Ÿ", true},
        {"ΑΘΗΝΑ Ά", "αθηνα ά", true},    // Greek
        {"МОСКВА Ё", "москва ё", true},  // Cyrillic
        {"Łódź", "Lodz", false},         // letters with marks are other letters
        {"×", "÷", false},               // signs of Latin-1 are not letters
        {"A\xff", "a\xff", true},        // a byte that is not UTF-8 stays itself
        {"A\xff", "a\xfe", false},
        {"abc", "abcd", false},
        {"", "", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sameNameIgnoringCase(c.a, c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(foldNameCase(c.a) == foldNameCase(c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(foldNameCase(c.a).size(), std::string(c.a).size()) << c.a;
    }
}

TEST(NameCase, ADrawingFindsABlockByItsNameInAnyCase) {
    Database db = Database::makeNew();
    Handle block = db.addBlock("E-21_ŁÓDŹ");
    ASSERT_NE(block, 0u);
    EXPECT_EQ(db.findRecord(TableId::BlockRecord, "e-21_łódź"), block);
    EXPECT_EQ(db.findRecord(TableId::BlockRecord, "E-21_LODZ"), 0u);
}

}  // namespace
}  // namespace wendu::host
