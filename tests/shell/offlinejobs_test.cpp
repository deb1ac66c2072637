// offlinejobs_test.cpp - the split of an offline run into the ranges of --jobs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "shell/offlinejobs.h"
#include "shell/schedule.h"
#include "shell/timeline.h"

namespace {

constexpr std::int32_t TileBurstLastForTest = 7928; // the last DemoTime of the tunnel's replay

// The cost PlanJobRanges balances, in hundredths of a DemoTime at 100 frames per second.
std::int64_t Cost(std::int32_t a, std::int32_t b, int fps) {
    return static_cast<std::int64_t>(a - SeekReplayFrom(a)) * 100 +
           static_cast<std::int64_t>(b - a) * fps;
}

TEST(PlanJobRanges, RangesCoverTheRunStartWhereASeekLandsAndAreBalanced) {
    struct Case {
        const char* Name;
        std::int32_t First, End;
        int Fps, Jobs;
        int MostRanges;
        double MostCostOfAShare; // the dearest range against the total cost / jobs
        std::int64_t Floor;      // or the least cost that no split goes below
    };
    // The tunnel's DemoTimes replay from the rocks' first: a range that holds the tunnel's
    // last DemoTime costs at least this much, wherever it starts.
    const std::int64_t tunnel = Cost(TileBurstLastForTest, TileBurstLastForTest + 1, 100);
    const Case cases[] = {
        {"one job", 0, LastFrameTime + 1, 60, 1, 1, 1.0, 0},
        // Below 100 per second no seek is known to land exactly: one range.
        {"the whole demo at 60 per second", 0, LastFrameTime + 1, 60, 4, 1, 4.0, 0},
        {"the whole demo at 100 per second in 4", 0, LastFrameTime + 1, 100, 4, 4, 1.05, 0},
        {"the whole demo at 100 per second in 8", 0, LastFrameTime + 1, 100, 8, 8, 1.05, 0},
        {"the stateful stretch at 100 per second in 4", 4501, 7929, 100, 4, 4, 1.0, tunnel},
        {"a stretch shorter than the jobs", 10000, 10003, 100, 8, 3, 3.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::int32_t starts[MaxJobs + 1];
        const int count = PlanJobRanges(c.First, c.End, c.Fps, c.Jobs, starts);
        ASSERT_GE(count, 1);
        ASSERT_LE(count, c.MostRanges);
        starts[count] = c.End;
        EXPECT_EQ(starts[0], c.First);
        const double share = static_cast<double>(Cost(c.First, c.End, c.Fps)) / c.Jobs;
        for (int k = 0; k < count; ++k) {
            EXPECT_LT(starts[k], starts[k + 1]) << k;
            EXPECT_LE(Cost(starts[k], starts[k + 1], c.Fps),
                      std::max<double>(c.MostCostOfAShare * share + 100, c.Floor))
                << "range " << k << ": " << starts[k] << " to " << starts[k + 1];
        }
    }
}

} // namespace
