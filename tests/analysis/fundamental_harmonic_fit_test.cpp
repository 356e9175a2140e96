#include "analysis/fundamental_harmonic_fit.h"

#include "allocation_count.h"
#include "test_signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{
using test_signals::kSamplingFrequency;

constexpr double kNoPitch = FundamentalStrategy::kNoFundamental;

// As the estimator's preset runs it: bass E1 to above C7.
double Estimate(const std::vector<double>& frame, double minFrequency = 40.0,
                double maxFrequency = 2100.0)
{
    return FundamentalHarmonicFit().GetFundamental(frame, "Blackman-Harris", kSamplingFrequency,
                                                   0.2, minFrequency, maxFrequency, 2500.0);
}

double Cents(double estimate, double reference)
{
    return 1200.0 * std::log2(estimate / reference);
}

// Eight harmonics of `f` falling as 1/h, each with its own phase, as far as
// they lie below 0.45 fs; `first` is the fundamental's own amplitude.
std::vector<double> HarmonicTone(double f, double first)
{
    const double pi = std::acos(-1.0);
    std::vector<double> x(test_signals::kFrameLength, 0.0);
    for (int h = 1; h <= 8 && h * f < 0.45 * kSamplingFrequency; ++h)
    {
        const double amplitude = h == 1 ? first : 1.0 / h;
        for (std::size_t n = 0; n < x.size(); ++n)
        {
            x[n] += amplitude * std::sin(2.0 * pi * h * f * n / kSamplingFrequency + 0.7 * h);
        }
    }
    return x;
}

TEST(FundamentalHarmonicFit, TonesAcrossTheRangeToATenthOfACent)
{
    // Bass E1 with under four periods in the frame, off-grid pitches up to
    // above C7; pure, rich, with the fundamental 20 dB down or missing.
    const double frequencies[] = {41.2,
                                  55.0 * std::pow(2.0, -45.0 / 1200),
                                  110.0,
                                  196.0 * std::pow(2.0, 30.0 / 1200),
                                  440.0,
                                  987.77,
                                  1975.5 * std::pow(2.0, -20.0 / 1200)};
    const struct
    {
        const char* name;
        double fundamental;
        bool pure;
    } kinds[] = {{"pure", 1.0, true},
                 {"harmonic", 1.0, false},
                 {"fundamental 20 dB down", 0.1, false},
                 {"fundamental missing", 0.0, false}};
    for (const auto& kind : kinds)
    {
        for (const double f : frequencies)
        {
            SCOPED_TRACE(::testing::Message() << kind.name << " " << f << " Hz");
            const auto frame =
                kind.pure ? test_signals::PureTone(f) : HarmonicTone(f, kind.fundamental);
            const double estimate = Estimate(frame);
            ASSERT_GT(estimate, 0.0);
            EXPECT_NEAR(Cents(estimate, f), 0.0, 0.1);
        }
    }
}

TEST(FundamentalHarmonicFit, NoisyTonesKeepTheirNote)
{
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 1.0);
    for (const double f : {49.0, 146.8, 587.3, 1760.0})
    {
        SCOPED_TRACE(f);
        auto frame = HarmonicTone(f, 1.0);
        double power = 0.0;
        for (const double x : frame)
        {
            power += x * x / frame.size();
        }
        for (double& x : frame)
        {
            x += std::sqrt(power / 10.0) * noise(random); // 10 dB below the tone
        }
        EXPECT_NEAR(Cents(Estimate(frame), f), 0.0, 3.0);
    }
}

