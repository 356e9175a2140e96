#include "tuning/equal_tuner.h"
#include "tuning/instruments.h"
#include "tuning/just_tuner.h"
#include "tuning/note_names.h"

#include "tuning_test_helpers.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace
{

// Equal temperament from A4, written independently of the tuner's walk.
double EqualTempered(double reference, int noteNumber)
{
    return reference * std::pow(2.0, (noteNumber - 57) / 12.0);
}

std::string Repeated(const std::string& note, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
    {
        text += note + ' ';
    }
    return text;
}

struct ListCase
{
    std::string text;
    std::vector<int> notes;
    std::string error;
};

void PrintTo(const ListCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class ParseStringListTest : public ::testing::TestWithParam<ListCase>
{
};
} // namespace

TEST(InstrumentsTest, EveryPresetIsAReadableListUnderItsOwnName)
{
    const auto& presets = Instruments::Presets();
    ASSERT_FALSE(presets.empty());
    EXPECT_STREQ(presets.front().name, "Guitar (standard)");
    std::set<std::string> names;
    for (const InstrumentPreset& preset : presets)
    {
        const StringListResult list = ParseStringList(preset.strings);
        EXPECT_EQ(list.error, "") << preset.name;
        EXPECT_FALSE(list.notes.empty()) << preset.name;
        EXPECT_TRUE(names.insert(preset.name).second) << preset.name << " twice";
        EXPECT_EQ(Instruments::FindPreset(preset.name), &preset);
    }
    for (const char* other :
         {Instruments::kChromatic, Instruments::kCustom, "", "guitar (standard)", "Guitar"})
    {
        EXPECT_EQ(Instruments::FindPreset(other), nullptr) << other;
    }
}

// A capo fits any fretted neck; the bowed instruments have no frets.
TEST(InstrumentsTest, OnlyTheBowedInstrumentsAreUnfretted)
{
    const std::set<std::string> bowed = {"Violin", "Viola", "Cello", "Double bass"};
    for (const InstrumentPreset& preset : Instruments::Presets())
    {
        EXPECT_EQ(preset.fretted, bowed.count(preset.name) == 0) << preset.name;
    }
}

// Six courses from the low side, each a standard guitar's string with its
// partner: in the four low ones the octave string comes first, the two high
// ones are unisons.
TEST(InstrumentsTest, TwelveStringListsItsCoursesOctaveStringFirst)
{
    const std::vector<int> notes = PresetNotes("Guitar (12-string)");
    const std::vector<int> sixString = PresetNotes("Guitar (standard)");
    ASSERT_EQ(notes.size(), 12u);
    ASSERT_EQ(sixString.size(), 6u);
    for (std::size_t course = 0; course < 6; ++course)
    {
        const int interval = course < 4 ? 12 : 0;
        EXPECT_EQ(notes[2 * course + 1], sixString[course]) << "course " << course;
        EXPECT_EQ(notes[2 * course], notes[2 * course + 1] + interval) << "course " << course;
    }
}

TEST_P(ParseStringListTest, GivesTheNotesOrOneMessage)
{
    const ListCase& c = GetParam();
    const StringListResult result = ParseStringList(c.text);

    EXPECT_EQ(result.notes, c.notes);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.errorFormat == nullptr, c.error.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ParseStringListTest,
    ::testing::Values(
        ListCase{"D2 A2 D3 G3 A3 D4", {26, 33, 38, 43, 45, 50}, ""},
        ListCase{"E2,A2, D3 ,G3\tB3\nE4", {28, 33, 38, 43, 47, 52}, ""},
        ListCase{",, Eb2 ,, ", {27}, ""},
        ListCase{Repeated("E2", 16), std::vector<int>(16, 28), ""},
        ListCase{"", {}, "No strings given."}, ListCase{" , ,\t", {}, "No strings given."},
        ListCase{"E2 X9 A2",
                 {},
                 "\"X9\" is not a note (write a letter A-G, optional # or b, and an octave, e.g. "
                 "E2)."},
        ListCase{"E2,H2",
                 {},
                 "\"H2\" is not a note (write a letter A-G, optional # or b, and an octave, e.g. "
                 "E2)."},
        ListCase{Repeated("E2", 17), {}, "Too many strings: 17 (at most 16)."},
        ListCase{Repeated("E2", 50), {}, "Too many strings: 50 (at most 16)."}));

// The message's parts, for a translated caller: the fixed text and what goes
// into it.
TEST(ParseStringListPartsTest, NameTheFixedTextAndTheInsertedValue)
{
    const StringListResult bad = ParseStringList("E2 X9");
    EXPECT_STREQ(bad.errorFormat, Instruments::kNotANoteMessage);
    EXPECT_EQ(bad.errorValue, "X9");

    const StringListResult many = ParseStringList(Repeated("A1", 50));
    EXPECT_STREQ(many.errorFormat, Instruments::kTooManyStringsMessage);
    EXPECT_EQ(many.errorValue, "50");

    const StringListResult none = ParseStringList("");
    EXPECT_STREQ(none.errorFormat, Instruments::kNoStringsMessage);
    EXPECT_EQ(none.errorValue, "");
}

TEST(StringTargetsTest, CapoRaisesEveryStringToTheTableNoteAbove)
{
    const auto tuner = MakeBuiltTuner<EqualTuner>(440.0, "A");
    const std::vector<double> targets = StringTargets(*tuner, PresetNotes("Guitar (standard)"), 2);

    const std::array<std::pair<const char*, int>, 6> expected = {
        {{"F#", 2}, {"B", 2}, {"E", 3}, {"A", 3}, {"C#", 4}, {"F#", 4}}};
    ASSERT_EQ(targets.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        const auto& [name, octave] = expected[i];
        EXPECT_EQ(targets[i], TableNote(*tuner, name, octave).Frequency) << name << octave;
    }
}

// Key note C: each string sits at its 5-limit ratio above C, so the E
// strings (a just major third) lie some 13.7 cents below equal temperament.
TEST(StringTargetsTest, TargetsFollowTheTuningSystem)
{
    constexpr std::array<double, 12> kJustRatios = {1.0,     16.0 / 15, 9.0 / 8,   6.0 / 5,
                                                    5.0 / 4, 4.0 / 3,   45.0 / 32, 3.0 / 2,
                                                    8.0 / 5, 5.0 / 3,   16.0 / 9,  15.0 / 8};
    const auto equal = MakeBuiltTuner<EqualTuner>(440.0, "C");
    const auto just = MakeBuiltTuner<JustTuner>(440.0, "C");
    const std::vector<int> notes = PresetNotes("Guitar (standard)");

    const std::vector<double> equalTargets = StringTargets(*equal, notes, 0);
    const std::vector<double> justTargets = StringTargets(*just, notes, 0);
    ASSERT_EQ(justTargets.size(), notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        const int pitchClass = notes[i] % 12;
        const double expected = 1200.0 * std::log2(kJustRatios[pitchClass]) - 100.0 * pitchClass;
        EXPECT_NEAR(CentsBetween(equalTargets[i], justTargets[i]), expected, 0.01)
            << NoteText(notes[i], NoteNameStyle::EnglishSharps);
    }
    EXPECT_NEAR(CentsBetween(equalTargets[0], justTargets[0]), -13.7, 0.05);
}

// The table spans C0..B7; notes beyond it (a low B-1 typed by hand, a high
// string pushed past B7 by the capo) are placed by equal temperament from the
// reference, and inside it the targets follow the reference too.
TEST(StringTargetsTest, NotesOutsideTheTableAreEqualTemperedFromTheReference)
{
    const auto tuner = MakeBuiltTuner<EqualTuner>(415.0, "A");
    const std::vector<int> notes = {-12, -1, 0, 33, 95, 115};
    for (const int capo : {0, 1})
    {
        const std::vector<double> targets = StringTargets(*tuner, notes, capo);
        ASSERT_EQ(targets.size(), notes.size());
        for (std::size_t i = 0; i < notes.size(); ++i)
        {
            const double expected = EqualTempered(415.0, notes[i] + capo);
            EXPECT_NEAR(targets[i] / expected, 1.0, 1e-9)
                << NoteText(notes[i] + capo, NoteNameStyle::EnglishSharps);
        }
    }
}
