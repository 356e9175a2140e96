#include "analysis/analysis_names.h"
#include "analysis/fundamental_autocorrelation.h"
#include "analysis/fundamental_cepstrum.h"
#include "analysis/fundamental_harmonic_fit.h"
#include "analysis/fundamental_power_density.h"

#include "bad_frames.h"
#include "test_signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using test_signals::kSamplingFrequency;

constexpr double kNone = FundamentalStrategy::kNoFundamental;
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

enum class Estimator
{
    PowerDensitySpectrum,
    Cepstrum,
    Autocorrelation,
    HarmonicFit,
};

std::unique_ptr<FundamentalStrategy> Make(Estimator estimator)
{
    switch (estimator)
    {
    case Estimator::PowerDensitySpectrum:
        return std::make_unique<FundamentalPowerDensitySpectrum>();
    case Estimator::Cepstrum:
        return std::make_unique<FundamentalCepstrum>();
    case Estimator::Autocorrelation:
        return std::make_unique<FundamentalAutocorrelation>();
    case Estimator::HarmonicFit:
        return std::make_unique<FundamentalHarmonicFit>();
    }
    return nullptr;
}

const char* NameOf(Estimator estimator)
{
    switch (estimator)
    {
    case Estimator::PowerDensitySpectrum:
        return "PowerDensitySpectrum";
    case Estimator::Cepstrum:
        return "Cepstrum";
    case Estimator::Autocorrelation:
        return "Autocorrelation";
    case Estimator::HarmonicFit:
        return "HarmonicFit";
    }
    return "?";
}

void PrintTo(Estimator estimator, std::ostream* os)
{
    *os << NameOf(estimator);
}

// The analysis parameters of one call; the defaults are the tuner's usual
// ones (the threshold factor is given per estimator).
struct Parameters
{
    std::string window = AnalysisNames::kHanning;
    double samplingFrequency = kSamplingFrequency;
    double thresholdFactor = 0.01;
    double minFrequency = 60.0;
    double maxFrequency = 1000.0;
    double cutoff = 600.0;
};

double Estimate(Estimator estimator, const std::vector<double>& frame, const Parameters& p)
{
    return Make(estimator)->GetFundamental(frame, p.window, p.samplingFrequency, p.thresholdFactor,
                                           p.minFrequency, p.maxFrequency, p.cutoff);
}

enum class Signal
{
    PureTone,
    RichTone,
    WeakFundamental,
    Silence,
};

std::vector<double> FrameOf(Signal signal)
{
    switch (signal)
    {
    case Signal::PureTone:
        return test_signals::PureTone(220.0);
    case Signal::RichTone:
        return test_signals::RichTone();
    case Signal::WeakFundamental:
        return test_signals::WeakFundamental();
    case Signal::Silence:
        return std::vector<double>(test_signals::kFrameLength, 0.0);
    }
    return {};
}

struct SignalCase
{
    const char* name;
    Estimator estimator;
    Signal signal;
    Parameters parameters;
    double expected;
    double tolerance;
};

void PrintTo(const SignalCase& example, std::ostream* os)
{
    *os << NameOf(example.estimator) << "/" << example.name;
}

Parameters With(double thresholdFactor, double minFrequency = 60.0, double maxFrequency = 1000.0)
{
    Parameters p;
    p.thresholdFactor = thresholdFactor;
    p.minFrequency = minFrequency;
    p.maxFrequency = maxFrequency;
    return p;
}

class EstimatorOnKnownSignals : public ::testing::TestWithParam<SignalCase>
{
};

TEST_P(EstimatorOnKnownSignals, Yields)
{
    const SignalCase& example = GetParam();
    const double result = Estimate(example.estimator, FrameOf(example.signal), example.parameters);
    if (example.expected == kNone)
    {
        EXPECT_EQ(result, kNone);
    }
    else
    {
        EXPECT_NEAR(result, example.expected, example.tolerance);
    }
}