TEST(FundamentalHarmonicFit, APeriodOutsideTheRangeIsNoNoteNotAnOctave)
{
    // Above the range the doubled period, below it the halved one, would be
    // inside; neither may be reported.
    EXPECT_EQ(Estimate(HarmonicTone(2500.0, 1.0)), kNoPitch);
    EXPECT_EQ(Estimate(HarmonicTone(660.0, 1.0), 60.0, 500.0), kNoPitch);
    EXPECT_EQ(Estimate(HarmonicTone(50.0, 1.0), 60.0, 1000.0), kNoPitch);
    EXPECT_EQ(Estimate(HarmonicTone(35.0, 1.0)), kNoPitch);
    // Just inside the limits the tone is found.
    EXPECT_NEAR(Estimate(HarmonicTone(495.0, 1.0), 60.0, 500.0), 495.0, 0.01);
    EXPECT_NEAR(Estimate(HarmonicTone(61.0, 1.0), 60.0, 1000.0), 61.0, 0.01);
}

// A tone of the given partials (multiples of f, amplitude, phase 0.7 k) plus
// whatever `extra` adds per sample index.
template <typename Extra>
std::vector<double> Partials(double f, const std::vector<std::pair<double, double>>& partials,
                             Extra extra)
{
    const double pi = std::acos(-1.0);
    std::vector<double> x(test_signals::kFrameLength, 0.0);
    for (std::size_t n = 0; n < x.size(); ++n)
    {
        for (const auto& [multiple, amplitude] : partials)
        {
            x[n] += amplitude *
                    std::sin(2.0 * pi * multiple * f * n / kSamplingFrequency + 0.7 * multiple);
        }
        x[n] += extra(n);
    }
    return x;
}

double Rms(const std::vector<double>& x)
{
    double power = 0.0;
    for (const double v : x)
    {
        power += v * v / x.size();
    }
    return std::sqrt(power);
}

TEST(FundamentalHarmonicFit, DcOffsetRumbleAndHumLeaveTheNote)
{
    // Tones peaking near half of full scale with what real inputs add: a DC
    // offset of a fifth of full scale (it lifted the whole difference
    // function above zero, which then had no peak), rumble far below the
    // range, and mains hum 20 dB under the note with its third harmonic.
    const double pi = std::acos(-1.0);
    const auto withFault = [&](double f, int fault)
    {
        const std::vector<std::pair<double, double>> partials = {
            {1, 0.25}, {2, 0.12}, {3, 0.08}, {4, 0.06}, {5, 0.05}};
        const double toneRms = Rms(Partials(f, partials, [](std::size_t) { return 0.0; }));
        return Partials(f, partials,
                        [&](std::size_t n)
                        {
                            const double t = n / kSamplingFrequency;
                            switch (fault)
                            {
                            case -1:
                                return 0.0;
                            case 0:
                                return 0.2;
                            case 1:
                                return 0.1 * std::sin(2.0 * pi * 8.0 * t);
                            default:
                            {
                                const double mains = fault == 2 ? 50.0 : 60.0;
                                const double hum = std::sin(2.0 * pi * mains * t + 0.3) +
                                                   0.25 * std::sin(2.0 * pi * 3 * mains * t);
                                return 0.1 * toneRms / std::sqrt(0.5 * (1 + 0.0625)) * hum;
                            }
                            }
                        });
    };
    const char* const names[] = {"DC 20 %", "rumble at 8 Hz", "hum 50 Hz", "hum 60 Hz"};
    for (int fault = -1; fault < 4; ++fault)
    {
        for (const double f : {41.2, 73.4, 98.0, 103.8, 110.0, 123.5, 146.8, 329.6, 987.8})
        {
            SCOPED_TRACE(::testing::Message()
                         << (fault < 0 ? "clean" : names[fault]) << " " << f << " Hz");
            const double estimate = Estimate(withFault(f, fault));
            ASSERT_GT(estimate, 0.0);
            // The offset costs no precision; rumble and hum inside the main
            // lobe of a low note's fundamental (a frame of 4096 samples
            // cannot tell 41 Hz from 50 Hz apart) pull it by a few cents.
            const double tolerance[] = {0.1, 0.1, 2.0, 6.0, 6.0};
            EXPECT_NEAR(Cents(estimate, f), 0.0, tolerance[fault + 1]);
        }
    }
    // A sawtooth riding on a DC offset, as `sox ... synth sawtooth 147
    // dcshift 0.15` makes it.
    std::vector<double> saw(test_signals::kFrameLength);
    for (std::size_t n = 0; n < saw.size(); ++n)
    {
        const double phase = 147.0 * n / kSamplingFrequency;
        saw[n] = 0.3 * (2.0 * (phase - std::floor(phase)) - 1.0) + 0.15;
    }
    EXPECT_NEAR(Cents(Estimate(saw), 147.0), 0.0, 1.0);
}

