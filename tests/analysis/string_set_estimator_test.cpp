#include "analysis/string_set_estimator.h"

#include "allocation_count.h"
#include "bad_frames.h"
#include "support/plucked_strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using plucked_strings::Detuned;
using plucked_strings::GuitarStiffness;
using plucked_strings::GuitarTargets;
using plucked_strings::PluckedString;
using plucked_strings::Strum;

constexpr std::size_t kLength = 16384;
constexpr double kFs = 44100.0;
constexpr double kTolerance = 0.5; // cents

// The six guitar strings detuned by `cents`, at `levels` (0: not struck).
std::vector<PluckedString> Guitar(const std::vector<double>& cents,
                                  const std::vector<double>& levels = {1, 1, 1, 1, 1, 1})
{
    std::vector<PluckedString> strings;
    for (std::size_t i = 0; i < GuitarTargets().size(); ++i)
    {
        strings.push_back({Detuned(GuitarTargets()[i], cents[i]), GuitarStiffness()[i], levels[i]});
    }
    return strings;
}

double CentsFrom(double hz, double reference)
{
    return 1200.0 * std::log2(hz / reference);
}

// Every struck string read within `tolerance` cents of its pitch, every
// other one silent.
void ExpectReadings(const std::vector<StringPitch>& readings,
                    const std::vector<PluckedString>& strings, double tolerance = kTolerance)
{
    ASSERT_EQ(readings.size(), strings.size());
    for (std::size_t i = 0; i < strings.size(); ++i)
    {
        SCOPED_TRACE(::testing::Message() << "string " << i);
        if (strings[i].level == 0.0)
        {
            EXPECT_FALSE(readings[i].sounding) << readings[i].frequency << " Hz";
            EXPECT_EQ(readings[i].frequency, 0.0);
            continue;
        }
        ASSERT_TRUE(readings[i].sounding);
        EXPECT_NEAR(CentsFrom(readings[i].frequency, strings[i].first), 0.0, tolerance);
        EXPECT_GT(readings[i].strength, 0.0);
    }
}

TEST(StringSetEstimator, ReadsEveryStringOfAStrumWithKnownDetunes)
{
    struct Case
    {
        double fs;
        std::vector<double> cents;
        std::vector<double> levels;
    };
    const Case cases[] = {
        {44100.0, {-20, 7, -13, 25, 0, -31}, {1, 1, 1, 1, 1, 1}},
        {48000.0, {38, -35, 12, -4, 29, -17}, {1, 0.6, 0.8, 0.35, 0.5, 0.7}},
        {44100.0, {-40, 40, -40, 40, -40, 40}, {0.3, 1, 0.5, 0.5, 1, 0.4}},
    };
    StringSetEstimator estimator(kLength, 12);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.fs << " Hz, first detune " << c.cents[0]);
        const auto strings = Guitar(c.cents, c.levels);
        ExpectReadings(
            estimator.Estimate(Strum(strings, kLength, c.fs, 60.0), c.fs, GuitarTargets()),
            strings);
    }
}

TEST(StringSetEstimator, PartialsOfTwoStringsThatNearlyCoincideLeaveBothRight)
{
    // The low E's third partial lies 2 cents above an in-tune B, 18 cents
    // below it with the low E flattened by 20; the A's third partial and the
    // high E likewise. With both the A and the high E 5 cents sharp, every
    // partial of the high E lies on one of the A's, and the A's fit takes
    // the shared peaks: only the peaks' excess over the A's envelope shows
    // the high E. Each pair alone, and within the whole strum.
    struct Case
    {
        const char* name;
        std::vector<double> cents;
        std::size_t lower;
        std::size_t upper;
    };
    const Case cases[] = {
        {"low E -20, B in tune", {-20, 0, 0, 0, 0, 0}, 0, 4},
        {"low E and B in tune", {0, 0, 0, 0, 0, 0}, 0, 4},
        {"A -12, high E +3", {0, -12, 0, 0, 0, 3}, 1, 5},
        {"A and high E +5", {0, 5, 0, 0, 0, 5}, 1, 5},
    };
    StringSetEstimator estimator(kLength, 6);
    for (const Case& c : cases)
    {
        std::vector<double> pair(6, 0.0);
        pair[c.lower] = 1.0;
        pair[c.upper] = 1.0;
        for (const auto& levels : {pair, std::vector<double>(6, 1.0)})
        {
            SCOPED_TRACE(::testing::Message()
                         << c.name << (levels == pair ? ", alone" : ", strum"));
            const auto strings = Guitar(c.cents, levels);
            const auto& readings =
                estimator.Estimate(Strum(strings, kLength, kFs, 60.0), kFs, GuitarTargets());
            for (const std::size_t i : {c.lower, c.upper})
            {
                ASSERT_TRUE(readings[i].sounding) << "string " << i;
                EXPECT_NEAR(CentsFrom(readings[i].frequency, strings[i].first), 0.0, kTolerance)
                    << "string " << i;
            }
        }
    }
}

