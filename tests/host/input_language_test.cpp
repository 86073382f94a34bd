#include "host/session/input_language.h"

#include <gtest/gtest.h>

namespace wendu::host {
namespace {

TEST(InputLanguage, Points) {
    const Vec3 last{10, 20, 5};
    struct Case {
        const char* line;
        bool ok;
        Vec3 expected;
    } cases[] = {
        {"1,2", true, {1, 2, 0}},
        {" 1.5 , -2 ", true, {1.5, -2, 0}},
        {"1,2,3", true, {1, 2, 3}},
        {"@1,2", true, {11, 22, 5}},
        {"@0,0,1", true, {10, 20, 6}},
        {"@10<90", true, {10, 30, 5}},
        {"@2<180", true, {8, 20, 5}},
        {"1e1,2", true, {10, 2, 0}},
        {"1,2,3,4", false, {}},
        {"1", false, {}},
        {"a,b", false, {}},
        {"@5<", false, {}},
        {"1,,2", false, {}},
        {"", false, {}},
        {"nan,1", false, {}},
    };
    for (const Case& c : cases) {
        auto p = parsePoint(c.line, last);
        EXPECT_EQ(p.value.has_value(), c.ok) << c.line;
        if (c.ok && p.value) {
            EXPECT_NEAR(p.value->x, c.expected.x, 1e-9) << c.line;
            EXPECT_NEAR(p.value->y, c.expected.y, 1e-9) << c.line;
            EXPECT_NEAR(p.value->z, c.expected.z, 1e-9) << c.line;
        }
        if (!c.ok) {
            EXPECT_FALSE(p.error.empty()) << c.line;
        }
    }
}

TEST(InputLanguage, KeywordsByUniqueBeginning) {
    const std::vector<std::string> keywords = {"Yes", "No", "Normal"};
    struct Case {
        const char* line;
        const char* expected;  // nullptr: not an answer
    } cases[] = {
        {"yes", "Yes"},     {"Y", "Yes"},   {"NO", "No"},
        {"nor", "Normal"},  {"n", nullptr},  // ambiguous between No and Normal
        {"maybe", nullptr}, {"", nullptr},
    };
    for (const Case& c : cases) {
        auto k = matchKeyword(c.line, keywords);
        if (c.expected) {
            ASSERT_TRUE(k.value) << c.line << ": " << k.error;
            EXPECT_EQ(*k.value, c.expected);
        } else {
            EXPECT_FALSE(k.value) << c.line;
        }
    }
    EXPECT_EQ(splitKeywords("  Yes   No "), (std::vector<std::string>{"Yes", "No"}));
}

TEST(InputLanguage, SelectionItemsAndDialogLines) {
    auto w = parseSelectionItem("window 0,0 10,5", {});
    ASSERT_TRUE(w.value);
    EXPECT_EQ(w.value->kind, SelectionItem::Window);
    EXPECT_EQ(w.value->b.x, 10);
    EXPECT_EQ(parseSelectionItem("Crossing 1,1 2,2", {}).value->kind, SelectionItem::Crossing);
    EXPECT_EQ(parseSelectionItem("LAST", {}).value->kind, SelectionItem::Last);
    EXPECT_EQ(parseSelectionItem("all", {}).value->kind, SelectionItem::All);
    EXPECT_EQ(parseSelectionItem("3,4", {}).value->kind, SelectionItem::Point);
    EXPECT_FALSE(parseSelectionItem("window 1,1", {}).value);
    EXPECT_FALSE(parseSelectionItem("everything", {}).value);

    auto set = parseDialogLine("Radius = 12.5");
    ASSERT_TRUE(set.value);
    EXPECT_FALSE(set.value->press);
    EXPECT_EQ(set.value->control, "Radius");
    EXPECT_EQ(set.value->value, "12.5");
    auto press = parseDialogLine("press Draw");
    ASSERT_TRUE(press.value);
    EXPECT_TRUE(press.value->press);
    EXPECT_EQ(press.value->control, "Draw");
    EXPECT_EQ(parseDialogLine("Text = a = b").value->value, "a = b");
    EXPECT_FALSE(parseDialogLine("just words").value);
    EXPECT_FALSE(parseDialogLine(" = 5").value);
    EXPECT_TRUE(isComment("  ; note"));
    EXPECT_TRUE(isCancel(" *CANCEL* "));
}

}  // namespace
}  // namespace wendu::host
