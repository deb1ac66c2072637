// democlock_test.cpp - the demo clock's formulas on a playback position, without any audio.
#include <gtest/gtest.h>

#include "toolkit2d/democlock.h"

namespace {

TEST(DemoClockFormulas, StartTruncatesTheRestartPosition) {
    const struct {
        std::uint32_t Position;
        std::int32_t Start;
    } cases[] = {{0, 0}, {440, 0}, {441, 1}, {441 * 1000 + 440, 1000}, {4294967295u, 9739154}};
    for (const auto& c : cases)
        EXPECT_EQ(DemoClockStartAt(c.Position), c.Start) << c.Position;
}

TEST(DemoClockFormulas, TimesFromStartAndRate) {
    struct Case {
        std::int32_t Start;
        double RateFactor;
        std::uint32_t Position;
        std::int32_t DemoTime;
        double DemoTimeFine;
    };
    const Case cases[] = {
        {0, 0.25, 176400, 100, 1600.0},                      // one second
        {10, 0.25, 441 * 9, 0, -4.0},                        // before the restart: toward zero
        {10, 0.25, 441 * 2, -2, -32.0},                      // -8 units
        {0, 0.5, 441 * 7, 3, 14.0},                          // another rate: 7 x 0.5 = 3.5, 7 / 0.5
        {0, 0.25, 441 * 7 + 220, 1, 28.0 + 220.0 / 441 * 4}, // the fraction of a unit counts
    };
    const DemoClockRecord saved = DemoClock;
    for (const Case& c : cases) {
        DemoClock.Start = c.Start;
        DemoClock.RateFactor = c.RateFactor;
        EXPECT_EQ(DemoTimeAt(c.Position), c.DemoTime) << c.Position;
        EXPECT_DOUBLE_EQ(DemoTimeFineAt(c.Position), c.DemoTimeFine) << c.Position;
    }
    DemoClock = saved;
}

} // namespace
