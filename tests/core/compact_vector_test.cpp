#include "core/compact_vector.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/drawing_objects.h"

namespace wendu {
namespace {

using Strings = CompactVector<std::string>;
using Plain = std::vector<std::string>;

std::size_t countOf(const Plain& items) {
    return items.size();
}

TEST(CompactVector, IsOnePointerAndEmptyWithoutStorage) {
    EXPECT_EQ(sizeof(Strings), sizeof(void*));
    Strings none;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.size(), 0u);
    EXPECT_EQ(none.begin(), none.end());
    EXPECT_EQ(none, Plain{});
    EXPECT_EQ(countOf(none), 0u);  // reads as an empty std::vector
}

TEST(CompactVector, CopiesAreIndependent) {
    Strings a{"x", "y"};
    Strings b = a;
    b[0] = "changed";
    b.push_back("z");
    EXPECT_EQ(a, (Plain{"x", "y"}));
    EXPECT_EQ(b, (Plain{"changed", "y", "z"}));
    Strings c;
    c = b;
    c.clear();
    EXPECT_EQ(b.size(), 3u);
    b = Strings{};  // assigning an empty list empties
    EXPECT_TRUE(b.empty());
    // An entity's copy (an undo copy, a clone) does not share its kept tags with the original.
    Line line;
    line.editExtra().push_back({1000, "kept"});
    auto copy = line.clone();
    copy->editExtra()[0].value = "edited";
    EXPECT_EQ(line.extra()[0].value, "kept");
}

TEST(CompactVector, MovedFromIsEmpty) {
    Strings a{"x"};
    Strings b = std::move(a);
    EXPECT_TRUE(a.empty());  // NOLINT(bugprone-use-after-move): the state is what is tested
    EXPECT_EQ(b, Plain{"x"});
    Strings c{"old"};
    c = std::move(b);
    EXPECT_TRUE(b.empty());  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(c, Plain{"x"});
    Plain plain{"p", "q"};
    c = std::move(plain);
    EXPECT_EQ(c, (Plain{"p", "q"}));
}

TEST(CompactVector, InsertAndEraseAsAVectorDoes) {
    struct Case {
        const char* what;
        Plain start;
        int from, to;  // erased range
        Plain left;
    };
    const Case cases[] = {
        {"the middle", {"a", "b", "c", "d"}, 1, 3, {"a", "d"}},
        {"the head", {"a", "b", "c"}, 0, 1, {"b", "c"}},
        {"the tail", {"a", "b", "c"}, 2, 3, {"a", "b"}},
        {"everything", {"a", "b"}, 0, 2, {}},
        {"nothing", {"a"}, 1, 1, {"a"}},
        {"nothing of an empty list", {}, 0, 0, {}},
    };
    for (const Case& c : cases) {
        Strings list(c.start);
        Plain plain(c.start);
        auto at = list.erase(list.begin() + c.from, list.begin() + c.to);
        auto plainAt = plain.erase(plain.begin() + c.from, plain.begin() + c.to);
        EXPECT_EQ(list, c.left) << c.what;
        EXPECT_EQ(list.empty(), c.left.empty()) << c.what;
        EXPECT_EQ(at - list.begin(), plainAt - plain.begin()) << c.what;
    }
    Strings list;
    list.insert(list.begin(), "b");  // into an empty list
    list.insert(list.begin(), "a");
    list.insert(list.end(), "d");
    Plain more{"c"};
    auto at = list.insert(list.begin() + 2, more.begin(), more.end());
    EXPECT_EQ(*at, "c");
    EXPECT_EQ(list, (Plain{"a", "b", "c", "d"}));
    list.erase(list.begin());
    EXPECT_EQ(list.front(), "b");
    list.pop_back();
    EXPECT_EQ(list.back(), "c");
    EXPECT_EQ(std::vector<std::string>(list.rbegin(), list.rend()), (Plain{"c", "b"}));
}

TEST(CompactVector, ListsMadeForChangingStillCompareByContents) {
    Strings touched;
    touched.vec();  // storage made, nothing put in
    EXPECT_TRUE(touched.empty());
    EXPECT_EQ(touched, Strings{});
    touched.vec().push_back("x");
    EXPECT_EQ(touched, Plain{"x"});
    EXPECT_NE(touched, Strings{});
}

}  // namespace
}  // namespace wendu