TEST(StringSetEstimator, AStringWhoseFirstPartialIsOffItsSeriesIsReadAtItsFirstPartial)
{
    // A sampled string's partials keep to no one law: its first partial may
    // lie cents off where the others put it, and a tuner reads the first
    // partial. Where another string's partial lies right on it (the B on
    // the low E's third), the B is still read right beside a low E off its
    // series.
    struct Case
    {
        const char* name;
        std::vector<double> cents;
        std::vector<double> offLaw;
    };
    const Case cases[] = {
        {"low E 5 under its series", {-20, 7, -13, 25, 25, -31}, {-5, 0, 0, 0, 0, 0}},
        {"A, D and G off theirs", {38, -35, 12, -4, 29, -17}, {0, 4, -3, 3, 0, 0}},
        {"low E 5 under, B on its third", {0, 0, 0, 0, 0, 0}, {-5, 0, 0, 0, 0, 0}},
    };
    StringSetEstimator estimator(kLength, 6);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto strings = Guitar(c.cents);
        for (std::size_t i = 0; i < strings.size(); ++i)
        {
            strings[i].firstOffLaw = c.offLaw[i];
        }
        ExpectReadings(estimator.Estimate(Strum(strings, kLength, kFs, 60.0), kFs, GuitarTargets()),
                       strings);
    }
}

TEST(StringSetEstimator, AStringWhosePartialsStrayFromAnyLawIsReadAtItsFirstPartial)
{
    // Where a string's partials stray from its law by several cents, the
    // law says little of where its first partial lies, and that partial's
    // own peak reads it, even where the peak is measured only to a cent or
    // so (the A, 12 dB under the others, at 20 dB SNR): shrinking it
    // towards the law by two of its standard deviations would put the
    // reading more than a cent off.
    StringSetEstimator estimator(kLength, 6);
    for (const double stray : {6.0, 12.0})
    {
        for (const unsigned seed : {1u, 2u, 3u, 4u})
        {
            SCOPED_TRACE(::testing::Message() << "stray " << stray << " cents, seed " << seed);
            auto strings = Guitar({-20, 7, -13, 25, 0, -31}, {1, 0.25, 0.8, 0.3, 0.5, 0.7});
            for (PluckedString& s : strings)
            {
                s.strayCents = stray;
            }
            const auto& readings = estimator.Estimate(Strum(strings, kLength, kFs, 20.0, 0.3, seed),
                                                      kFs, GuitarTargets());
            // The B's and the high E's first partials lie on the low E's
            // and the A's partials, which stray as well: their laws read
            // them, and no better than the strays allow.
            for (std::size_t i = 0; i < 4; ++i)
            {
                ASSERT_TRUE(readings[i].sounding) << "string " << i;
                EXPECT_NEAR(CentsFrom(readings[i].frequency, strings[i].first), 0.0, 1.0)
                    << "string " << i;
            }
        }
    }
}

