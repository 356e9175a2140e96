#include "audio/frame_signal.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using std::chrono::milliseconds;

TEST(FrameSignal, WakesOnAPostAndTakesAllPostsAtOnce)
{
    FrameSignal signal;
    EXPECT_FALSE(signal.Wait(milliseconds(1))); // nothing posted: times out
    signal.Post();
    signal.Post();
    EXPECT_TRUE(signal.Wait(milliseconds(1)));
    EXPECT_FALSE(signal.Wait(milliseconds(1))); // both posts were taken

    std::thread poster([&signal] { signal.Post(); });
    EXPECT_TRUE(signal.Wait(milliseconds(30000)));
    poster.join();
}
} // namespace
