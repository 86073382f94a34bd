#include "host/database/object_map.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace wendu::host {
namespace {

std::unique_ptr<Object> lineWithHandle(Handle h) {
    auto line = std::make_unique<Line>();
    line->handle = h;
    return line;
}

// What the map holds, read by iteration and by buckets: each must give every entry once.
std::map<Handle, Handle> byIteration(const ObjectMap& map) {
    std::map<Handle, Handle> seen;
    for (const auto& [h, object] : map) EXPECT_TRUE(seen.emplace(h, object->handle).second) << h;
    return seen;
}
std::map<Handle, Handle> byBuckets(const ObjectMap& map) {
    std::map<Handle, Handle> seen;
    for (std::size_t b = 0; b < map.bucket_count(); ++b)
        for (auto it = map.begin(b); it != map.end(b); ++it)
            EXPECT_TRUE(seen.emplace(it->first, it->second->handle).second) << it->first;
    return seen;
}

// Handles in the order a drawing gives them out, as a file may number them (far apart, out of
// order) and erased again: the map answers as a plain map of the same entries.
TEST(ObjectMap, AnswersAsAPlainMap) {
    struct Case {
        const char* what;
        std::vector<Handle> added;
        std::vector<Handle> erased;
    };
    const Case cases[] = {
        {"given out in order", {1, 2, 3, 4, 5}, {2}},
        {"far beyond the others", {1, 2, 0xFFFFFFFFFFull, 7, 0x7FFFFFFFFFFFFFFFull}, {7}},
        {"far, then reached by the array", {5000, 9000, 1, 2, 3}, {}},
        {"added twice", {3, 3, 9000000, 9000000}, {}},
        {"erased all", {1, 100000000, 3}, {1, 100000000, 3}},
        {"erased what is not there", {1}, {2, 99999999}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectMap map;
        std::map<Handle, Handle> plain;
        for (Handle h : c.added) {
            bool fresh = plain.emplace(h, h).second;
            auto [it, added] = map.emplace(h, lineWithHandle(h));
            EXPECT_EQ(added, fresh);
            EXPECT_EQ(it->first, h);
        }
        // Far handles then near ones up to them: the array grows past a handle the map holds.
        for (Handle h = 1; h < 12000; h += 3) {
            if (plain.emplace(h, h).second) map.emplace(h, lineWithHandle(h));
        }
        for (Handle h : c.erased) {
            plain.erase(h);
            if (auto it = map.find(h); it != map.end()) map.erase(it);
        }
        EXPECT_EQ(map.size(), plain.size());
        EXPECT_EQ(byIteration(map), plain);
        EXPECT_EQ(byBuckets(map), plain);
        for (Handle h : c.added) {
            EXPECT_EQ(map.count(h), plain.count(h)) << h;
            EXPECT_EQ(map.get(h) != nullptr, plain.count(h) == 1) << h;
            if (Object* o = map.get(h)) {
                EXPECT_EQ(o->handle, h);
            }
        }
        EXPECT_EQ(map.get(0), nullptr);
        EXPECT_EQ(map.find(424242424242ull), map.end());
    }
}

TEST(ObjectMap, PutReplacesOrAdds) {
    ObjectMap map;
    map.put(5, lineWithHandle(5));
    map.put(1ull << 40, lineWithHandle(1ull << 40));
    auto other = std::make_unique<Circle>();
    other->handle = 5;
    map.put(5, std::move(other));
    map.put(6, nullptr);  // nothing
    auto kept = lineWithHandle(5);
    EXPECT_FALSE(map.try_emplace(5, std::move(kept)).second);
    EXPECT_NE(kept, nullptr);  // a taken handle leaves the object with the caller
    EXPECT_EQ(map.size(), 2u);
    ASSERT_NE(map.get(5), nullptr);
    EXPECT_EQ(map.get(5)->kind, Kind::Circle);
    EXPECT_EQ(map.count(6), 0u);
    // Moving the object out and erasing the entry, as the undo journal does.
    auto it = map.find(1ull << 40);
    std::unique_ptr<Object> taken = std::move(it->second);
    map.erase(it);
    EXPECT_EQ(taken->handle, 1ull << 40);
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(byIteration(map), (std::map<Handle, Handle>{{5, 5}}));
}

}  // namespace
}  // namespace wendu::host
