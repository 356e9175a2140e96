// The reference tone's samples, rendered as the audio callback renders them
// (in blocks), without a device.
#include "audio/tone_generator.h"
#include "support/harmonic_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using Sound = ToneGenerator::Sound;

constexpr std::size_t kBlock = 512;
constexpr int kFrame = 65536;

double Db(double level)
{
    return 20.0 * std::log10(level);
}

// `seconds` of mono output, rendered block by block like a callback.
std::vector<double> Render(ToneGenerator& generator, double seconds)
{
    const auto frames = static_cast<std::size_t>(std::lround(seconds * generator.SampleRate()));
    std::vector<float> block(kBlock);
    std::vector<double> out;
    out.reserve(frames);
    while (out.size() < frames)
    {
        const std::size_t n = std::min(kBlock, frames - out.size());
        generator.Render(block.data(), n, 1);
        out.insert(out.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return out;
}

double Peak(const std::vector<double>& x, std::size_t from = 0)
{
    double peak = 0.0;
    for (std::size_t i = from; i < x.size(); ++i)
    {
        peak = std::max(peak, std::abs(x[i]));
    }
    return peak;
}

// The largest change from one sample to the next, counting from `before`
// (the sample rendered last) to x[0].
double LargestStep(double before, const std::vector<double>& x)
{
    double largest = 0.0;
    for (const double sample : x)
    {
        largest = std::max(largest, std::abs(sample - before));
        before = sample;
    }
    return largest;
}

TEST(ToneGenerator, PlaysTheFrequencyToHundredthsOfACentAtEitherRateWithoutDrift)
{
    // From the lowest piano note to C7, the top of the range the estimator
    // is made for (above it, it misreads tones with harmonics by cents).
    // The estimator reads these exact harmonic tones to a millionth of a
    // cent; a phase kept in single precision is off by a hundredth.
    constexpr double kCents = 0.001;
    const double frequencies[] = {27.5, 82.4069, 440.0 * std::pow(2.0, 13.7 / 1200), 1046.502,
                                  2093.005};
    for (const double rate : {44100.0, 48000.0})
    {
        for (const Sound sound : {Sound::Sine, Sound::Soft})
        {
            for (const double f : frequencies)
            {
                SCOPED_TRACE(::testing::Message()
                             << rate << " Hz, " << (sound == Sound::Sine ? "sine " : "soft ") << f);
                ToneGenerator generator(rate);
                generator.SetSound(sound);
                generator.SetVolume(1.0);
                generator.Start();
                // The frequency the string had before: a change is as exact
                // as the first frequency.
                generator.SetFrequency(f * 1.3);
                Render(generator, 0.1);
                generator.SetFrequency(f);
                const std::vector<double> x = Render(generator, 4.0);

                // Right after the change and at the end: any rounding that
                // accumulated in the phase would show as a difference.
                const auto start = static_cast<std::ptrdiff_t>(0.05 * rate);
                for (const auto from : {x.begin() + start, x.end() - kFrame})
                {
                    const std::vector<double> frame(from, from + kFrame);
                    EXPECT_NEAR(CentsBetween(HarmonicFitHz(frame, rate), f), 0.0, kCents)
                        << "frame at sample " << (from - x.begin());
                }
            }
        }
    }
}

TEST(ToneGenerator, FullVolumePeaksJustBelowFullScaleAndVolumeScalesIt)
{
    // Up to where the soft tone must leave out harmonics that would fold
    // back below half the sample rate.
    const double ceiling = std::pow(10.0, -0.5 / 20.0);
    for (const double rate : {44100.0, 48000.0})
    {
        for (const Sound sound : {Sound::Sine, Sound::Soft})
        {
            for (const double f : {41.2, 440.0, 3000.0, 6000.0, 12000.0})
            {
                for (const double volume : {1.0, 0.5})
                {
                    SCOPED_TRACE(::testing::Message()
                                 << rate << " Hz, " << (sound == Sound::Sine ? "sine " : "soft ")
                                 << f << " Hz, volume " << volume);
                    ToneGenerator generator(rate);
                    generator.SetSound(sound);
                    generator.SetFrequency(f);
                    generator.SetVolume(volume);
                    generator.Start();
                    const double peak = Peak(Render(generator, 1.0));
                    EXPECT_LE(peak, volume * ceiling);
                    // Not quieter than a decibel below that either, or
                    // full volume would waste what the device can give.
                    EXPECT_GT(Db(peak), Db(volume * ceiling) - 1.0);
                }
            }
        }
    }
}

// A generator's setting at one moment.
struct State
{
    Sound sound;
    double hz;
    double volume;
    bool on;
};

void Apply(ToneGenerator& generator, const State& state)
{
    generator.SetSound(state.sound);
    generator.SetFrequency(state.hz);
    generator.SetVolume(state.volume);
    if (state.on)
    {
        generator.Start();
    }
    else
    {
        generator.Stop();
    }
}

// The largest step of the steady tone in `state` (0 for silence).
double SteadyStep(double rate, const State& state)
{
    ToneGenerator generator(rate);
    Apply(generator, state);
    const std::vector<double> x = Render(generator, 0.5);
    const std::vector<double> steady(x.begin() + x.size() / 2, x.end());
    return LargestStep(steady.front(), steady);
}

TEST(ToneGenerator, StartsStopsAndChangesWithoutAStep)
{
    // At a low pitch, where a steady sine's steps are small: a fade of a
    // millisecond or two shows as a step larger than any of the sine's,
    // while one of the 20 ms the ear needs does not.
    constexpr double kRate = 44100.0;
    const struct
    {
        const char* name;
        State before;
        State after;
    } cases[] = {
        {"start mid-wave", {Sound::Sine, 55.0, 1.0, false}, {Sound::Sine, 55.0, 1.0, true}},
        {"stop mid-wave", {Sound::Sine, 55.0, 1.0, true}, {Sound::Sine, 55.0, 1.0, false}},
        {"soft start", {Sound::Soft, 55.0, 1.0, false}, {Sound::Soft, 55.0, 1.0, true}},
        {"soft stop", {Sound::Soft, 55.0, 1.0, true}, {Sound::Soft, 55.0, 1.0, false}},
        {"volume down", {Sound::Sine, 55.0, 1.0, true}, {Sound::Sine, 55.0, 0.05, true}},
        {"volume up", {Sound::Sine, 55.0, 0.05, true}, {Sound::Sine, 55.0, 1.0, true}},
        {"sine to soft", {Sound::Sine, 55.0, 1.0, true}, {Sound::Soft, 55.0, 1.0, true}},
        {"soft to sine", {Sound::Soft, 55.0, 1.0, true}, {Sound::Sine, 55.0, 1.0, true}},
        {"new frequency", {Sound::Sine, 55.0, 1.0, true}, {Sound::Sine, 61.735, 1.0, true}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ToneGenerator generator(kRate);
        // The tone played, then the state before the change; a stopped one
        // leaves the phase mid-wave, where a start without a fade would
        // jump.
        Apply(generator, {c.before.sound, c.before.hz, c.before.volume, true});
        Render(generator, 0.3);
        Apply(generator, c.before);
        std::vector<double> x = Render(generator, 0.3 + 101.0 / kRate);
        ASSERT_EQ(generator.Finished(), !c.before.on);
        const double last = x.back();

        Apply(generator, c.after);
        x = Render(generator, 0.2);
        const double reference = std::max(SteadyStep(kRate, c.before), SteadyStep(kRate, c.after));
        ASSERT_GT(reference, 0.0);
        EXPECT_LE(LargestStep(last, x), reference * (1.0 + 1e-6));

        // The change has been made in full: the new steady tone, or silence
        // for good.
        EXPECT_EQ(generator.Finished(), !c.after.on);
        const double end = Peak(x, x.size() - x.size() / 4);
        if (c.after.on)
        {
            ToneGenerator steady(kRate);
            Apply(steady, c.after);
            const std::vector<double> y = Render(steady, 0.2);
            const double steadyPeak = Peak(y, y.size() - y.size() / 4);
            EXPECT_NEAR(end, steadyPeak, 0.01 * steadyPeak);
        }
        else
        {
            EXPECT_EQ(end, 0.0);
            EXPECT_EQ(Peak(Render(generator, 0.1)), 0.0);
        }
    }
}

TEST(ToneGenerator, EveryChannelCarriesTheSameSample)
{
    ToneGenerator generator(48000.0);
    generator.SetSound(Sound::Soft);
    generator.Start();
    std::vector<float> stereo(2 * kBlock, 2.0f);
    generator.Render(stereo.data(), kBlock, 2);
    for (std::size_t i = 0; i < kBlock; ++i)
    {
        ASSERT_EQ(stereo[2 * i], stereo[2 * i + 1]) << "frame " << i;
        ASSERT_LT(std::abs(stereo[2 * i]), 1.0f) << "frame " << i << " written";
    }
}
} // namespace
