#include "host/database/handle_set.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <vector>

namespace wendu::host {
namespace {

// The set must answer as a plain set of the same handles, in whatever order they come.
TEST(HandleSet, AnswersAsAPlainSet) {
    constexpr Handle kLast = std::numeric_limits<Handle>::max();
    struct Case {
        const char* what;
        std::vector<Handle> inserted;
    };
    const Case cases[] = {
        {"one run", {5, 6, 7, 8}},
        {"runs with gaps", {5, 6, 9, 10, 11, 20}},
        {"out of order", {10, 11, 3, 12, 4, 2, 13}},
        {"repeated", {7, 7, 8, 7, 8, 9}},
        {"the largest handles", {kLast - 2, kLast - 1, kLast, 1}},
    };
    for (const Case& c : cases) {
        HandleSet set;
        std::set<Handle> plain;
        for (Handle h : c.inserted) {
            set.insert(h);
            plain.insert(h);
        }
        std::vector<Handle> asked = {0, 1, kLast};
        for (Handle h : c.inserted)
            for (Handle d : {Handle(0), Handle(1), Handle(2)}) {
                asked.push_back(h - d);
                asked.push_back(h + d);
            }
        for (Handle h : asked)
            EXPECT_EQ(set.contains(h), plain.count(h) == 1) << c.what << " " << h;
        set.clear();
        for (Handle h : c.inserted) EXPECT_FALSE(set.contains(h)) << c.what;
    }
}

}  // namespace
}  // namespace wendu::host