// fs 44100, N 4096, Hanning window, search range 60 ... 1000 Hz, cut-off
// 600 Hz; threshold factor 0.02 for the spectrum, 0.01 for the others.
INSTANTIATE_TEST_SUITE_P(
    KnownSignals, EstimatorOnKnownSignals,
    ::testing::Values(
        // Bins are 10.77 Hz wide; the interpolation leaves the offset.
        SignalCase{"PureTone", Estimator::PowerDensitySpectrum, Signal::PureTone, With(0.02),
                   219.14, 0.01},
        SignalCase{"RichTone", Estimator::PowerDensitySpectrum, Signal::RichTone, With(0.02),
                   219.14, 0.01},
        // The bin below the weak 220 Hz line is under the threshold, so the
        // line is no peak and 440 Hz is the lowest one.
        SignalCase{"WeakFundamental", Estimator::PowerDensitySpectrum, Signal::WeakFundamental,
                   With(0.02), 440.69, 0.01},
        SignalCase{"HalfThreshold", Estimator::PowerDensitySpectrum, Signal::PureTone, With(0.5),
                   kNone, 0},
        SignalCase{"Silence", Estimator::PowerDensitySpectrum, Signal::Silence, With(0.02), kNone,
                   0},
        // The search range also holds for the spectrum: below it the lowest
        // peak is skipped for the second harmonic, above it nothing is left.
        SignalCase{"RichToneAbove300", Estimator::PowerDensitySpectrum, Signal::RichTone,
                   With(0.02, 300.0, 1000.0), 440.0, 10.77 / 2},
        SignalCase{"RichToneBelow150", Estimator::PowerDensitySpectrum, Signal::RichTone,
                   With(0.02, 60.0, 150.0), kNone, 0},

        SignalCase{"RichTone", Estimator::Cepstrum, Signal::RichTone, With(0.01), 220.53, 0.01},
        // The peaks near the period (about 200 samples) lie below the lag
        // window's lower bound of 294 samples; the one near twice the period
        // is taken.
        SignalCase{"RichToneBelow150", Estimator::Cepstrum, Signal::RichTone,
                   With(0.01, 60.0, 150.0), 109.70, 0.01},
        SignalCase{"RichToneAbove300", Estimator::Cepstrum, Signal::RichTone,
                   With(0.01, 300.0, 1000.0), kNone, 0},
        SignalCase{"PureTone", Estimator::Cepstrum, Signal::PureTone, With(0.01), kNone, 0},
        SignalCase{"WeakFundamental", Estimator::Cepstrum, Signal::WeakFundamental, With(0.01),
                   222.74, 0.01},
        SignalCase{"MaxFrequencyZero", Estimator::Cepstrum, Signal::RichTone, With(0.01, 60.0, 0.0),
                   kNone, 0},
        SignalCase{"Silence", Estimator::Cepstrum, Signal::Silence, With(0.01), kNone, 0},

        SignalCase{"PureTone", Estimator::Autocorrelation, Signal::PureTone, With(0.01), 220.18,
                   0.01},
        SignalCase{"RichTone", Estimator::Autocorrelation, Signal::RichTone, With(0.01), 220.06,
                   0.01},
        // The lag range starts at 294, beyond the period of about 200
        // samples; the strongest peak in range is near twice the period.
        SignalCase{"RichToneBelow150", Estimator::Autocorrelation, Signal::RichTone,
                   With(0.01, 60.0, 150.0), 110.03, 0.01},
        // The range ends at lag 147, before the first period.
        SignalCase{"RichToneAbove300", Estimator::Autocorrelation, Signal::RichTone,
                   With(0.01, 300.0, 1000.0), kNone, 0},
        SignalCase{"WeakFundamental", Estimator::Autocorrelation, Signal::WeakFundamental,
                   With(0.01), 220.05, 0.01},
        // Within the lag range the windowed tone reaches only about 0.984 of
        // its lag-0 value.
        SignalCase{"NearlyFullThreshold", Estimator::Autocorrelation, Signal::PureTone, With(0.99),
                   kNone, 0},
        SignalCase{"Silence", Estimator::Autocorrelation, Signal::Silence, With(0.01), kNone, 0}),
    [](const ::testing::TestParamInfo<SignalCase>& info)
    { return std::string(NameOf(info.param.estimator)) + "_" + info.param.name; });

TEST(FundamentalCepstrum, ZeroAndNegativeLimits)
{
    // The strongest cepstral peak of the rich tone is the one at its period,
    // so lifting the window's upper lag bound (minimum frequency 0) changes
    // nothing. A maximum frequency of 0 or below admits no frequency at all.
    const auto frame = test_signals::RichTone();
    const double usual = Estimate(Estimator::Cepstrum, frame, With(0.01));
    EXPECT_EQ(Estimate(Estimator::Cepstrum, frame, With(0.01, 0.0, 1000.0)), usual);
    EXPECT_EQ(Estimate(Estimator::Cepstrum, frame, With(0.01, 60.0, -1000.0)), kNone);
    EXPECT_EQ(Estimate(Estimator::Cepstrum, frame, With(0.01, -60.0, 1000.0)), kNone);
}