TEST(StringSetEstimator, WhereEveryStringsFirstPartialStandsOffItsLawAPoorlyToldOneIsReadAtItsPeak)
{
    // A sampled set's strings may all have their first partials a few
    // cents off their laws while their other partials keep to them. The
    // strings whose first partials are clear show it, and a string whose
    // first partial the frame tells only to a cent or so (the A, 12 dB
    // under the others, and the B beside the low E's third, at 20 dB SNR)
    // is read at its peak rather than shrunk towards its law. The high E's
    // first partial lies on the A's third: its law reads it.
    StringSetEstimator estimator(kLength, 6);
    const double offLaw[] = {4, 3, 5, 4, 3, 5};
    for (const unsigned seed : {1u, 2u, 3u, 4u})
    {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        auto strings = Guitar({-20, 7, -13, 25, 0, -31}, {1, 0.25, 0.8, 0.6, 0.5, 0.7});
        for (std::size_t i = 0; i < strings.size(); ++i)
        {
            strings[i].firstOffLaw = offLaw[i];
        }
        const auto& readings =
            estimator.Estimate(Strum(strings, kLength, kFs, 20.0, 0.3, seed), kFs, GuitarTargets());
        for (std::size_t i = 0; i < 5; ++i)
        {
            ASSERT_TRUE(readings[i].sounding) << "string " << i;
            EXPECT_NEAR(CentsFrom(readings[i].frequency, strings[i].first), 0.0, 1.5)
                << "string " << i;
        }
    }
}

TEST(StringSetEstimator, AFirstPartialBesideAnotherStringsPartialOffItsLawIsReadAtItsPeak)
{
    // A bass whose low E's partials stray 20 cents from its law: its
    // second partial, three resolutions from the D's first and three times
    // as strong, is not where the E's law puts it. The D's partials stray
    // too, and its first partial lies 4 cents off where they put it, so the
    // D is read at its peak: fitted there with the E's partial held at the
    // E's law, the peak would seem unsure for what the E's partial leaves,
    // and the D would be read at its law, 10 cents off. The E's partial's
    // own frequency fitted with it leaves the D's peak clear.
    const std::vector<double> targets = {41.2034, 55.0, 73.4162, 97.9989};
    const std::vector<double> stiffness = {4e-4, 3e-4, 2e-4, 1.5e-4};
    StringSetEstimator estimator(kLength, 4);
    for (const double lowE : {-5.0, 0.0, 5.0})
    {
        for (const double d : {0.3, 0.15})
        {
            SCOPED_TRACE(::testing::Message() << "low E " << lowE << " cents, D at " << d);
            const double cents[] = {lowE, 10, 20, -15};
            const double levels[] = {1, 0.6, d, 0.5};
            std::vector<PluckedString> strings;
            for (std::size_t i = 0; i < targets.size(); ++i)
            {
                strings.push_back({Detuned(targets[i], cents[i]), stiffness[i], levels[i]});
            }
            strings[0].strayCents = 20.0;
            strings[2].strayCents = 6.0;
            strings[2].firstOffLaw = 4.0;
            const auto& readings =
                estimator.Estimate(Strum(strings, kLength, kFs, 40.0), kFs, targets);
            ASSERT_TRUE(readings[2].sounding);
            EXPECT_NEAR(CentsFrom(readings[2].frequency, strings[2].first), 0.0, kTolerance);
        }
    }
}

TEST(StringSetEstimator,
     AFirstPartialAFractionOfAResolutionFromAnotherStringsPartialIsReadAtItsPeak)
{
    // The B's first partial stands 3 or 5 cents off the law of its other
    // partials (which stray 3 cents), and the low E's third lies a quarter
    // of a resolution above it. The two lines' amplitudes nearly trade for
    // the B's frequency there, and a fixed few undamped steps of the B's
    // own-peak fit overshoot and stop short of its peak: the misfit they
    // leave makes the peak seem unsure, and the law reads the B 6 to 8
    // cents off. The fit run to convergence reads it at its peak.
    StringSetEstimator estimator(kLength, 6);
    for (const double lowE : {1.5, 2.0, 3.0})
    {
        for (const double off : {3.0, 5.0})
        {
            SCOPED_TRACE(::testing::Message()
                         << "low E " << lowE << " cents, B " << off << " cents off its law");
            auto strings = Guitar({lowE, 3, -2, 4, 0, -3});
            strings[4].firstOffLaw = off;
            strings[4].strayCents = 3.0;
            const auto& readings =
                estimator.Estimate(Strum(strings, kLength, kFs, 40.0), kFs, GuitarTargets());
            ASSERT_TRUE(readings[4].sounding);
            EXPECT_NEAR(CentsFrom(readings[4].frequency, strings[4].first), 0.0, kTolerance);
        }
    }
}

