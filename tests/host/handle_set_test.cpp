#include "host/database/handle_set.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <vector>

namespace wendu::host {
namespace {

// The set must answer as a plain set of the same handles, in whatever order they come and go.
TEST(HandleSet, AnswersAsAPlainSet) {
    constexpr Handle kLast = std::numeric_limits<Handle>::max();
    struct Case {
        const char* what;
        std::vector<Handle> inserted, erased, insertedAgain;
    };
    const Case cases[] = {
        {"one run", {5, 6, 7, 8}, {}, {}},
        {"runs with gaps", {5, 6, 9, 10, 11, 20}, {}, {}},
        {"out of order", {10, 11, 3, 12, 4, 2, 13}, {}, {}},
        {"repeated", {7, 7, 8, 7, 8, 9}, {}, {}},
        {"the largest handles", {kLast - 2, kLast - 1, kLast, 1}, {}, {}},
        {"erased from a run's start, middle and end, and ones never held",
         {5, 6, 7, 8, 9},
         {5, 7, 9, 4, 10, 7},
         {}},
        {"erased out of order ones and run members, then all back",
         {10, 11, 12, 3, 4, 13},
         {3, 11, 13, 12},
         {11, 3, 12, 13, 11}},
        {"a run goes on past an erased last member", {1, 2, 3}, {3}, {4, 5, 2}},
        {"emptied and filled again", {1, 2, 8}, {8, 2, 1}, {2, 1, 8, 9}},
    };
    for (const Case& c : cases) {
        HandleSet set;
        std::set<Handle> plain;
        std::vector<Handle> asked = {0, 1, kLast};
        for (const auto* list : {&c.inserted, &c.erased, &c.insertedAgain})
            for (Handle h : *list)
                for (Handle d : {Handle(0), Handle(1), Handle(2)}) {
                    asked.push_back(h - d);
                    asked.push_back(h + d);
                }
        auto check = [&](const char* phase) {
            for (Handle h : asked)
                EXPECT_EQ(set.contains(h), plain.count(h) == 1)
                    << c.what << ", " << phase << " " << h;
            EXPECT_EQ(set.size(), plain.size()) << c.what << ", " << phase;
        };
        for (Handle h : c.inserted) set.insert(h), plain.insert(h);
        check("inserted");
        for (Handle h : c.erased) set.erase(h), plain.erase(h);
        check("erased");
        for (Handle h : c.insertedAgain) set.insert(h), plain.insert(h);
        check("inserted again");
        set.clear();
        plain.clear();
        check("cleared");
    }
}

}  // namespace
}  // namespace wendu::host
