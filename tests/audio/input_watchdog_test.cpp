#include "audio/input_watchdog.h"

#include <gtest/gtest.h>

namespace
{
using Clock = InputWatchdog::Clock;
using std::chrono::milliseconds;

TEST(InputWatchdog, SilenceLimitIsTenBlocksButNeverUnderHalfASecond)
{
    EXPECT_DOUBLE_EQ(InputWatchdog(256.0 / 44100).SilenceLimitSeconds(), 0.5);
    EXPECT_DOUBLE_EQ(InputWatchdog(0.2).SilenceLimitSeconds(), 2.0);
    // The first block of a new stream may take longer.
    EXPECT_DOUBLE_EQ(InputWatchdog(256.0 / 44100).FirstBlockLimitSeconds(), 3.0);
    EXPECT_DOUBLE_EQ(InputWatchdog(0.5).FirstBlockLimitSeconds(), 5.0);
}

TEST(InputWatchdog, LostWhenBlocksStopComingOrTheStreamEnds)
{
    const Clock::time_point t0{};
    InputWatchdog watchdog(256.0 / 44100);
    watchdog.Restart(t0);
    EXPECT_FALSE(watchdog.Lost(0, true, t0 + milliseconds(2900))); // first block late
    EXPECT_TRUE(watchdog.Lost(0, true, t0 + milliseconds(3100)));  // never started
    EXPECT_FALSE(watchdog.Lost(1, true, t0 + milliseconds(3200))); // a block came
    EXPECT_FALSE(watchdog.Lost(1, true, t0 + milliseconds(3600))); // 0.4 s without
    EXPECT_TRUE(watchdog.Lost(1, true, t0 + milliseconds(3800)));  // 0.6 s without
    EXPECT_FALSE(watchdog.Lost(2, true, t0 + milliseconds(3900)));
    EXPECT_TRUE(watchdog.Lost(3, false, t0 + milliseconds(3901))); // stream ended

    watchdog.Restart(t0 + milliseconds(5000)); // a new stream counts from zero
    EXPECT_FALSE(watchdog.Lost(0, true, t0 + milliseconds(6000)));
}

TEST(OverflowMeter, ToldAtMostOncePerWindowWhenFrequent)
{
    const Clock::time_point t0{};
    OverflowMeter meter(5, std::chrono::seconds(10));
    meter.Restart(t0);
    unsigned long count = 0;
    EXPECT_FALSE(meter.Frequent(9, t0 + std::chrono::seconds(5), count)); // window not over
    EXPECT_TRUE(meter.Frequent(9, t0 + std::chrono::seconds(10), count));
    EXPECT_EQ(count, 9u);
    EXPECT_FALSE(meter.Frequent(12, t0 + std::chrono::seconds(20), count)); // 3 in this one
    EXPECT_EQ(count, 3u);
}
} // namespace
