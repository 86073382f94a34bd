#include "drawing/id_runs.h"

#include <gtest/gtest.h>

#include <vector>

namespace wendu {
namespace {

// Whatever order the ids come in, the runs give them back as they came.
TEST(IdRuns, GiveBackTheIdsInTheOrderTheyCame) {
    const std::vector<std::vector<ObjectId>> cases = {
        {},
        {7},
        {5, 6, 7, 8},          // one run
        {5, 6, 9, 10, 11, 3},  // runs with gaps, one going back
        {9, 8, 7},             // descending: a run each
        {4, 4, 5, 5},          // repeated ids kept
        {1, 2, 3, 2, 3, 4},    // a run restarting inside the last
        {0x7FFFFFFFFFFFFFFEull, 0x7FFFFFFFFFFFFFFFull, 1},
    };
    for (const std::vector<ObjectId>& ids : cases) {
        IdRuns runs;
        for (ObjectId id : ids) runs.push_back(id);
        EXPECT_EQ(runs.size(), ids.size());
        EXPECT_EQ(runs.empty(), ids.empty());
        const std::vector<ObjectId> back(runs.begin(), runs.end());
        EXPECT_EQ(back, ids);
        runs.clear();
        EXPECT_TRUE(runs.empty());
        EXPECT_EQ(runs.begin(), runs.end());
    }
}

}  // namespace
}  // namespace wendu
