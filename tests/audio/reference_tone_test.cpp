// The reference tone played through the test sound server (see
// sound_server.sh): its null sink is the default output, and the sink's
// monitor, the default input, records what the tone sends there. The
// recording goes through the program's own input stream, so the tone and a
// measurement run side by side as they do for the player.
#include "audio/audio_input_stream.h"
#include "audio/library_threads.h"
#include "audio/reference_tone.h"
#include "audio/shared_measurement.h"
#include "support/harmonic_fit.h"
#include "support/private_sound_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kFrame = 65536;
constexpr int kSteadyFrames = 9;
// A pitch between the semitones, so no rounding to a note could pass.
const double kPitch = 440.0 * std::pow(2.0, 13.7 / 1200.0);
// Generous: the machine may be busy with other builds.
constexpr auto kDeadline = 30s;
constexpr auto kOpenLimit = std::chrono::duration_cast<std::chrono::milliseconds>(kDeadline);

bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit = kDeadline)
{
    const auto end = Clock::now() + limit;
    while (Clock::now() < end)
    {
        if (done())
        {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return done();
}

double Peak(const std::vector<double>& frame)
{
    double peak = 0.0;
    for (const double x : frame)
    {
        peak = std::max(peak, std::abs(x));
    }
    return peak;
}

// Records the default input (the null sink's monitor) in frames of kFrame
// samples, a new one every quarter frame. Frames begin with the first
// sample that is not an exact zero, which is where the tone sets in.
class Recorder
{
public:
    explicit Recorder(int sampleRate)
        : m_rate(sampleRate), m_stream(&m_shared, kFrame, 1, sampleRate, 1024,
                                       AudioInputStream::Device::DefaultInput, Options())
    {
        m_stream.Start();
    }

    bool Running() const { return m_stream.GetErrorText().empty(); }
    std::string Error() const { return Untranslated(m_stream.GetErrorText()); }
    int Rate() const { return m_rate; }
    unsigned long Blocks() const { return m_stream.BlocksReceived(); }
    bool Active() const { return m_stream.IsActive(); }

    // The newest frame that was not taken yet; false when none came in time.
    bool Next(std::vector<double>& frame)
    {
        const auto end = Clock::now() + kDeadline;
        while (Clock::now() < end)
        {
            if (m_stream.TakeFrame(frame))
            {
                return true;
            }
            m_stream.WaitForFrame(100ms);
        }
        return false;
    }

private:
    static AudioInputStream::Options Options()
    {
        AudioInputStream::Options options;
        options.latency = InputLatency::High;
        options.hop = kFrame / 4;
        return options;
    }

    int m_rate;
    SharedMeasurement m_shared;
    AudioInputStream m_stream;
};

// The measured pitch of `frames` steady frames, in cents from `hz`: the
// median, so that frames a starved machine spoiled with a dropout do not
// decide. The frames overlap by three quarters, so one dropout spoils up to
// four in a row: kSteadyFrames outvotes one.
double MedianCents(Recorder& recorder, double hz, int frames)
{
    std::vector<double> cents;
    std::vector<double> frame;
    for (int i = 0; i < frames && recorder.Next(frame); ++i)
    {
        cents.push_back(CentsBetween(HarmonicFitHz(frame, recorder.Rate()), hz));
        std::printf("  frame %d: %+.2e cents\n", i, cents.back());
    }
    if (cents.empty())
    {
        return NAN;
    }
    std::sort(cents.begin(), cents.end());
    return cents[cents.size() / 2];
}

ReferenceToneParams Params(double rate = 0.0, const std::string& device = "")
{
    ReferenceToneParams params;
    params.frequencyHz = kPitch;
    params.volume = 0.5;
    params.sampleRate = rate;
    params.deviceName = device;
    return params;
}

TEST(ReferenceTone, PlaysItsFrequencyOnTheDefaultOutputToHundredthsOfACent)
{
    // The null sink runs at 44.1 kHz: a tone or a recording at 48 kHz is
    // resampled by the server on its way.
    const struct
    {
        double toneRate;
        int recordRate;
    } cases[] = {{44100.0, 44100}, {48000.0, 44100}, {48000.0, 48000}, {44100.0, 48000}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << "tone at " << c.toneRate << " Hz, recorded at " << c.recordRate << " Hz");
        std::printf("Tone at %.0f Hz, recorded at %d Hz:\n", c.toneRate, c.recordRate);
        Recorder recorder(c.recordRate);
        ASSERT_TRUE(recorder.Running()) << recorder.Error();
        ReferenceTone tone;
        ASSERT_EQ(Untranslated(tone.Start(Params(c.toneRate), kOpenLimit)), "");
        EXPECT_TRUE(tone.IsPlaying());
        EXPECT_EQ(tone.GetSampleRate(), c.toneRate);

        std::vector<double> first;
        ASSERT_TRUE(recorder.Next(first)) << "no sound reached the monitor";
        // The first frame holds the fade-in; the next ones the steady tone.
        EXPECT_NEAR(MedianCents(recorder, kPitch, kSteadyFrames), 0.0, 0.05);
        EXPECT_TRUE(tone.IsPlaying()) << "the stream ended while playing";
        tone.Stop();
    }
}

TEST(ReferenceTone, ChangesWhilePlayingAndStopsToSilenceWhileTheInputRecordsOn)
{
    Recorder recorder(44100);
    ASSERT_TRUE(recorder.Running()) << recorder.Error();
    ReferenceTone tone;
    EXPECT_FALSE(tone.IsPlaying()) << "never starts by itself";
    ASSERT_EQ(Untranslated(tone.Start(Params(), kOpenLimit)), "");
    std::vector<double> frame;
    ASSERT_TRUE(recorder.Next(frame));

    // The player moves on to the next string.
    const double next = kPitch * std::pow(2.0, 5.0 / 12.0);
    tone.SetFrequency(next);
    tone.SetSound(ToneGenerator::Sound::Soft);
    // Frames that may still hold the old pitch are passed over.
    for (int i = 0; i < 5; ++i)
    {
        ASSERT_TRUE(recorder.Next(frame));
    }
    std::printf("After a change of frequency and sound:\n");
    EXPECT_NEAR(MedianCents(recorder, next, kSteadyFrames), 0.0, 0.05);

    // The tone's stream closes, PortAudio stays up for the input's.
    EXPECT_TRUE(WaitUntil([&] { return tone.Stop(1000ms); }));
    EXPECT_FALSE(tone.IsPlaying());
    EXPECT_FALSE(tone.IsClosing());
    EXPECT_TRUE(WaitUntil([&] { return recorder.Next(frame) && Peak(frame) == 0.0; }))
        << "the monitor should fall silent";
    const unsigned long blocks = recorder.Blocks();
    EXPECT_TRUE(WaitUntil([&] { return recorder.Blocks() > blocks + 10; }))
        << "the input stopped with the tone";
    EXPECT_TRUE(recorder.Active());
}

TEST(ReferenceTone, PlaysOnTheOutputNamedOrTheDefaultWhenItIsNotFound)
{
    ReferenceTone tone;
    const auto listing = tone.ListOutputDevices();
    ASSERT_EQ(listing.wait_for(kDeadline), std::future_status::ready);
    ASSERT_TRUE(listing.get().has_value());
    const std::vector<std::string>& outputs = *listing.get();
    for (const char* name : {"pulse", "default"})
    {
        EXPECT_NE(std::find(outputs.begin(), outputs.end(), name), outputs.end()) << name;
    }

    const struct
    {
        const char* asked;
        const char* played;
        bool note;
    } cases[] = {{"pulse", "pulse", false}, {"no such output", "default", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.asked);
        Recorder recorder(44100);
        ASSERT_TRUE(recorder.Running()) << recorder.Error();
        ASSERT_EQ(Untranslated(tone.Start(Params(0.0, c.asked), kOpenLimit)), "");
        EXPECT_EQ(tone.GetDeviceName(), c.played);
        EXPECT_EQ(Untranslated(tone.GetFallbackNote()),
                  c.note ? "Output 'no such output' not found, using the system default" : "");
        std::vector<double> frame;
        ASSERT_TRUE(recorder.Next(frame) && recorder.Next(frame)) << "nothing reached the sink";
        EXPECT_GT(Peak(frame), 0.1);
        tone.Stop();
    }
}

TEST(ReferenceTone, AHungServerHoldsNeitherStopNorStartAndWhatWasGivenUpOnFinishesLater)
{
    PrivateSoundServer server;
    ASSERT_TRUE(server.Start());
    const int stuckBefore = LibraryThreads::AbandonedStillRunning();
    {
        ReferenceTone tone;
        ASSERT_EQ(Untranslated(tone.Start(Params(), kOpenLimit)), "");

        server.Hang();
        // The stream cannot fade out to a stopped server: Stop returns all
        // the same, the close left in the background.
        EXPECT_FALSE(tone.Stop(100ms));
        EXPECT_FALSE(tone.IsPlaying());
        EXPECT_EQ(Untranslated(tone.Start(Params(), 500ms)),
                  Untranslated(AudioInputStream::NotAnsweringText()));
        EXPECT_FALSE(tone.IsPlaying());
        // The tone ends (its destructor gives up on what is stuck).
    }
    server.Continue();
    EXPECT_TRUE(WaitUntil([&] { return LibraryThreads::AbandonedStillRunning() == stuckBefore; }));
}
} // namespace
