#include "audio/audio_input_stream.h"
#include "audio/shared_measurement.h"
#include "measure/level_follower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int kBlock = 256;

// Feeds the callback directly, as PortAudio would, with no device behind it.
class StreamTest : public ::testing::Test
{
protected:
    std::unique_ptr<AudioInputStream> Make(int frameLength, int hop = 0)
    {
        AudioInputStream::Options options;
        options.hop = hop;
        return std::make_unique<AudioInputStream>(&m_shared, frameLength, 1, 44100, kBlock,
                                                  AudioInputStream::Device::None, options);
    }

    // Blocks of a rising ramp: sample k of the whole input has value k + 1,
    // so every sample says where it came from (and none is an exact zero,
    // which a recording's start skips).
    void FeedRamp(AudioInputStream& stream, int blocks)
    {
        std::vector<float> block(kBlock);
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < kBlock; ++i)
            {
                block[i] = static_cast<float>(1 + m_next++);
            }
            stream.OnAudioBuffer(block.data(), nullptr, kBlock);
        }
    }

    static void ExpectRamp(const std::vector<double>& frame, int first)
    {
        for (std::size_t i = 0; i < frame.size(); ++i)
        {
            ASSERT_EQ(frame[i], 1 + first + static_cast<double>(i)) << "sample " << i;
        }
    }

    SharedMeasurement m_shared;
    int m_next = 0;
};

TEST_F(StreamTest, WithAShorterHopTheNewestOverlappingFrameIsTakenAtOnce)
{
    // Frames of 2048 every 512 samples: once 2048 are in, each hop brings a
    // new frame, and a thread that fell behind gets the newest one only.
    auto stream = Make(2048, 512);
    std::vector<double> frame;
    FeedRamp(*stream, 7); // 1792 samples: no frame yet
    EXPECT_FALSE(stream->TakeFrame(frame));
    FeedRamp(*stream, 1); // 2048: the first frame, taken without waiting for a second
    ASSERT_TRUE(stream->TakeFrame(frame));
    ExpectRamp(frame, 0);
    EXPECT_FALSE(stream->TakeFrame(frame));
    FeedRamp(*stream, 6); // three more hops: only the newest, samples 1536 ... 3583
    ASSERT_TRUE(stream->TakeFrame(frame));
    ASSERT_EQ(frame.size(), 2048u);
    ExpectRamp(frame, 1536);
    EXPECT_FALSE(stream->TakeFrame(frame));
}

TEST_F(StreamTest, FramesHaveExactlyNSamplesWhenNIsNotAMultipleOfTheBlock)
{
    const int n = 1000;
    auto stream = Make(n);
    std::vector<double> frame;

    FeedRamp(*stream, 4); // 1024 samples: one frame in the ring, 24 carried over
    EXPECT_FALSE(stream->TakeFrame(frame)) << "one frame is not enough to take one";

    FeedRamp(*stream, 4); // 2048: two frames
    ASSERT_TRUE(stream->TakeFrame(frame));
    ASSERT_EQ(frame.size(), static_cast<std::size_t>(n));
    ExpectRamp(frame, 0);

    FeedRamp(*stream, 4); // 3072: the third frame arrives
    ASSERT_TRUE(stream->TakeFrame(frame));
    ExpectRamp(frame, n); // the carried-over samples start the second frame
}

TEST_F(StreamTest, SlowConsumerFindsTheNewestTwoFrames)
{
    const int n = 512;
    auto stream = Make(n);
    FeedRamp(*stream, 10); // five frames; only the last two are kept

    std::vector<double> frame;
    ASSERT_TRUE(stream->TakeFrame(frame));
    ExpectRamp(frame, 3 * n);
    EXPECT_FALSE(stream->TakeFrame(frame));
}

TEST_F(StreamTest, BusyConsumerLockDropsTheFrameInsteadOfWaiting)
{
    auto stream = Make(256);
    m_shared.bufferMutex.Lock();
    FeedRamp(*stream, 3); // would complete three frames
    m_shared.bufferMutex.Unlock();
    FeedRamp(*stream, 2);

    std::vector<double> frame;
    ASSERT_TRUE(stream->TakeFrame(frame));
    ExpectRamp(frame, 3 * 256);
}

TEST_F(StreamTest, FramesBeginWithTheFirstSampleHeardNotWithTheZerosBeforeIt)
{
    // A recording that starts with a block without input and with exact
    // zeros, the first ones in the middle of a block: no frame holds them.
    auto stream = Make(512);
    stream->OnAudioBuffer(nullptr, nullptr, kBlock);
    std::vector<float> block(kBlock, 0.0f);
    stream->OnAudioBuffer(block.data(), nullptr, kBlock);
    for (int i = 100; i < kBlock; ++i)
    {
        block[i] = static_cast<float>(1 + m_next++);
    }
    stream->OnAudioBuffer(block.data(), nullptr, kBlock);
    FeedRamp(*stream, 4);

    std::vector<double> frame;
    ASSERT_TRUE(stream->TakeFrame(frame));
    ExpectRamp(frame, 0);
}

TEST_F(StreamTest, MissingInputStoresZerosAndKeepsTheEnvelope)
{
    auto stream = Make(512);
    std::vector<float> loud(kBlock, 0.5f);
    stream->OnAudioBuffer(loud.data(), nullptr, kBlock);
    const double envelope = CurrentLevelEnvelope();
    ASSERT_GT(envelope, 0.0);

    stream->OnAudioBuffer(nullptr, nullptr, kBlock); // completes the frame
    EXPECT_EQ(CurrentLevelEnvelope(), envelope);
    EXPECT_DOUBLE_EQ(m_shared.levelDb, 20.0 * std::log10(envelope));
    EXPECT_TRUE(stream->TakeLevelUpdate());
    EXPECT_FALSE(stream->TakeLevelUpdate()) << "one notice per block";

    FeedRamp(*stream, 2); // a second frame, so the first can be taken
    std::vector<double> frame;
    ASSERT_TRUE(stream->TakeFrame(frame));
    for (int i = 0; i < kBlock; ++i)
    {
        ASSERT_EQ(frame[i], 0.5);
        ASSERT_EQ(frame[kBlock + i], 0.0);
    }
}

TEST_F(StreamTest, ANewStreamContinuesFromTheEnvelopeTheLastOneLeft)
{
    {
        auto first = Make(512);
        std::vector<float> loud(kBlock, 0.25f);
        first->OnAudioBuffer(loud.data(), nullptr, kBlock);
        first->Stop();
        first->Close();
    }
    const double left = CurrentLevelEnvelope();
    ASSERT_GT(left, 0.0);

    auto second = Make(512);
    second->OnAudioBuffer(nullptr, nullptr, kBlock);
    EXPECT_DOUBLE_EQ(m_shared.levelDb, 20.0 * std::log10(left));
    EXPECT_GT(m_shared.levelDb, -100.0);
}

TEST_F(StreamTest, AStreamThatNeverOpenedStartsWithAnErrorAndStopsAtOnce)
{
    auto stream = Make(512);
    EXPECT_FALSE(stream->IsOpen());
    EXPECT_EQ(stream->Start(), paBadStreamPtr);
    EXPECT_FALSE(stream->GetErrorText().empty());
    stream->Stop(); // nothing to wait for
    stream->Close();

    std::vector<float> block(kBlock, 0.1f);
    EXPECT_EQ(stream->OnAudioBuffer(block.data(), nullptr, kBlock), paComplete)
        << "a stop request ends the stream at its next block";
}
} // namespace