TEST(FundamentalHarmonicFit, AWeakButPresentFundamentalIsNotReadAnOctaveUp)
{
    // The even partials fall as 1/h; the fundamental and the other odd ones
    // lie `below` dB under them, so the half period nearly repeats (the
    // frame's shape is almost that of the octave). Within 25 dB of the
    // second partial the fundamental is the note; further down either
    // reading may win, but nothing else.
    for (const double f : {98.0, 246.9, 493.9, 740.0, 987.8})
    {
        for (const double below : {0.0, 5.0, 10.0, 15.0, 20.0, 25.0, 30.0})
        {
            SCOPED_TRACE(::testing::Message() << f << " Hz, fundamental " << below << " dB down");
            const double odd = std::pow(10.0, -below / 20.0);
            std::vector<std::pair<double, double>> partials;
            for (int h = 1; h <= 8 && h * f < 0.45 * kSamplingFrequency; ++h)
            {
                partials.push_back({h, (h % 2 == 1 ? odd * 2.0 / (h + 1) : 1.0 / h) * 0.5});
            }
            const double estimate =
                Estimate(Partials(f, partials, [](std::size_t) { return 0.0; }));
            ASSERT_GT(estimate, 0.0);
            const double cents = Cents(estimate, f);
            if (below <= 25.0)
            {
                EXPECT_NEAR(cents, 0.0, 0.1);
            }
            else
            {
                EXPECT_TRUE(std::fabs(cents) < 0.1 || std::fabs(cents - 1200.0) < 0.1) << cents;
            }
        }
    }
    // A sampled instrument whose odd partials come from a layer a few cents
    // sharp of the even ones' (its fundamental's line then peaks further
    // from the series than a fraction of a bin): with the fundamental 25 dB
    // down and the third partial as present, the note is still the lower one.
    for (const auto& [f, detune] : {std::pair{246.9, 8.0}, {493.9, 8.0}, {987.8, 4.0}})
    {
        SCOPED_TRACE(::testing::Message() << f << " Hz, odd partials " << detune << " cents sharp");
        const double odd = std::pow(10.0, -25.0 / 20.0);
        const double sharp = std::pow(2.0, detune / 1200.0);
        std::vector<std::pair<double, double>> partials;
        for (int h = 1; h <= 8 && h * f < 0.45 * kSamplingFrequency; ++h)
        {
            partials.push_back(
                {h % 2 == 1 ? h * sharp : h, (h % 2 == 1 ? odd * 2.0 / (h + 1) : 1.0 / h) * 0.5});
        }
        const double estimate = Estimate(Partials(f, partials, [](std::size_t) { return 0.0; }));
        EXPECT_NEAR(Cents(estimate, f), 0.0, 1.0);
    }
}