TEST(FundamentalAutocorrelation, NonPositiveMaxFrequencyStartsAtLagZero)
{
    // From lag 0 the peak scan cannot report lag 0 itself (nothing precedes
    // it), so the period's peak is still the strongest one found.
    const auto frame = test_signals::RichTone();
    const double usual = Estimate(Estimator::Autocorrelation, frame, With(0.01));
    EXPECT_EQ(Estimate(Estimator::Autocorrelation, frame, With(0.01, 60.0, 0.0)), usual);
    EXPECT_EQ(Estimate(Estimator::Autocorrelation, frame, With(0.01, 60.0, -5.0)), usual);
}

TEST(FundamentalAutocorrelation, LowMinFrequencyDoesNotReachMirroredLags)
{
    // fs / 1 Hz and fs / 1e-6 Hz both lie beyond the frame (the latter beyond
    // any int). The circular autocorrelation repeats the period's peak at
    // N - P, as strong as the one at P; searching there would report
    // 44100 / 3896 = 11.3 Hz instead of 220 Hz.
    const auto frame = test_signals::RichTone();
    const double usual = Estimate(Estimator::Autocorrelation, frame, With(0.01));
    EXPECT_EQ(Estimate(Estimator::Autocorrelation, frame, With(0.01, 1.0, 1000.0)), usual);
    EXPECT_EQ(Estimate(Estimator::Autocorrelation, frame, With(0.01, 1e-6, 1000.0)), usual);
}

TEST(Estimators, LeaveTheFrameAndKeepNothingBetweenCalls)
{
    const auto frame = test_signals::RichTone();
    const auto copy = frame;
    for (const Estimator estimator : {Estimator::PowerDensitySpectrum, Estimator::Cepstrum,
                                      Estimator::Autocorrelation, Estimator::HarmonicFit})
    {
        SCOPED_TRACE(NameOf(estimator));
        const auto strategy = Make(estimator);
        const Parameters p = With(0.02);
        const double first =
            strategy->GetFundamental(frame, p.window, p.samplingFrequency, p.thresholdFactor,
                                     p.minFrequency, p.maxFrequency, p.cutoff);
        strategy->GetFundamental(test_signals::PureTone(330.0), p.window, p.samplingFrequency,
                                 p.thresholdFactor, p.minFrequency, p.maxFrequency, p.cutoff);
        EXPECT_EQ(strategy->GetFundamental(frame, p.window, p.samplingFrequency, p.thresholdFactor,
                                           p.minFrequency, p.maxFrequency, p.cutoff),
                  first);
        EXPECT_EQ(frame, copy);
    }
}

// Working vectors and the last window are kept per thread from one frame to
// the next. What an estimator makes of a frame must not depend on what the
// thread analysed before: longer or shorter frames, other windows, other
// estimators. Each case on a thread of its own is the reference.
TEST(Estimators, ResultsDoNotDependOnWhatTheThreadAnalysedBefore)
{
    std::vector<double> noise(16384);
    std::uint32_t state = 12345u;
    for (double& x : noise)
    {
        state = state * 1664525u + 1013904223u;
        x = static_cast<double>(state) / 4294967296.0 - 0.5;
    }
    const std::vector<std::vector<double>> frames = {
        test_signals::Harmonics(220.0, {1.0, 0.7, 0.5, 0.3, 0.2}, 4096),
        noise,
        test_signals::Harmonics(147.0, {0.5, 1.0, 0.3}, 1024),
        test_signals::PureTone(330.0, 16384),
    };
    struct Case
    {
        Estimator estimator;
        std::size_t frame;
        const char* window;
    };
    std::vector<Case> cases;
    for (const char* window : {AnalysisNames::kHanning, AnalysisNames::kBlackmanHarris})
    {
        for (const Estimator estimator : {Estimator::PowerDensitySpectrum, Estimator::Cepstrum,
                                          Estimator::Autocorrelation, Estimator::HarmonicFit})
        {
            for (std::size_t frame = 0; frame < frames.size(); ++frame)
            {
                cases.push_back({estimator, frame, window});
            }
        }
    }
    const auto estimate = [&](const Case& c)
    {
        Parameters p = With(0.02);
        p.window = c.window;
        return Estimate(c.estimator, frames[c.frame], p);
    };

    std::vector<double> alone(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        std::thread([&, i] { alone[i] = estimate(cases[i]); }).join();
    }
    // On this thread: backwards (the length changes from one call to the
    // next, the window mostly not), then in strides of 5 (prime to the
    // number of cases), which mixes lengths, windows and estimators.
    std::vector<std::size_t> order;
    for (std::size_t i = cases.size(); i-- > 0;)
    {
        order.push_back(i);
    }
    for (std::size_t k = 0; k < cases.size(); ++k)
    {
        order.push_back(k * 5 % cases.size());
    }
    for (const std::size_t i : order)
    {
        EXPECT_EQ(estimate(cases[i]), alone[i])
            << NameOf(cases[i].estimator) << " frame " << cases[i].frame << " " << cases[i].window;
    }
}