TEST(StringSetEstimator, AFirstPartialBesideAnotherStringsLobeOffItsLawIsReadAtItsPeak)
{
    // The bass A's first partial lies five resolutions above the low E's,
    // outside the E's main lobe but with its own lobe's skirt over the
    // band the E's peak is fitted on, and a sampled A's first partial may
    // stand a fifth of a resolution (15 to 30 cents) off the law its other
    // partials give. The D's first partial, 4 cents off its law, shows that
    // the strings' laws err, so the E is read at its peak. With the A's
    // partial held at its law and subtracted, its skirt leaves a slope on
    // the E's peak that reads the E up to 0.6 cent off; fitted with it at
    // its own frequency, it leaves the E's peak where it is.
    const std::vector<double> targets = {41.2034, 55.0, 73.4162, 97.9989};
    const std::vector<double> stiffness = {4e-4, 3e-4, 2e-4, 1.5e-4};
    StringSetEstimator estimator(kLength, 4);
    for (const double offLaw : {15.0, 30.0})
    {
        for (const double a : {-10.0, 10.0})
        {
            SCOPED_TRACE(::testing::Message()
                         << "A at " << a << " cents, " << offLaw << " cents off its law");
            const double cents[] = {-5, a, 20, -15};
            const double levels[] = {1, 1, 0.25, 0.5};
            std::vector<PluckedString> strings;
            for (std::size_t i = 0; i < targets.size(); ++i)
            {
                strings.push_back({Detuned(targets[i], cents[i]), stiffness[i], levels[i]});
            }
            strings[1].firstOffLaw = offLaw;
            strings[2].strayCents = 6.0;
            strings[2].firstOffLaw = 4.0;
            const auto& readings =
                estimator.Estimate(Strum(strings, kLength, kFs, 40.0), kFs, targets);
            ASSERT_TRUE(readings[0].sounding);
            EXPECT_NEAR(CentsFrom(readings[0].frequency, strings[0].first), 0.0, 0.2);
            ASSERT_TRUE(readings[1].sounding);
            EXPECT_NEAR(CentsFrom(readings[1].frequency, strings[1].first), 0.0, kTolerance);
        }
    }
}

TEST(StringSetEstimator, StringsWhosePitchGlidesThroughTheFrameAreReadAtTheFramesMiddle)
{
    // A sampled note's pitch may glide through its attack. Its upper
    // partials die sooner than its first, so their law weighs the frame's
    // start more and reads the first partial off its frequency at the
    // frame's middle; and a first partial that glides leaves, beside a
    // steady line's shape, a shape of its own, which held as a shortfall
    // of the model would make its peak seem unsure.
    StringSetEstimator estimator(kLength, 6);
    for (const double glide : {-100.0, 60.0})
    {
        for (const double stray : {0.0, 3.0})
        {
            for (const unsigned seed : {1u, 2u, 3u})
            {
                SCOPED_TRACE(::testing::Message() << glide << " cents/s, partials " << stray
                                                  << " cents off the law, seed " << seed);
                auto strings = Guitar({-20, 7, -13, 25, 0, -31}, {1, 0.25, 0.8, 0.3, 0.5, 0.7});
                for (PluckedString& s : strings)
                {
                    s.glideCentsPerSecond = glide;
                    s.strayCents = stray;
                }
                const auto& readings = estimator.Estimate(
                    Strum(strings, kLength, kFs, 30.0, 0.3, seed), kFs, GuitarTargets());
                // The B's and the high E's first partials lie on the low
                // E's and the A's partials: their laws read them.
                for (std::size_t i = 0; i < 4; ++i)
                {
                    ASSERT_TRUE(readings[i].sounding) << "string " << i;
                    EXPECT_NEAR(
                        CentsFrom(readings[i].frequency,
                                  plucked_strings::FirstAtFrameMiddle(strings[i], kLength, kFs)),
                        0.0, 0.6)
                        << "string " << i;
                }
            }
        }
    }
}