TEST(FundamentalHarmonicFit, AnOrganRankBesideThePressedNoteNamesThatNote)
{
    // The pressed note's rank (partials falling gently) with a quint rank a
    // fifth above it, whose partials make the wave repeat only at twice the
    // period; and C2 with a sub-octave rank below the range's floor of
    // 40 Hz, a tone of its own or a pure line. Neither the lower period nor
    // no note is the note pressed.
    const std::vector<std::pair<double, double>> principal = {{1, 0.4},  {2, 0.2},  {3, 0.12},
                                                              {4, 0.08}, {5, 0.04}, {6, 0.03}};
    const auto none = [](std::size_t) { return 0.0; };
    for (const double f : {130.8, 261.6, 523.3})
    {
        SCOPED_TRACE(::testing::Message() << "quint rank over " << f << " Hz");
        auto partials = principal;
        partials.push_back({1.5, 0.12});
        partials.push_back({4.5, 0.02});
        EXPECT_NEAR(Cents(Estimate(Partials(f, partials, none)), f), 0.0, 0.5);
    }
    for (const double f : {65.41, 73.42})
    {
        SCOPED_TRACE(::testing::Message() << "sub-octave rank under " << f << " Hz");
        auto partials = principal;
        partials.push_back({0.5, 0.15});
        partials.push_back({1.5, 0.02});
        // The sub-octave lies within the main lobe of the note's fundamental
        // and pulls it by a little.
        EXPECT_NEAR(Cents(Estimate(Partials(f, partials, none)), f), 0.0, 3.0);
    }
    for (const double f : {65.41, 77.78})
    {
        // A drawbar's sub-octave is a pure line, here as strong as the note's
        // fundamental: the half period then hardly repeats and the lower
        // series' odd harmonics hold much of its energy, all in that line.
        SCOPED_TRACE(::testing::Message() << "pure sub-octave line under " << f << " Hz");
        auto partials = principal;
        partials.push_back({0.5, 0.4});
        // So strong a line within the fundamental's main lobe pulls it by a
        // few cents; the note is what counts.
        EXPECT_NEAR(Cents(Estimate(Partials(f, partials, none)), f), 0.0, 10.0);
    }
}

TEST(FundamentalHarmonicFit, NoteStaysSteadyInNoiseAsStrongAsTheTone)
{
    // Frame after frame of the same tones in fresh white noise at 0 dB SNR:
    // the odd harmonics of the half frequency then hold only noise, which
    // must never pass for a fundamental an octave down, and the pitch walk
    // must find the fit's peak wherever the period search left it.
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0.0, 1.0);
    for (const double f : {55.0, 82.4, 130.8, 196.0})
    {
        SCOPED_TRACE(f);
        const auto tone = HarmonicTone(f, 1.0);
        const double rms = Rms(tone);
        double sum = 0.0;
        double squares = 0.0;
        const int frames = 24;
        for (int i = 0; i < frames; ++i)
        {
            auto frame = tone;
            for (double& x : frame)
            {
                x += rms * noise(random);
            }
            const double cents = Cents(Estimate(frame), f);
            ASSERT_LT(std::fabs(cents), 50.0);
            sum += cents;
            squares += cents * cents;
        }
        const double mean = sum / frames;
        EXPECT_LT(std::sqrt(squares / frames - mean * mean), 5.0) << "mean " << mean;
    }
}

// As Estimate, for a frame that follows frames that named `previous` Hz.
double EstimateAfter(double previous, const std::vector<double>& frame)
{
    return FundamentalHarmonicFit().GetFundamentalAfter(
        previous, frame, "Blackman-Harris", kSamplingFrequency, 0.2, 40.0, 2100.0, 2500.0);
}

