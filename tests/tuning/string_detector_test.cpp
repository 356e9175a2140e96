#include "tuning/equal_tuner.h"
#include "tuning/instruments.h"
#include "tuning/just_tuner.h"
#include "tuning/note_names.h"
#include "tuning/string_detector.h"

#include "tuning_test_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace
{

// A preset's targets in equal temperament at A4 = 440 Hz.
std::vector<double> EqualTargets(const char* preset)
{
    const auto tuner = MakeBuiltTuner<EqualTuner>(440.0, "A");
    return StringTargets(*tuner, PresetNotes(preset), 0);
}

double Shifted(double frequency, double cents)
{
    return frequency * std::pow(2.0, cents / 1200.0);
}

// The equal-tempered frequency of a typed note at A4 = 440 Hz, moved by some
// cents: what a player sounds.
double Played(const char* note, double cents = 0.0)
{
    const std::optional<int> number = ParseNoteNumber(note);
    if (!number)
    {
        ADD_FAILURE() << note << " is no note";
        return 0.0;
    }
    return Shifted(440.0 * std::pow(2.0, (*number - 57) / 12.0), cents);
}

// One reading on a fresh detector.
struct ReadingCase
{
    const char* preset;
    // The string locked, or -1.
    int locked;
    const char* note;
    double offsetCents;
    int index;
    double cents;
    bool far;
    bool noString;
    bool octaveRescued;
};

void PrintTo(const ReadingCase& c, std::ostream* os)
{
    *os << c.preset << (c.locked >= 0 ? ", locked " + std::to_string(c.locked) : "") << ": "
        << c.note << (c.offsetCents >= 0 ? " +" : " ") << c.offsetCents;
}

class StringDetectorReadingTest : public ::testing::TestWithParam<ReadingCase>
{
};
} // namespace

// With no history, a string tuned up to 45 cents off is still that string,
// on every preset and whether the targets are equal-tempered or just. Of two
// strings with one target (a 12-string's unison course) the first wins.
TEST(StringDetectorTest, EveryPresetStringNearItsTargetMatchesItself)
{
    const auto equal = MakeBuiltTuner<EqualTuner>(440.0, "A");
    const auto just = MakeBuiltTuner<JustTuner>(440.0, "C");
    for (const Tuner* tuner : std::vector<const Tuner*>{equal.get(), just.get()})
    {
        for (const InstrumentPreset& preset : Instruments::Presets())
        {
            const std::vector<int> notes = ParseStringList(preset.strings).notes;
            const std::vector<double> targets = StringTargets(*tuner, notes, 0);
            for (std::size_t string = 0; string < notes.size(); ++string)
            {
                std::size_t first = 0;
                while (notes[first] != notes[string])
                {
                    ++first;
                }
                for (const double cents : {-45.0, 0.0, 45.0})
                {
                    StringDetector detector(targets);
                    const StringMatch match = detector.Match(Shifted(targets[string], cents));
                    SCOPED_TRACE(std::string(preset.name) + ", string " + std::to_string(string) +
                                 ", " + std::to_string(cents) + " cents, key " +
                                 tuner->GetKeyNote());
                    EXPECT_EQ(match.index, static_cast<int>(first));
                    EXPECT_NEAR(match.cents, cents, 1e-6);
                    EXPECT_FALSE(match.far || match.noString || match.octaveRescued);
                }
            }
        }
    }
}

// G3 and A3 of DADGAD lie a whole tone apart, so the boundary (G#3) is a
// semitone from each and readings around it still belong to a string. A
// reading wandering across it stays with the string it came from until it is
// more than the hysteresis beyond; a fresh detector takes the nearer string.
TEST(StringDetectorTest, HysteresisHoldsTheLastStringNearTheBoundary)
{
    const std::vector<double> targets = EqualTargets("Guitar (DADGAD)");
    constexpr int kG3 = 3;
    constexpr int kA3 = 4;
    const double boundary = std::sqrt(targets[kG3] * targets[kA3]);
    constexpr double kHysteresis = 10.0;

    struct Step
    {
        double centsFromBoundary;
        int index;
    };
    const std::vector<Step> walk = {{-100, kG3}, {5, kG3},  {9.5, kG3},  {10.5, kA3},
                                    {5, kA3},    {-5, kA3}, {-9.5, kA3}, {-10.5, kG3}};
    StringDetector detector(targets, kHysteresis);
    for (const Step& step : walk)
    {
        const double frequency = Shifted(boundary, step.centsFromBoundary);
        const StringMatch match = detector.Match(frequency);
        EXPECT_EQ(match.index, step.index) << step.centsFromBoundary << " cents from the boundary";
        EXPECT_NEAR(match.cents, CentsBetween(targets[step.index], frequency), 1e-9);
    }

    for (const Step& step : std::vector<Step>{{1, kA3}, {-1, kG3}, {9.5, kA3}, {-9.5, kG3}})
    {
        StringDetector fresh(targets, kHysteresis);
        EXPECT_EQ(fresh.Match(Shifted(boundary, step.centsFromBoundary)).index, step.index)
            << "fresh, " << step.centsFromBoundary << " cents from the boundary";
    }

    // Reset forgets the string, as a fresh detector would; without
    // hysteresis the boundary is the only rule.
    detector.Match(targets[kG3]);
    EXPECT_EQ(detector.Match(Shifted(boundary, 5)).index, kG3);
    detector.Reset();
    EXPECT_EQ(detector.Match(Shifted(boundary, 5)).index, kA3);
    StringDetector sharp(targets, 0.0);
    sharp.Match(targets[kG3]);
    EXPECT_EQ(sharp.Match(Shifted(boundary, 0.5)).index, kA3);
}

