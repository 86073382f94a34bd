// The reactors' list of handles: the one-handle form inside the word and the list on the heap
// must read, change and copy as a std::vector of the same handles does, across every change
// from one form to the other.
#include "core/handle_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace wendu {
namespace {

using Handles = std::vector<std::uint64_t>;
constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;

void expectHolds(const HandleList& list, const Handles& want) {
    EXPECT_EQ(list.size(), want.size());
    EXPECT_EQ(list.empty(), want.empty());
    EXPECT_EQ(list, want);
    EXPECT_EQ(Handles(list.begin(), list.end()), want);  // by iterators
    Handles walked;
    for (std::uint64_t h : list) walked.push_back(h);  // by a range loop
    EXPECT_EQ(walked, want);
    EXPECT_EQ(static_cast<Handles>(list), want);
    if (!want.empty()) {
        EXPECT_EQ(list.front(), want.front());
        EXPECT_EQ(list.back(), want.back());
        EXPECT_EQ(list.end() - list.begin(), static_cast<std::ptrdiff_t>(want.size()));
    }
}

TEST(HandleList, HoldsWhatWasPushedInEveryForm) {
    const struct {
        const char* what;
        Handles pushed;
    } cases[] = {
        {"nothing", {}},
        {"one handle", {0x1F}},
        {"handle 0", {0}},
        {"the largest handle that fits the word", {kTopBit - 1}},
        {"a handle with the top bit set", {kTopBit | 5}},
        {"the largest handle", {~std::uint64_t{0}}},
        {"two handles", {0x2A, 0x2B}},
        {"the same handle twice", {7, 7}},
        {"many", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HandleList list;
        for (std::uint64_t h : c.pushed) list.push_back(h);
        expectHolds(list, c.pushed);
        expectHolds(HandleList(c.pushed), c.pushed);
        HandleList assigned{99, 98, 97};
        assigned = c.pushed;
        expectHolds(assigned, c.pushed);
    }
}

TEST(HandleList, RemovingGoesBackToTheOneHandleFormAndToEmpty) {
    const struct {
        const char* what;
        Handles start;
        std::uint64_t removed;
        Handles left;
    } cases[] = {
        {"the only handle", {4}, 4, {}},
        {"a handle not there", {4}, 5, {4}},
        {"from nothing", {}, 4, {}},
        {"the first of two", {4, 5}, 4, {5}},
        {"the second of two", {4, 5}, 5, {4}},
        {"both copies", {4, 9, 4}, 4, {9}},
        {"leaving a handle too large for the word", {4, kTopBit}, 4, {kTopBit}},
        {"one of three", {1, 2, 3}, 2, {1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HandleList list(c.start);
        list.remove(c.removed);
        expectHolds(list, c.left);
        list.push_back(42);  // and it takes more after
        Handles more = c.left;
        more.push_back(42);
        expectHolds(list, more);
    }
    HandleList list{1, 2, 3};
    auto next = list.erase(list.begin() + 1);
    EXPECT_EQ(*next, 3u);
    expectHolds(list, {1, 3});
    list.pop_back();
    expectHolds(list, {1});
    list.pop_back();
    expectHolds(list, {});
    list = {8, 9};
    list.clear();
    expectHolds(list, {});
    EXPECT_TRUE(HandleList({5, 6}).contains(6));
    EXPECT_FALSE(HandleList({5}).contains(6));
}

TEST(HandleList, CopiesAreDeepAndMovesLeaveNothing) {
    for (const Handles& start : {Handles{}, Handles{3}, Handles{kTopBit}, Handles{3, 4, 5}}) {
        SCOPED_TRACE(start.size());
        HandleList a(start);
        HandleList b = a;
        b.push_back(77);
        expectHolds(a, start);
        HandleList c;
        c = a;
        c.clear();
        expectHolds(a, start);
        HandleList moved = std::move(b);
        EXPECT_TRUE(b.empty());  // NOLINT(bugprone-use-after-move): the state is what is tested
        Handles grown = start;
        grown.push_back(77);
        expectHolds(moved, grown);
        a = std::move(moved);
        expectHolds(a, grown);
        const HandleList& same = a;
        a = same;  // assigning a list to itself keeps it
        expectHolds(a, grown);
    }
    EXPECT_NE(HandleList({1, 2}), HandleList({2, 1}));
    EXPECT_NE(HandleList({1}), HandleList({1, 1}));
}

}  // namespace
}  // namespace wendu