TEST(StringSetEstimator, AStringNotStruckReadsSilentWhereOtherStringsPartialsFall)
{
    StringSetEstimator estimator(kLength, 6);
    const std::vector<double> detuned = {-20, 7, -13, 25, 0, -31};
    // Each string muted in turn; then the B muted with the low E in tune, so
    // that the E's third partial sounds right at the B's target, and the
    // high E muted under an in-tune A's third partial.
    for (std::size_t muted = 0; muted < 6; ++muted)
    {
        SCOPED_TRACE(::testing::Message() << "string " << muted << " muted");
        std::vector<double> levels(6, 1.0);
        levels[muted] = 0.0;
        const auto strings = Guitar(detuned, levels);
        ExpectReadings(estimator.Estimate(Strum(strings, kLength, kFs, 60.0), kFs, GuitarTargets()),
                       strings);
    }
    for (std::size_t muted : {4, 5})
    {
        SCOPED_TRACE(::testing::Message() << "in tune, string " << muted << " muted");
        std::vector<double> levels(6, 1.0);
        levels[muted] = 0.0;
        const auto strings = Guitar({0, 0, 0, 0, 0, 0}, levels);
        ExpectReadings(estimator.Estimate(Strum(strings, kLength, kFs, 60.0), kFs, GuitarTargets()),
                       strings);
    }
}

TEST(StringSetEstimator, FaintLinesOnAStringNotStruckLeaveItSilentAndAWeakStringStillSounds)
{
    // A sampled or real instrument's strings carry lines beside their
    // partials (a body mode, a string ringing in sympathy): two lines 40 dB
    // under the strum where the G's first two partials lie do not make an
    // unstruck G sound, while a G struck 20 dB under the others still does.
    const std::vector<double> detuned = {-20, 7, -13, 25, 0, -31};
    const double pi = std::acos(-1.0);
    const double g = GuitarTargets()[3] * std::pow(2.0, 10.0 / 1200.0);
    StringSetEstimator estimator(kLength, 6);
    for (const double level : {0.0, 0.1})
    {
        SCOPED_TRACE(::testing::Message() << "G at " << level);
        std::vector<double> levels(6, 1.0);
        levels[3] = level;
        auto strings = Guitar(detuned, levels);
        auto frame = Strum(strings, kLength, kFs, 60.0);
        for (std::size_t n = 0; n < frame.size(); ++n)
        {
            const double t = static_cast<double>(n) / kFs;
            frame[n] += 0.002 * (std::cos(2.0 * pi * g * t) + std::cos(4.0 * pi * g * t + 1.0));
        }
        if (level > 0.0)
        {
            // The lines lie 15 cents under the struck G's partials, 15 dB
            // under them: it is read within the rendered set's tolerance.
            const auto& readings = estimator.Estimate(frame, kFs, GuitarTargets());
            ASSERT_TRUE(readings[3].sounding);
            EXPECT_NEAR(CentsFrom(readings[3].frequency, strings[3].first), 0.0, 2.0);
            continue;
        }
        ExpectReadings(estimator.Estimate(frame, kFs, GuitarTargets()), strings);
    }
}