TEST(FundamentalHarmonicFit, AfterItsNoteAFrameWithAnAmbiguousSubOctaveKeepsTheNote)
{
    const double pi = std::acos(-1.0);
    // A tone beside what an octave under it might be: a layer 8 cents sharp
    // of the sub-octave with its third partial, each a tenth of the tone's
    // fundamental (a sampled instrument's detuned layer sounds so), or a
    // lone line on the sub-octave 20 dB under the fundamental (a guitar's
    // fundamental may lie as far under its octave). On its own the frame
    // reads as that lower note; after frames that named the tone it is that
    // tone with something beside it.
    const struct
    {
        const char* name;
        double sharpCents;
        double amplitude;
        double third;
    } kinds[] = {{"detuned layer", 8.0, 0.1, 0.1}, {"lone line", 0.0, 0.1, 0.0}};
    for (const auto& kind : kinds)
    {
        for (const double f : {440.0, 523.25, 660.0, 880.0})
        {
            SCOPED_TRACE(::testing::Message() << kind.name << " under " << f << " Hz");
            const double layer = f / 2.0 * std::pow(2.0, kind.sharpCents / 1200.0);
            std::vector<double> frame = HarmonicTone(f, 1.0);
            for (std::size_t n = 0; n < frame.size(); ++n)
            {
                const double t = n / kSamplingFrequency;
                frame[n] += kind.amplitude * std::sin(2.0 * pi * layer * t + 0.3) +
                            kind.third * std::sin(2.0 * pi * 3.0 * layer * t + 1.1);
            }
            const double alone = Estimate(frame);
            ASSERT_NEAR(Cents(alone, f / 2.0), 0.0, 10.0);
            EXPECT_NEAR(Cents(EstimateAfter(f, frame), f), 0.0, 0.1);
            // After the lower note, or a note that is no octave of the tone,
            // the frame reads as it does on its own.
            EXPECT_EQ(EstimateAfter(f / 2.0, frame), alone);
            EXPECT_EQ(EstimateAfter(f * 1.5, frame), alone);
            EXPECT_EQ(EstimateAfter(kNoPitch, frame), alone);
        }
    }
}

TEST(FundamentalHarmonicFit, AfterItsNoteAFundamentalCancelledForAFrameKeepsTheNote)
{
    // A note whose fundamental a hall cancels for a moment, 44 dB under its
    // octave, with weak odd harmonics: on its own the frame is read as a
    // rank that repeats only at twice its period would be, an octave up.
    // After frames that named the note it stays the note; with no line at
    // all on the fundamental it is that octave, after the note or not.
    const auto none = [](std::size_t) { return 0.0; };
    for (const double f : {98.0, 130.8, 196.0})
    {
        SCOPED_TRACE(::testing::Message() << f << " Hz");
        const std::vector<std::pair<double, double>> upper = {{2, 1.0},  {3, 0.3}, {4, 0.5},
                                                              {5, 0.15}, {6, 0.3}, {8, 0.2}};
        auto notched = upper;
        notched.push_back({1, std::pow(10.0, -44.0 / 20.0)});
        const std::vector<double> frame = Partials(f, notched, none);
        ASSERT_NEAR(Cents(Estimate(frame), 2.0 * f), 0.0, 1.0);
        EXPECT_NEAR(Cents(EstimateAfter(f, frame), f), 0.0, 5.0);
        const std::vector<double> without = Partials(f, upper, none);
        EXPECT_NEAR(Cents(EstimateAfter(f, without), 2.0 * f), 0.0, 1.0);
    }
}

TEST(FundamentalHarmonicFit, AfterItsNoteMainsHumTakesNoFrameOctavesDown)
{
    // A note as it decays under hum (with the hum's third harmonic a quarter
    // as strong) until the hum is nearly as strong as the note's
    // fundamental, and a higher note on to where the hum outweighs all of
    // it (the last rows). On its own the frame reads a sub-octave the hum
    // lies beside (the first notes), a period spanning three to ten of the
    // note's where the hum's and theirs nearly meet, or the hum itself; not
    // after frames that named the note.
    const double pi = std::acos(-1.0);
    const struct
    {
        double mains;
        double f;
        double humDb;
    } cases[] = {
        {50.0, 98.0, -10.0},  {50.0, 103.67, -6.0}, {50.0, 110.0, -3.0},   {60.0, 103.67, -10.0},
        {60.0, 116.5, -6.0},  {60.0, 130.8, -3.0},  {50.0, 174.61, -10.0}, {50.0, 277.18, -6.0},
        {50.0, 523.25, -3.0}, {60.0, 220.0, -10.0}, {60.0, 440.0, -6.0},   {60.0, 622.25, -3.0},
        {50.0, 415.3, 6.0},   {60.0, 659.26, 6.0},  {50.0, 830.61, 10.0},  {60.0, 1046.5, 10.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << c.f << " Hz, " << c.mains << " Hz hum " << c.humDb << " dB");
        const double hum = std::pow(10.0, c.humDb / 20.0);
        std::vector<double> frame = HarmonicTone(c.f, 1.0);
        for (std::size_t n = 0; n < frame.size(); ++n)
        {
            const double t = n / kSamplingFrequency;
            frame[n] += hum * (std::sin(2.0 * pi * c.mains * t + 0.3) +
                               0.25 * std::sin(2.0 * pi * 3.0 * c.mains * t));
        }
        ASSERT_GT(std::fabs(Cents(Estimate(frame), c.f)), 1000.0);
        EXPECT_NEAR(Cents(EstimateAfter(c.f, frame), c.f), 0.0, 6.0);
    }
}

