#include "tuning/note_names.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace
{
constexpr std::array<NoteNameStyle, 4> kStyles = {NoteNameStyle::EnglishSharps,
                                                  NoteNameStyle::EnglishFlats,
                                                  NoteNameStyle::German, NoteNameStyle::FixedDo};

// One row per pitch class from C, one column per style in kStyles' order.
constexpr std::array<std::array<const char*, 4>, 12> kPitchClassTexts = {{
    {"C", "C", "C", "Do"},
    {"C#", "Db", "C#", "Do#"},
    {"D", "D", "D", "Re"},
    {"D#", "Eb", "D#", "Re#"},
    {"E", "E", "E", "Mi"},
    {"F", "F", "F", "Fa"},
    {"F#", "Gb", "F#", "Fa#"},
    {"G", "G", "G", "Sol"},
    {"G#", "Ab", "G#", "Sol#"},
    {"A", "A", "A", "La"},
    {"A#", "Bb", "B", "La#"},
    {"B", "B", "H", "Si"},
}};

struct ParseCase
{
    const char* text;
    std::optional<int> note;
};

void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << '"' << c.text << "\" -> " << (c.note ? std::to_string(*c.note) : "nothing");
}

class ParseNoteNumberTest : public ::testing::TestWithParam<ParseCase>
{
};
} // namespace

// Whole multiples of 12 away name the same class, so the caller may pass a
// note number or a transposed one unreduced.
TEST(NoteNamesTest, EveryStyleNamesEveryPitchClass)
{
    for (std::size_t style = 0; style < kStyles.size(); ++style)
    {
        for (int pitchClass = 0; pitchClass < 12; ++pitchClass)
        {
            const char* expected = kPitchClassTexts[static_cast<std::size_t>(pitchClass)][style];
            for (const int shift : {0, 12, -12, 120, -120})
            {
                EXPECT_EQ(PitchClassText(pitchClass + shift, kStyles[style]), expected)
                    << "style " << style << ", pitch class " << pitchClass << " + " << shift;
            }
        }
    }
}

TEST(NoteNamesTest, NoteTextCarriesTheOctaveBelowZeroToo)
{
    EXPECT_EQ(NoteText(57, NoteNameStyle::EnglishSharps), "A4");
    EXPECT_EQ(NoteText(0, NoteNameStyle::EnglishSharps), "C0");
    EXPECT_EQ(NoteText(-1, NoteNameStyle::EnglishSharps), "B-1");
    EXPECT_EQ(NoteText(-12, NoteNameStyle::FixedDo), "Do-1");
    EXPECT_EQ(NoteText(46, NoteNameStyle::German), "B3");
    EXPECT_EQ(NoteText(47, NoteNameStyle::German), "H3");
    EXPECT_EQ(NoteText(55, NoteNameStyle::FixedDo), "Sol4");
    EXPECT_EQ(NoteText(119, NoteNameStyle::EnglishFlats), "B9");
}

// What the tuner writes in either English style it reads back, over the
// whole range a note may be typed in.
TEST(NoteNamesTest, EnglishTextsReadBackAsTheSameNote)
{
    for (const NoteNameStyle style : {NoteNameStyle::EnglishSharps, NoteNameStyle::EnglishFlats})
    {
        for (int note = -12; note <= 119; ++note)
        {
            EXPECT_EQ(ParseNoteNumber(NoteText(note, style)), note) << NoteText(note, style);
        }
    }
}

TEST(NoteNamesTest, StyleNamesRoundTripAndNothingElseIsAStyle)
{
    for (const NoteNameStyle style : kStyles)
    {
        EXPECT_EQ(NoteNameStyles::FromName(NoteNameStyles::NameOf(style)), style);
    }
    EXPECT_STREQ(NoteNameStyles::NameOf(NoteNameStyle::EnglishSharps), NoteNameStyles::kNames[0]);
    for (const char* other : {"", "english (sharps)", "English (sharps) ", "German"})
    {
        EXPECT_EQ(NoteNameStyles::FromName(other), std::nullopt) << '"' << other << '"';
    }
}

TEST_P(ParseNoteNumberTest, ReadsWhatAPlayerTypes)
{
    EXPECT_EQ(ParseNoteNumber(GetParam().text), GetParam().note);
}

INSTANTIATE_TEST_SUITE_P(Notes, ParseNoteNumberTest,
                         ::testing::Values(
                             // Letters either case, either sign, also the Unicode ones, and any
                             // number of them, across octave boundaries.
                             ParseCase{"E2", 28}, ParseCase{"e2", 28}, ParseCase{"Bb3", 46},
                             ParseCase{"bb3", 46}, ParseCase{"c#4", 49}, ParseCase{"F\u266F1", 18},
                             ParseCase{"B\u266D2", 34}, ParseCase{"Cb4", 47}, ParseCase{"B#3", 48},
                             ParseCase{"E##2", 30}, ParseCase{"Dbb3", 36},
                             ParseCase{"C#b\u266F3", 37}, ParseCase{"C-1", -12},
                             ParseCase{"Cb-1", -13}, ParseCase{"G9", 115},
                             // Not notes: no octave, an octave out of range or badly written,
                             // German H, extra text or spaces, signs in the wrong place.
                             ParseCase{"", std::nullopt}, ParseCase{"E", std::nullopt},
                             ParseCase{"Bb", std::nullopt}, ParseCase{"H2", std::nullopt},
                             ParseCase{"X9", std::nullopt}, ParseCase{"E10", std::nullopt},
                             ParseCase{"E-2", std::nullopt}, ParseCase{"E-0", std::nullopt},
                             ParseCase{"E+2", std::nullopt}, ParseCase{"E02", std::nullopt},
                             ParseCase{" E2", std::nullopt}, ParseCase{"E2 ", std::nullopt},
                             ParseCase{"E 2", std::nullopt}, ParseCase{"E2#", std::nullopt},
                             ParseCase{"#E2", std::nullopt}, ParseCase{"EB2", std::nullopt},
                             ParseCase{"E2,", std::nullopt}, ParseCase{"\u266F2", std::nullopt},
                             ParseCase{"E\xE2\x99", std::nullopt}));