// No pitch (silence, a failed estimate) is no reading: it matches nothing
// and the string followed so far keeps its hold.
TEST(StringDetectorTest, UnusableReadingsMatchNothingAndKeepTheLastString)
{
    const std::vector<double> targets = EqualTargets("Guitar (DADGAD)");
    const double nearBoundary = Shifted(std::sqrt(targets[3] * targets[4]), 5);
    StringDetector detector(targets);
    detector.Match(targets[3]);
    for (const double reading : {std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::infinity(), 0.0, -110.0})
    {
        const StringMatch match = detector.Match(reading);
        EXPECT_EQ(match.index, -1) << reading;
        EXPECT_FALSE(match.far || match.noString || match.octaveRescued) << reading;
    }
    EXPECT_EQ(detector.Match(nearBoundary).index, 3);
}

TEST(StringDetectorTest, LockTakesOnlyAStringOfTheList)
{
    StringDetector detector(EqualTargets("Guitar (standard)"));
    detector.Lock(2);
    EXPECT_EQ(detector.Locked(), 2);
    for (const int outside : {6, -2, -1})
    {
        detector.Lock(2);
        detector.Lock(outside);
        EXPECT_EQ(detector.Locked(), -1) << outside;
        EXPECT_EQ(detector.Match(Played("A2")).index, 1) << outside;
    }
}

TEST_P(StringDetectorReadingTest, MatchesTheExpectedString)
{
    const ReadingCase& c = GetParam();
    StringDetector detector(EqualTargets(c.preset));
    detector.Lock(c.locked);
    const StringMatch match = detector.Match(Played(c.note, c.offsetCents));

    EXPECT_EQ(match.index, c.index);
    EXPECT_NEAR(match.cents, c.cents, 1e-6);
    EXPECT_EQ(match.far, c.far);
    EXPECT_EQ(match.noString, c.noString);
    EXPECT_EQ(match.octaveRescued, c.octaveRescued);
}

// Unlocked, a reading a semitone or more from every string is tried an
// octave down and up: exactly one of them near a string rescues it.
INSTANTIATE_TEST_SUITE_P(
    Unlocked, StringDetectorReadingTest,
    ::testing::Values(
        // The low E of a bass read an octave up (E2 is no string).
        ReadingCase{"Bass (4-string)", -1, "E2", 12, 0, 12, false, false, true},
        ReadingCase{"Cello", -1, "C3", -20, 0, -20, false, false, true},
        // The violin's E string read an octave low.
        ReadingCase{"Violin", -1, "E4", -8, 3, -8, false, false, true},
        // An octave that is a string is that string.
        ReadingCase{"Guitar (drop D)", -1, "D3", 10, 2, 10, false, false, false},
        ReadingCase{"Guitar (12-string)", -1, "E3", 0, 0, 0, false, false, false},
        // E3 on a six-string is an octave above the low E and below the high
        // one: nothing tells which string sounds.
        ReadingCase{"Guitar (standard)", -1, "E3", 0, -1, 0, false, true, false},
        ReadingCase{"Guitar (standard)", -1, "C6", 0, -1, 0, false, true, false}));

// Locked, the reading always goes to the locked string: far beyond a
// semitone, except for an octave of it that is no string.
INSTANTIATE_TEST_SUITE_P(
    Locked, StringDetectorReadingTest,
    ::testing::Values(
        // String 6 locked while string 5 sounds.
        ReadingCase{"Guitar (standard)", 0, "A2", 0, 0, 500, true, false, false},
        ReadingCase{"Guitar (standard)", 0, "E2", -30, 0, -30, false, false, false},
        ReadingCase{"Guitar (standard)", 0, "F2", -1, 0, 99, false, false, false},
        ReadingCase{"Guitar (standard)", 0, "E3", 15, 0, 15, false, false, true},
        ReadingCase{"Guitar (standard)", 5, "E3", -5, 5, -5, false, false, true},
        ReadingCase{"Guitar (standard)", 1, "E4", 0, 1, 1900, true, false, false},
        // The octave string of the low course is what may sound here.
        ReadingCase{"Guitar (12-string)", 1, "E3", 0, 1, 1200, true, false, false},
        // Locking is the one way to the second string of a unison course.
        ReadingCase{"Guitar (12-string)", 9, "B3", 4, 9, 4, false, false, false}));