TEST(Estimators, EveryOfferedFrameLength)
{
    // Each estimator with the window and threshold the settings dialog pairs
    // it with, over the frame lengths the settings offer: the rich 220 Hz
    // tone must come out within 1 %, far finer than the semitone (6 %) a
    // note lookup resolves, so a length-dependent indexing fault shows.
    //
    // Left out: the autocorrelation at 65536 samples. There the window hardly
    // tapers over a few hundred lags, and the peak at twice the period
    // (closer to a whole lag) can outgrow the one at the period, so taking
    // the strongest peak gives the octave below.
    const struct
    {
        Estimator estimator;
        const char* window;
        double thresholdFactor;
        int longestFrame;
    } pairings[] = {
        {Estimator::PowerDensitySpectrum, AnalysisNames::kBlackmanHarris, 0.02, 65536},
        {Estimator::Cepstrum, AnalysisNames::kHanning, 0.01, 65536},
        {Estimator::Autocorrelation, AnalysisNames::kHanning, 0.01, 32768},
        {Estimator::HarmonicFit, AnalysisNames::kHanning, 0.2, 65536},
    };
    for (const auto& pairing : pairings)
    {
        for (int length = 1024; length <= pairing.longestFrame; length *= 2)
        {
            const auto frame = test_signals::Harmonics(220.0, {1.0, 0.7, 0.5, 0.3, 0.2}, length);
            Parameters p = With(pairing.thresholdFactor);
            p.window = pairing.window;
            EXPECT_NEAR(Estimate(pairing.estimator, frame, p), 220.0, 2.2)
                << NameOf(pairing.estimator) << " N=" << length;
        }
    }
}

// Inputs outside what the settings allow. Each must give kNoFundamental or
// a finite positive frequency; where the input says nothing about a pitch
// the result must be kNoFundamental, and where only the pre-filter's cut-off
// is unusable the tone must still be found.
enum class Expect
{
    None,
    NoneOrFinite,
    Tone,
};

struct BadInput
{
    const char* name;
    std::vector<double> frame;
    Parameters parameters;
    Expect expect;
};