TEST(StringSetEstimator, AnUnstruckStringBesideStringsWhosePartialsComeAsDoubletsReadsSilent)
{
    // A sampled or real string's two planes of vibration sound each partial
    // as two lines, the further apart the higher the partial: here a second
    // low E and A a few cents sharp at half the level (at 4 cents the E's
    // sixth partial is two lines 1.1 Hz apart, its twelfth 2.3 Hz). The
    // B's and the high E's partials all lie near the E's and the A's, and
    // the second lines beside them are not theirs: unstruck, the B and high
    // E read silent, and struck, they still sound.
    StringSetEstimator estimator(kLength, 6);
    const struct
    {
        std::vector<double> cents;
        std::vector<double> levels;
    } cases[] = {
        {{-20, 7, -13, 25, 0, -31}, {1, 1, 1, 1, 0, 0}},
        {{0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 0, 0}},
        {{10, -5, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}},
        {{-20, 7, -13, 25, 0, -31}, {1, 1, 0, 0, 1, 1}},
    };
    for (const double apart : {2.0, 3.0, 4.0})
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(::testing::Message()
                         << "second lines " << apart << " cents sharp, low E " << c.cents[0]
                         << " cents, B at " << c.levels[4] << ", high E at " << c.levels[5]);
            const auto strings = Guitar(c.cents, c.levels);
            auto doubled = strings;
            for (std::size_t i = 0; i < 2; ++i)
            {
                doubled.push_back({Detuned(strings[i].first, apart), strings[i].stiffness,
                                   0.5 * strings[i].level});
            }
            const auto& readings =
                estimator.Estimate(Strum(doubled, kLength, kFs, 60.0), kFs, GuitarTargets());
            for (std::size_t i = 0; i < strings.size(); ++i)
            {
                SCOPED_TRACE(::testing::Message() << "string " << i);
                EXPECT_EQ(readings[i].sounding, strings[i].level > 0.0) << readings[i].frequency;
            }
        }
    }
}

TEST(StringSetEstimator, AStringNotStruckStaysSilentBesideAStringWhoseUpperPartialsLieOffItsLaw)
{
    // A low E played alone whose partials from the seventh up lie 10 or 14
    // cents flat of the law its lower ones keep: no law of the E holds
    // those lines, and the B's and the high E's partials, all near the
    // E's, find them beside their own (the B's third near the E's ninth).
    // The E's neighbouring partials show how far its partials there lie
    // off its law, and the lines are the E's: the B and the high E read
    // silent, whatever the noise. A B struck 18 dB under an E that keeps to
    // its law still sounds, its partials a few cents off the E's either
    // side.
    StringSetEstimator estimator(kLength, 6);
    for (const double bend : {-14.0, -10.0})
    {
        for (const double low : {-20.0, 0.0, 15.0})
        {
            for (unsigned seed = 1; seed <= 4; ++seed)
            {
                SCOPED_TRACE(::testing::Message() << "upper partials " << bend << " cents, low E "
                                                  << low << " cents, noise " << seed);
                auto strings = Guitar({low, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0});
                strings[0].bendCents = bend;
                strings[0].bendFrom = 7;
                ExpectReadings(estimator.Estimate(Strum(strings, kLength, kFs, 40.0, 0.3, seed),
                                                  kFs, GuitarTargets()),
                               strings);
            }
        }
    }
    for (const double b : {-30.0, -15.0, -5.0, 0.0, 5.0, 15.0, 30.0})
    {
        SCOPED_TRACE(::testing::Message() << "B " << b << " cents from the low E");
        const auto strings = Guitar({0, 0, 0, 0, b, 0}, {1, 0, 0, 0, 0.125, 0});
        const auto& readings =
            estimator.Estimate(Strum(strings, kLength, kFs, 40.0), kFs, GuitarTargets());
        for (std::size_t i = 0; i < strings.size(); ++i)
        {
            SCOPED_TRACE(::testing::Message() << "string " << i);
            EXPECT_EQ(readings[i].sounding, strings[i].level > 0.0) << readings[i].frequency;
        }
    }
}

TEST(StringSetEstimator, OneStringPlayedAloneIsReadAndTheOthersAreSilent)
{
    StringSetEstimator estimator(kLength, 6);
    for (std::size_t played = 0; played < 6; ++played)
    {
        SCOPED_TRACE(::testing::Message() << "string " << played);
        std::vector<double> levels(6, 0.0);
        levels[played] = 1.0;
        const auto strings = Guitar({15, 15, 15, 15, 15, 15}, levels);
        ExpectReadings(estimator.Estimate(Strum(strings, kLength, kFs, 40.0), kFs, GuitarTargets()),
                       strings);
    }
}