TEST(FundamentalHarmonicFit, ANewNoteIsReadAtOnceWhateverTheLastOne)
{
    // A player moving from one note to its octave, twelfth, double octave
    // or fifth, up or down, the new one with its fundamental, with it 20 dB
    // down or without it (a small speaker): the first frame of the new note
    // names it, as a frame on its own would.
    const double ratios[] = {0.5, 2.0, 1.0 / 3.0, 3.0, 0.25, 4.0, 2.0 / 3.0, 1.5};
    for (const double previous : {82.41, 146.8, 261.6, 523.25, 880.0, 1760.0})
    {
        for (const double ratio : ratios)
        {
            const double f = previous * ratio;
            if (f < 41.0 || f > 2000.0)
            {
                continue;
            }
            for (const double first : {1.0, 0.1, 0.0})
            {
                SCOPED_TRACE(::testing::Message()
                             << previous << " Hz to " << f << " Hz, fundamental " << first);
                EXPECT_NEAR(Cents(EstimateAfter(previous, HarmonicTone(f, first)), f), 0.0, 0.1);
            }
        }
    }
}

TEST(FundamentalHarmonicFit, ANewNoteFarUnderOneStillRingingIsReadAtOnce)
{
    // The last note rings on 20 dB down while a new one a twelfth or more
    // under it sounds: the new one is read as the frame on its own reads
    // it, as a player expects.
    for (const double previous : {523.25, 880.0, 1760.0})
    {
        for (const double ratio : {1.0 / 3.0, 0.25, 1.0 / 6.0})
        {
            const double f = previous * ratio;
            SCOPED_TRACE(::testing::Message() << previous << " Hz ringing, " << f << " Hz new");
            std::vector<double> frame = HarmonicTone(f, 1.0);
            const std::vector<double> ringing = HarmonicTone(previous, 1.0);
            for (std::size_t n = 0; n < frame.size(); ++n)
            {
                frame[n] += 0.1 * ringing[n];
            }
            const double alone = Estimate(frame);
            ASSERT_NEAR(Cents(alone, f), 0.0, 1.0);
            EXPECT_EQ(EstimateAfter(previous, frame), alone);
        }
    }
}