std::vector<BadInput> MakeBadInputs()
{
    const auto tone = test_signals::RichTone();
    auto set = [](auto change)
    {
        Parameters p;
        change(p);
        return p;
    };
    const Parameters usual;

    std::vector<BadInput> inputs;
    for (bad_frames::BadFrame& bad : bad_frames::FaultsOf(tone))
    {
        inputs.push_back(
            {bad.name, std::move(bad.frame), usual,
             bad.expect == bad_frames::Expect::None ? Expect::None : Expect::NoneOrFinite});
    }
    std::vector<BadInput> ownFaults = {
        {"LengthNotPowerOfTwo", std::vector<double>(tone.begin(), tone.begin() + 4000), usual,
         Expect::None},
        {"SamplingFrequencyZero", tone, set([](Parameters& p) { p.samplingFrequency = 0.0; }),
         Expect::None},
        {"SamplingFrequencyNegative", tone,
         set([](Parameters& p) { p.samplingFrequency = -44100.0; }), Expect::None},
        {"SamplingFrequencyNaN", tone, set([](Parameters& p) { p.samplingFrequency = kNan; }),
         Expect::None},
        {"SamplingFrequencyInfinite", tone, set([](Parameters& p) { p.samplingFrequency = kInf; }),
         Expect::None},
        {"CutoffZero", tone, set([](Parameters& p) { p.cutoff = 0.0; }), Expect::Tone},
        {"CutoffNegative", tone, set([](Parameters& p) { p.cutoff = -600.0; }), Expect::Tone},
        {"CutoffAtNyquist", tone, set([](Parameters& p) { p.cutoff = 22050.0; }), Expect::Tone},
        {"CutoffAboveNyquist", tone, set([](Parameters& p) { p.cutoff = 30000.0; }), Expect::Tone},
        {"CutoffNaN", tone, set([](Parameters& p) { p.cutoff = kNan; }), Expect::Tone},
        {"MinAboveMax", tone,
         set(
             [](Parameters& p)
             {
                 p.minFrequency = 1000.0;
                 p.maxFrequency = 60.0;
             }),
         Expect::None},
        {"MinZero", tone, set([](Parameters& p) { p.minFrequency = 0.0; }), Expect::NoneOrFinite},
        {"MaxZero", tone, set([](Parameters& p) { p.maxFrequency = 0.0; }), Expect::NoneOrFinite},
        {"BothNegative", tone,
         set(
             [](Parameters& p)
             {
                 p.minFrequency = -1000.0;
                 p.maxFrequency = -60.0;
             }),
         Expect::NoneOrFinite},
        {"MinNaN", tone, set([](Parameters& p) { p.minFrequency = kNan; }), Expect::None},
        {"MaxNaN", tone, set([](Parameters& p) { p.maxFrequency = kNan; }), Expect::None},
        {"MaxInfinite", tone, set([](Parameters& p) { p.maxFrequency = kInf; }),
         Expect::NoneOrFinite},
        {"ThresholdNegative", tone, set([](Parameters& p) { p.thresholdFactor = -0.5; }),
         Expect::NoneOrFinite},
        {"ThresholdOne", tone, set([](Parameters& p) { p.thresholdFactor = 1.0; }),
         Expect::NoneOrFinite},
        {"ThresholdAboveOne", tone, set([](Parameters& p) { p.thresholdFactor = 2.0; }),
         Expect::NoneOrFinite},
        {"ThresholdInfinite", tone, set([](Parameters& p) { p.thresholdFactor = kInf; }),
         Expect::NoneOrFinite},
        {"ThresholdNaN", tone, set([](Parameters& p) { p.thresholdFactor = kNan; }), Expect::None},
        {"UnknownWindow", tone, set([](Parameters& p) { p.window = "Kaiser"; }), Expect::Tone},
    };
    for (BadInput& input : ownFaults)
    {
        inputs.push_back(std::move(input));
    }
    return inputs;
}

// Built once: the test names are generated from it for every case.
const std::vector<BadInput>& BadInputs()
{
    static const std::vector<BadInput> inputs = MakeBadInputs();
    return inputs;
}

class EstimatorBadInput : public ::testing::TestWithParam<std::tuple<Estimator, std::size_t>>
{
};

TEST_P(EstimatorBadInput, GivesNoFundamentalOrAFiniteFrequency)
{
    const Estimator estimator = std::get<0>(GetParam());
    const BadInput& input = BadInputs()[std::get<1>(GetParam())];
    SCOPED_TRACE(input.name);

    const double result = Estimate(estimator, input.frame, input.parameters);
    switch (input.expect)
    {
    case Expect::None:
        EXPECT_EQ(result, kNone);
        break;
    case Expect::NoneOrFinite:
        EXPECT_TRUE(result == kNone || (std::isfinite(result) && result > 0.0)) << result;
        break;
    case Expect::Tone:
        // Within half a bin of the 4096-point spectrum.
        EXPECT_NEAR(result, 220.0, kSamplingFrequency / 4096 / 2);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllEstimators, EstimatorBadInput,
    ::testing::Combine(::testing::Values(Estimator::PowerDensitySpectrum, Estimator::Cepstrum,
                                         Estimator::Autocorrelation, Estimator::HarmonicFit),
                       ::testing::Range<std::size_t>(0, BadInputs().size())),
    [](const ::testing::TestParamInfo<std::tuple<Estimator, std::size_t>>& info)
    {
        return std::string(NameOf(std::get<0>(info.param))) + "_" +
               BadInputs()[std::get<1>(info.param)].name;
    });
} // namespace
