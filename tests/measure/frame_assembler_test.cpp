#include "measure/frame_assembler.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Feeds 0, 1, 2, ... in blocks of `block` samples and records every frame.
std::vector<std::vector<int>> Frames(int length, int block, int samples, int hop = 0)
{
    FrameAssembler<int> assembler(length, hop);
    std::vector<std::vector<int>> frames;
    for (int start = 0; start < samples; start += block)
    {
        for (int x = start; x < start + block && x < samples; ++x)
        {
            if (assembler.Add(x))
            {
                frames.push_back(assembler.Frame());
            }
        }
    }
    return frames;
}

TEST(FrameAssembler, CutsConsecutiveFramesAcrossBlockBoundaries)
{
    // 10 is no multiple of the block of 4: the block that completes a frame
    // carries its rest into the next one. The 3 samples after the last whole
    // frame make no frame.
    const auto frames = Frames(10, 4, 33);
    ASSERT_EQ(frames.size(), 3u);
    for (std::size_t f = 0; f < frames.size(); ++f)
    {
        ASSERT_EQ(frames[f].size(), 10u);
        EXPECT_EQ(frames[f].front(), static_cast<int>(10 * f));
        EXPECT_EQ(frames[f].back(), static_cast<int>(10 * f + 9));
    }
}

TEST(FrameAssembler, OverlappingFramesStartEveryHop)
{
    // Frames of 8 every 3 samples: the first once 8 samples are in, then one
    // every hop, each the 8 newest samples in order.
    const auto frames = Frames(8, 5, 20, 3);
    ASSERT_EQ(frames.size(), 5u); // ending at samples 8, 11, 14, 17, 20
    for (std::size_t f = 0; f < frames.size(); ++f)
    {
        std::vector<int> expected(8);
        for (int i = 0; i < 8; ++i)
        {
            expected[static_cast<std::size_t>(i)] = static_cast<int>(3 * f) + i;
        }
        EXPECT_EQ(frames[f], expected) << "frame " << f;
    }
    // A hop of 0 or beyond the length is the length: consecutive frames.
    EXPECT_EQ(Frames(8, 5, 20, 0), Frames(8, 5, 20, 8));
    EXPECT_EQ(Frames(8, 5, 20, 99), Frames(8, 5, 20, 8));
}

TEST(FrameAssembler, LengthsBelowOneNeverCompleteAFrame)
{
    for (const int length : {0, -5})
    {
        FrameAssembler<float> assembler(length);
        for (int i = 0; i < 100; ++i)
        {
            EXPECT_FALSE(assembler.Add(1.0f));
        }
        EXPECT_EQ(assembler.Completed(), 0);
        EXPECT_TRUE(assembler.Frame().empty());
    }
}
} // namespace
