#include "measure/frame_assembler.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Feeds 0, 1, 2, ... in blocks of `block` samples and records every frame.
std::vector<std::vector<int>> Frames(int length, int block, int samples)
{
    FrameAssembler<int> assembler(length);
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