TEST(FundamentalHarmonicFit, AllocatesNothingOnceItsThreadHasAnalysedAFrame)
{
    // The processing thread analyses frame after frame: after the first,
    // every path (one walk, the octave decision and a long walk in noise,
    // the second period search behind the high-pass, the search under a
    // note that hum outweighs) must make do with the memory it kept.
    std::mt19937 random(3u);
    std::normal_distribution<double> noise(0.0, 1.0);
    const std::vector<double> steady = HarmonicTone(220.0, 1.0);
    std::vector<double> noisy = steady;
    for (double& x : noisy)
    {
        x += noise(random);
    }
    std::vector<double> rumble = HarmonicTone(110.0, 1.0);
    const double pi = std::acos(-1.0);
    for (std::size_t n = 0; n < rumble.size(); ++n)
    {
        // Strong enough to leave the first period search without a period.
        rumble[n] += 3.0 * std::sin(2.0 * pi * 8.0 * n / kSamplingFrequency);
    }
    const std::string window = "Blackman-Harris";
    const FundamentalHarmonicFit fit;
    const auto analyse = [&](const std::vector<double>& frame, double previous)
    {
        return fit.GetFundamentalAfter(previous, frame, window, kSamplingFrequency, 0.2, 40.0,
                                       2100.0, 2500.0);
    };
    // A note the hum outweighs, read after its note (the search behind a
    // high-pass under the note).
    std::vector<double> humming = HarmonicTone(659.26, 1.0);
    for (std::size_t n = 0; n < humming.size(); ++n)
    {
        humming[n] += 3.0 * std::sin(2.0 * pi * 50.0 * n / kSamplingFrequency);
    }
    const std::vector<double>* frames[] = {&steady, &noisy, &rumble};
    for (const auto* frame : frames)
    {
        analyse(*frame, kNoPitch);
    }
    analyse(humming, 659.26);
    {
        const long before = AllocationCount();
        const double f = analyse(humming, 659.26);
        EXPECT_EQ(AllocationCount() - before, 0) << "under hum";
        EXPECT_NEAR(Cents(f, 659.26), 0.0, 1.0) << "under hum";
    }
    // Each frame on its own, after its note, and after the note an octave
    // above it (the test whether the period search went under that note).
    for (std::size_t i = 0; i < std::size(frames); ++i)
    {
        const double own = analyse(*frames[i], kNoPitch);
        for (const double previous : {kNoPitch, own, 2.0 * own})
        {
            const long before = AllocationCount();
            const double f = analyse(*frames[i], previous);
            EXPECT_EQ(AllocationCount() - before, 0) << "frame " << i << " after " << previous;
            EXPECT_GT(f, 0.0) << "frame " << i << " after " << previous;
        }
    }
}

TEST(NormalisedSquareDifference, OneAtLagZeroAndAtTheExactPeriod)
{
    const auto frame = test_signals::Harmonics(441.0, {1.0, 0.5, 0.25}); // period 100 samples
    const std::vector<double> nsdf = NormalisedSquareDifference(frame);
    ASSERT_EQ(nsdf.size(), frame.size() / 2 + 1);
    EXPECT_NEAR(nsdf[0], 1.0, 1e-9);
    EXPECT_NEAR(nsdf[100], 1.0, 1e-9);
    EXPECT_LT(nsdf[50], 0.5);
    EXPECT_TRUE(NormalisedSquareDifference(std::vector<double>(1000, 1.0)).empty());
    EXPECT_EQ(NormalisedSquareDifference(std::vector<double>(8, 0.0)), std::vector<double>(5, 0.0));
}

TEST(NormalisedSquareDifference, EqualsItsDefinitionAtEveryLag)
{
    // 2 r(t) / m(t) summed directly over the window of N / 2 samples, on a
    // frame with an offset and a tone in noise: the transforms and the
    // running energies must give it at every lag, the last included.
    std::mt19937 random(11u);
    std::normal_distribution<double> noise(0.0, 0.5);
    std::vector<double> frame(256);
    for (std::size_t j = 0; j < frame.size(); ++j)
    {
        frame[j] = 0.2 + std::sin(0.3 * static_cast<double>(j)) + noise(random);
    }
    const std::vector<double> nsdf = NormalisedSquareDifference(frame);
    const std::size_t half = frame.size() / 2;
    ASSERT_EQ(nsdf.size(), half + 1);
    for (std::size_t t = 0; t <= half; ++t)
    {
        double r = 0.0;
        double m = 0.0;
        for (std::size_t j = 0; j < half; ++j)
        {
            r += frame[j] * frame[j + t];
            m += frame[j] * frame[j] + frame[j + t] * frame[j + t];
        }
        EXPECT_NEAR(nsdf[t], 2.0 * r / m, 1e-12) << "lag " << t;
    }
}
} // namespace
