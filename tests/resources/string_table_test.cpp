#include "resources/string_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace wendu {
namespace {

TEST(StringTable, KnownNumbersGiveTheirTexts) {
    struct Case {
        int id;
        const char* text;
    };
    const Case cases[] = {
        {64001, "Cancel"},                                // first number
        {64095, "\nSelect object"},                       // leading newline
        {64165, "\nPut value for attribute: "},           // last number, trailing space
        {64074, "Templorary"},                            // misspelled, kept
        {64123, "\nPlease write begining kilometrage:"},  // misspelled, kept
        {64153, "Long lines [%]"},                        // percent sign is plain text
        {64121, "P_Description_Horizontal"},              // default block name
        {64070, ""},                                      // present, deliberately empty
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(HasText(c.id)) << c.id;
        EXPECT_EQ(LoadText(c.id), c.text) << c.id;
    }
    EXPECT_EQ(LoadText(64095).front(), '\n');
}

TEST(StringTable, UnknownNumbersGiveEmptyText) {
    const int ids[] = {64010, 64148, 64000, 64166, 0, -1, INT_MIN, INT_MAX};
    for (int id : ids) {
        EXPECT_FALSE(HasText(id)) << id;
        EXPECT_EQ(LoadText(id), "") << id;
    }
}

TEST(StringTable, EntriesAreSortedUniqueInRangeAndAllFound) {
    const auto entries = StringTableEntries();
    ASSERT_FALSE(entries.empty());
    int previous = kFirstTextId - 1;
    for (const StringTableEntry& entry : entries) {
        EXPECT_GT(entry.id, previous) << "out of order or repeated: " << entry.id;
        EXPECT_LE(entry.id, kLastTextId) << entry.id;
        ASSERT_NE(entry.text, nullptr) << entry.id;
        // Every entry must be reachable by the lookup, including both ends of the table.
        EXPECT_TRUE(HasText(entry.id)) << entry.id;
        EXPECT_EQ(LoadText(entry.id), entry.text) << entry.id;
        previous = entry.id;
    }
}

}  // namespace
}  // namespace wendu
