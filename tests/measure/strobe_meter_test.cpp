#include "measure/strobe_meter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double kStrobeRate = 44100.0;
constexpr int kStrobeFrame = 4096;

// Samples [start, start + length) of a tone with its second and fourth
// harmonic, on one clock across frames.
std::vector<double> Harmonics(double hz, long long start, int length)
{
    std::vector<double> frame(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
    {
        const double t = static_cast<double>(start + i) / kStrobeRate;
        frame[static_cast<std::size_t>(i)] = 0.4 * std::sin(2 * M_PI * hz * t) +
                                             0.2 * std::sin(2 * M_PI * 2 * hz * t + 1.0) +
                                             0.1 * std::sin(2 * M_PI * 4 * hz * t + 2.0);
    }
    return frame;
}

// The phase moved from one frame to the next, in turns, the short way.
double Step(double from, double to)
{
    const double d = to - from;
    return d - std::round(d);
}

struct Drift
{
    double cents;
    // What the estimator says besides, which only picks the whole turns.
    double estimateOffHz;
};

class StrobeDrift : public ::testing::TestWithParam<Drift>
{
};

// A tone `cents` off A4, fed frame by frame for four seconds: the
// fundamental band turns at exactly the frequency error (one turn in 4 s
// at +1 cent), the harmonic bands at twice and four times that.
TEST_P(StrobeDrift, BandsTurnAtTheFrequencyError)
{
    const double target = 440.0;
    const double hz = target * std::exp2(GetParam().cents / 1200.0);
    const double errorHz = hz - target;
    StrobeMeter meter;
    std::vector<StrobeBands> seen;
    const int frames = static_cast<int>(4.0 * kStrobeRate / kStrobeFrame);
    for (int k = 0; k < frames; ++k)
    {
        const long long start = static_cast<long long>(k) * kStrobeFrame;
        seen.push_back(meter.Measure(Harmonics(hz, start, kStrobeFrame), start + kStrobeFrame,
                                     kStrobeRate, target, hz + GetParam().estimateOffHz));
        ASSERT_TRUE(seen.back().valid);
    }
    const double seconds = seen.back().atSeconds - seen.front().atSeconds;
    for (int b = 0; b < StrobeBands::kCount; ++b)
    {
        double turns = 0.0;
        for (std::size_t k = 1; k < seen.size(); ++k)
        {
            turns += Step(seen[k - 1].phase[b], seen[k].phase[b]);
        }
        const double expected = StrobeBands::kHarmonics[b] * errorHz;
        if (GetParam().cents == 0.0)
        {
            EXPECT_LT(std::abs(turns / seconds), 0.02) << "band " << b;
        }
        else
        {
            EXPECT_NEAR(turns / seconds, expected, 0.05 * std::abs(expected)) << "band " << b;
        }
    }
    EXPECT_NEAR(seen.back().driftHz, errorHz, 0.01);
    EXPECT_NEAR(seen.back().strength[0], 1.0, 1e-9);
    EXPECT_NEAR(seen.back().strength[2], 0.25, 0.02);
}

INSTANTIATE_TEST_SUITE_P(NearlyInTune, StrobeDrift,
                         ::testing::Values(Drift{1.0, 0.0}, Drift{-1.0, 0.0}, Drift{0.0, 0.0},
                                           Drift{0.0, 1.5}));

class StrobeFastDrift : public ::testing::TestWithParam<Drift>
{
};

// Far off, the pattern turns most of a turn between frames; the drift still
// comes out of the phase, to a hundredth of a hertz, with an estimate whose
// error is several times that.
TEST_P(StrobeFastDrift, DriftComesFromThePhase)
{
    const double target = 440.0;
    const double hz = target * std::exp2(GetParam().cents / 1200.0);
    StrobeMeter meter;
    StrobeBands last;
    for (int k = 0; k < 10; ++k)
    {
        const long long start = static_cast<long long>(k) * kStrobeFrame;
        last = meter.Measure(Harmonics(hz, start, kStrobeFrame), start + kStrobeFrame, kStrobeRate,
                             target, hz + GetParam().estimateOffHz);
    }
    ASSERT_TRUE(last.valid);
    EXPECT_NEAR(last.driftHz, hz - target, 0.01);
}

INSTANTIATE_TEST_SUITE_P(FarOff, StrobeFastDrift,
                         ::testing::Values(Drift{30.0, -2.0}, Drift{-30.0, 2.0}, Drift{10.0, 0.0},
                                           Drift{-45.0, 3.0}));

TEST(StrobeMeter, NothingToShowWithoutTargetOrSound)
{
    StrobeMeter meter;
    const std::vector<double> silence(kStrobeFrame, 0.0);
    EXPECT_FALSE(meter.Measure(silence, kStrobeFrame, kStrobeRate, 440.0, 440.0).valid);
    const std::vector<double> tone = Harmonics(440.0, 0, kStrobeFrame);
    EXPECT_FALSE(meter.Measure(tone, kStrobeFrame, kStrobeRate, 0.0, 440.0).valid);
    // The fourth harmonic would lie beyond the Nyquist frequency.
    EXPECT_FALSE(meter.Measure(tone, kStrobeFrame, kStrobeRate, 6000.0, 6000.0).valid);
    std::vector<double> broken = tone;
    broken[7] = std::nan("");
    EXPECT_FALSE(meter.Measure(broken, kStrobeFrame, kStrobeRate, 440.0, 440.0).valid);
    EXPECT_TRUE(meter.Measure(tone, kStrobeFrame, kStrobeRate, 440.0, 440.0).valid);
}
} // namespace
