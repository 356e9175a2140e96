#include "tuning/note_names.h"
#include "tuning/transposition.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{
// What a player of each instrument reads for a concert note: the written
// note the tuner shows.
struct WrittenCase
{
    const char* key;
    const char* concert;
    const char* written;
};

void PrintTo(const WrittenCase& c, std::ostream* os)
{
    *os << "in " << c.key << ": concert " << c.concert << " is written " << c.written;
}

class TranspositionWrittenTest : public ::testing::TestWithParam<WrittenCase>
{
};
} // namespace

TEST_P(TranspositionWrittenTest, ShowsTheWrittenNote)
{
    const WrittenCase& c = GetParam();
    const std::optional<int> concert = ParseNoteNumber(c.concert);
    const std::optional<int> shift = Transpositions::Parse(c.key);
    ASSERT_TRUE(concert && shift);

    EXPECT_EQ(NoteText(*concert + *shift, NoteNameStyle::EnglishSharps), c.written);
}

// Clarinet and trumpet in B-flat, alto saxophone in E-flat, horn in F,
// clarinet in A, alto flute in G, trumpet in D.
INSTANTIATE_TEST_SUITE_P(
    Keys, TranspositionWrittenTest,
    ::testing::Values(WrittenCase{"C", "A4", "A4"}, WrittenCase{"Bb", "Bb3", "C4"},
                      WrittenCase{"Eb", "C4", "A4"}, WrittenCase{"Eb", "Eb3", "C4"},
                      WrittenCase{"F", "F3", "C4"}, WrittenCase{"A", "A3", "C4"},
                      WrittenCase{"G", "G3", "C4"}, WrittenCase{"D", "D4", "C4"}));

TEST(TranspositionTest, EveryKeyOfTheDialogIsKnown)
{
    for (const char* key : Transpositions::kKeys)
    {
        EXPECT_TRUE(Transpositions::Parse(key).has_value()) << key;
    }
}

TEST(TranspositionTest, ReadsWholeNumbersInRangeWithEitherSign)
{
    for (int semitones = Transpositions::kLowest; semitones <= Transpositions::kHighest;
         ++semitones)
    {
        EXPECT_EQ(Transpositions::Parse(std::to_string(semitones)), semitones);
    }
    EXPECT_EQ(Transpositions::Parse("+5"), 5);
    EXPECT_EQ(Transpositions::Parse("+24"), 24);
    EXPECT_EQ(Transpositions::Parse("-0"), 0);
}

TEST(TranspositionTest, RejectsNumbersOutOfRangeAndJunk)
{
    for (const char* text : {"25",  "-25",  "+25", "99999999999999999999",
                             "",    "+",    "-",   "+-3",
                             "--3", "1.5",  "3 ",  " 3",
                             "3a",  "0x10", "bb",  "B\u266D",
                             "Bb ", "c",    "Db",  "H"})
    {
        EXPECT_EQ(Transpositions::Parse(text), std::nullopt) << '"' << text << '"';
    }
}
