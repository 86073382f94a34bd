#include "core/interned_name.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace wendu {
namespace {

std::size_t lengthOf(const std::string& text) {
    return text.size();
}

TEST(InternedName, ComparesAndReadsAsItsText) {
    EXPECT_EQ(sizeof(InternedName), sizeof(void*));
    InternedName layer = std::string("Roads");
    EXPECT_EQ(layer, "Roads");
    EXPECT_EQ(layer, std::string("Roads"));
    EXPECT_EQ(std::string("Roads"), layer);
    EXPECT_NE(layer, "roads");  // exact: the tables compare without case themselves
    EXPECT_NE(layer, InternedName("roads"));
    EXPECT_EQ(lengthOf(layer), 5u);
    EXPECT_EQ(layer + "-1", "Roads-1");
    EXPECT_EQ("x" + layer, "xRoads");
    std::ostringstream out;
    out << layer;
    EXPECT_EQ(out.str(), "Roads");

    InternedName none;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none, "");
    EXPECT_EQ(none, InternedName(std::string()));  // the empty text is the empty name
    layer.clear();
    EXPECT_TRUE(layer.empty());
    layer.assign(1, '0');
    EXPECT_EQ(layer, "0");
}

TEST(InternedName, TheSameTextIsStoredOnceForAllThreads) {
    // Readers name objects on many threads at once: every thread must come to the same stored
    // text for the same name, whichever thread stored it first.
    constexpr int kThreads = 8, kNames = 300;
    std::vector<std::vector<const std::string*>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &seen] {
            for (int round = 0; round < 3; ++round)
                for (int i = 0; i < kNames; ++i) {
                    int n = (i * 7 + t * 13) % kNames;  // each thread its own order
                    InternedName name("threaded layer " + std::to_string(n));
                    if (round == 0) seen[t].resize(kNames);
                    const std::string*& first = seen[t][n];
                    if (!first) first = &name.str();
                    EXPECT_EQ(first, &name.str());
                }
        });
    for (auto& th : threads) th.join();
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[t], seen[0]) << "thread " << t;
    EXPECT_EQ(*seen[0][42], "threaded layer 42");
}

}  // namespace
}  // namespace wendu