TEST(StringSetEstimator, BadInputReadsSilentOrStillReadsTheStrum)
{
    const auto strings = Guitar({-20, 7, -13, 25, 0, -31});
    const auto strum = Strum(strings, kLength, kFs, 60.0);
    StringSetEstimator estimator(kLength, 6);
    const auto& targets = GuitarTargets();

    for (const bad_frames::BadFrame& bad : bad_frames::FaultsOf(strum))
    {
        SCOPED_TRACE(bad.name);
        for (const StringPitch& r : estimator.Estimate(bad.frame, kFs, targets))
        {
            if (bad.expect == bad_frames::Expect::None)
            {
                EXPECT_FALSE(r.sounding);
            }
            EXPECT_TRUE(r.sounding ? std::isfinite(r.frequency) && r.frequency > 0.0
                                   : r.frequency == 0.0);
        }
    }

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const double fs : {0.0, -kFs, nan, inf})
    {
        SCOPED_TRACE(::testing::Message() << "sampling frequency " << fs);
        for (const StringPitch& r : estimator.Estimate(strum, fs, targets))
        {
            EXPECT_FALSE(r.sounding);
        }
    }
    const std::vector<double> tooShort(strum.begin(), strum.begin() + 1000);
    for (const StringPitch& r : estimator.Estimate(tooShort, kFs, targets))
    {
        EXPECT_FALSE(r.sounding);
    }

    // A DC offset of a fifth of full scale still reads right. The strum
    // driven 12 dB into clipping is read within 2 cents: the clipping's
    // intermodulation products of every pair of partials fall beside them.
    double peak = 0.0;
    for (double x : strum)
    {
        peak = std::max(peak, std::fabs(x));
    }
    std::vector<double> offset = strum;
    std::vector<double> clipped = strum;
    for (std::size_t n = 0; n < strum.size(); ++n)
    {
        offset[n] = 0.5 * strum[n] / peak + 0.2;
        clipped[n] = std::clamp(4.0 * strum[n] / peak, -1.0, 1.0);
    }
    {
        SCOPED_TRACE("DC offset");
        ExpectReadings(estimator.Estimate(offset, kFs, targets), strings);
    }
    {
        SCOPED_TRACE("clipped");
        ExpectReadings(estimator.Estimate(clipped, kFs, targets), strings, 2.0);
    }

    // Targets that name no string read silent; the others are still read.
    const std::vector<double> badTargets = {targets[0], nan, 0.0, -110.0, inf, 30000.0};
    const auto lowE = Guitar({-20, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0});
    const auto& readings = estimator.Estimate(Strum(lowE, kLength, kFs, 60.0), kFs, badTargets);
    ASSERT_EQ(readings.size(), badTargets.size());
    EXPECT_NEAR(CentsFrom(readings[0].frequency, lowE[0].first), 0.0, kTolerance);
    for (std::size_t i = 1; i < readings.size(); ++i)
    {
        EXPECT_FALSE(readings[i].sounding) << "target " << badTargets[i];
    }
    EXPECT_TRUE(estimator.Estimate(strum, kFs, {}).empty());
}

TEST(StringSetEstimator, AllocatesNothingPerFrameAndRepeatsItsReadings)
{
    const auto strings = Guitar({-20, 7, -13, 25, 0, -31}, {1, 0.6, 0, 0.8, 1, 0.5});
    const std::vector<std::vector<double>> frames = {
        Strum(strings, kLength, kFs, 40.0),
        Strum(strings, kLength, kFs, 10.0, 0.8, 2),
        std::vector<double>(kLength, 0.0),
        // Another length: the window and its transform's table are made
        // again, in the memory already there.
        Strum(strings, 12000, kFs, 40.0),
    };
    StringSetEstimator estimator(kLength, 12);
    std::vector<std::vector<StringPitch>> first;
    for (const auto& frame : frames)
    {
        first.push_back(estimator.Estimate(frame, kFs, GuitarTargets()));
    }
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        const long before = AllocationCount();
        const std::vector<StringPitch>& again = estimator.Estimate(frames[i], kFs, GuitarTargets());
        EXPECT_EQ(AllocationCount() - before, 0) << "frame " << i;
        for (std::size_t s = 0; s < again.size(); ++s)
        {
            EXPECT_EQ(again[s].frequency, first[i][s].frequency)
                << "frame " << i << " string " << s;
            EXPECT_EQ(again[s].strength, first[i][s].strength) << "frame " << i << " string " << s;
        }
    }
}
} // namespace
