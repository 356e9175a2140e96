#include "tuning/scala_file.h"
#include "tuning/table_tuner.h"
#include "tuning/tuning_table.h"

#include "tuning_test_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace
{
ScalaScale ReadScale(const std::string& text)
{
    const ScalaRead<ScalaScale> read = ReadScalaScale(text);
    EXPECT_TRUE(read.value) << read.error.Text();
    return read.value.value_or(ScalaScale{});
}

KeyboardMapping ReadMapping(const std::string& text)
{
    const ScalaRead<KeyboardMapping> read = ReadKeyboardMapping(text);
    EXPECT_TRUE(read.value) << read.error.Text();
    return read.value.value_or(KeyboardMapping{});
}

std::unique_ptr<TableTuner> BuiltScale(const std::string& scl, const char* key = "C",
                                       const std::optional<KeyboardMapping>& kbm = std::nullopt)
{
    auto tuner = std::make_unique<TableTuner>(440.0, key, ScalaTable(ReadScale(scl), kbm));
    tuner->CreateNoteTable();
    return tuner;
}

// n equal steps to the octave, in cents, as scale editors write them.
std::string EqualDivision(int steps)
{
    std::string text =
        std::to_string(steps) + "-tone equal temperament\n" + std::to_string(steps) + "\n!\n";
    for (int step = 1; step < steps; ++step)
    {
        text += std::to_string(1200.0 * step / steps) + "\n";
    }
    return text + "2/1\n";
}

// The example of the format definition: quarter-comma meantone.
const char* const kMeanquar = "! meanquar.scl\n"
                              "!\n"
                              "1/4-comma meantone scale. Pietro Aaron's temperament (1523)\n"
                              " 12\n"
                              "!\n"
                              " 76.04900\n"
                              " 193.15686\n"
                              " 310.26471\n"
                              " 5/4\n"
                              " 503.42157\n"
                              " 579.47057\n"
                              " 696.57843\n"
                              " 25/16\n"
                              " 889.73529\n"
                              " 1006.84314\n"
                              " 1082.89214\n"
                              " 2/1\n";
} // namespace

TEST(ScalaScaleTest, ReadsTheFormatDefinitionsExample)
{
    const ScalaScale scale = ReadScale(kMeanquar);
    EXPECT_EQ(scale.description, "1/4-comma meantone scale. Pietro Aaron's temperament (1523)");
    ASSERT_EQ(scale.cents.size(), 12u);
    EXPECT_NEAR(scale.cents[0], 76.049, 1e-9);
    EXPECT_NEAR(scale.cents[3], 386.3137, 1e-4); // 5/4
    EXPECT_NEAR(scale.cents[7], 772.6274, 1e-4); // 25/16
    EXPECT_DOUBLE_EQ(scale.cents[11], 1200.0);
    EXPECT_TRUE(scale.names.empty());

    // Twelve notes to the octave: a keyboard temperament, named C to B from
    // the key note; the 1/1 keeps its equal-tempered pitch.
    const auto tuner = BuiltScale(kMeanquar);
    EXPECT_FALSE(tuner->NamesDegrees());
    EXPECT_NEAR(CentsBetween(261.6256, TableNote(*tuner, "E", 4).Frequency), 386.3137, 1e-3);
}

TEST(ScalaScaleTest, ReadsRatiosCentsCommentsBlankLinesAndNames)
{
    const ScalaScale scale = ReadScale("!  pentatonic.scl\r\n"
                                       "\r\n" // an empty description
                                       "5  ! pitches\r\n"
                                       "\r\n"
                                       "9/8 re\r\n"
                                       "! a comment between two pitches\r\n"
                                       "  5/4\tmi\r\n"
                                       "\r\n"
                                       "701.955 ! sol\r\n"
                                       "27/16 la\r\n"
                                       "2 do"); // a whole number is n/1; no last line end
    EXPECT_EQ(scale.description, "");
    ASSERT_EQ(scale.cents.size(), 5u);
    EXPECT_NEAR(scale.cents[0], 203.910, 1e-3);
    EXPECT_NEAR(scale.cents[1], 386.314, 1e-3);
    EXPECT_NEAR(scale.cents[2], 701.955, 1e-9);
    EXPECT_NEAR(scale.cents[3], 905.865, 1e-3);
    EXPECT_DOUBLE_EQ(scale.cents[4], 1200.0);
    // Degree 0 takes the period's name.
    EXPECT_EQ(scale.names, (std::vector<std::string>{"do", "re", "mi", "sol", "la"}));

    // Where a line carries a description rather than one short word, the
    // degrees are numbered.
    EXPECT_TRUE(ReadScale("x\n2\n3/2 perfect fifth\n2/1 octave\n").names.empty());
}

TEST(ScalaScaleTest, EqualDivisionsOf19And31AreNamedByDegreeAndOctave)
{
    for (const int steps : {19, 31})
    {
        SCOPED_TRACE(steps);
        const auto tuner = BuiltScale(EqualDivision(steps));
        EXPECT_TRUE(tuner->NamesDegrees());
        // Degree 0 on C4, the key note; eight octaves of degrees.
        EXPECT_NEAR(static_cast<double>(tuner->GetNotes().size()), 8.0 * steps, 1.0);
        const double degree5 = 261.6256 * std::pow(2.0, 5.0 / steps);
        const TunerNote found = tuner->FindNote(degree5 * std::pow(2.0, 1.3 / 1200.0));
        EXPECT_EQ(found.Name, "5");
        EXPECT_EQ(found.Octave, 4);
        EXPECT_NEAR(tuner->GetDeviationCents(found, degree5 * std::pow(2.0, 1.3 / 1200.0)), 1.3,
                    1e-3);
        // Windows half a step wide each way: the deviation never passes it.
        const double halfStep = 600.0 / steps;
        const double between = degree5 * std::pow(2.0, (halfStep - 0.01) / 1200.0);
        EXPECT_EQ(tuner->FindNote(between).Name, "5");
        EXPECT_EQ(tuner->FindNote(degree5 * std::pow(2.0, (halfStep + 0.01) / 1200.0)).Name, "6");
        // The last degree of octave 3 sits just below degree 0 of octave 4.
        const TunerNote below = tuner->FindNote(261.6256 * std::pow(2.0, -1.0 / steps));
        EXPECT_EQ(below.Name, std::to_string(steps - 1));
        EXPECT_EQ(below.Octave, 3);
    }
}

TEST(ScalaMappingTest, ReadsTheFormatDefinitionsTemplate)
{
    const KeyboardMapping mapping =
        ReadMapping("! Template for a keyboard mapping\n"
                    "!\n"
                    "! Size of map. The pattern repeats every so many keys:\n"
                    "12\n"
                    "! First MIDI note number to retune:\n"
                    "0\n"
                    "! Last MIDI note number to retune:\n"
                    "127\n"
                    "! Middle note where the first entry of the mapping is mapped to:\n"
                    "60\n"
                    "! Reference note for which frequency is given:\n"
                    "69\n"
                    "! Frequency to tune the above note to (floating point e.g. 440.0):\n"
                    "440.0\n"
                    "! Scale degree to consider as formal octave:\n"
                    "12\n"
                    "! Mapping.\n"
                    "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n");
    EXPECT_EQ(mapping.size, 12);
    EXPECT_EQ(mapping.firstKey, 0);
    EXPECT_EQ(mapping.lastKey, 127);
    EXPECT_EQ(mapping.middleKey, 60);
    EXPECT_EQ(mapping.referenceKey, 69);
    EXPECT_DOUBLE_EQ(mapping.referenceFrequency, 440.0);
    EXPECT_EQ(mapping.periodDegree, 12);
    EXPECT_EQ(mapping.degrees, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST(ScalaMappingTest, SevenNoteScaleOnTheWhiteKeysLeavesTheBlackOnesUnmapped)
{
    // Just major on the white keys; A4 (key 69, degree 5 = 5/3) at 440 Hz;
    // the mapping stops after B, leaving nothing more to map.
    const char* const justMajor = "Just major\n7\n9/8\n5/4\n4/3\n3/2\n5/3\n15/8\n2/1\n";
    const KeyboardMapping mapping =
        ReadMapping("12\n48\n84\n60\n69\n440\n7\n0\nx\n1\nx\n2\n3\nx\n4\nx\n5\nx\n6\n");
    EXPECT_EQ(mapping.degrees, (std::vector<int>{0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6}));

    const auto tuner = BuiltScale(justMajor, "A", mapping);
    EXPECT_TRUE(tuner->NamesDegrees());
    // Keys 48 to 84 hold three octaves of seven notes and one more C.
    EXPECT_EQ(tuner->GetNotes().size(), 22u);
    const TunerNote a4 = tuner->FindNote(440.0);
    EXPECT_EQ(NoteText(a4), "54");
    EXPECT_DOUBLE_EQ(a4.Frequency, 440.0);
    // C4 is 440 / (5/3); the mapping's reference, not the key note, places
    // the scale. C# has no key: 272 Hz is nearer C than D and finds C.
    EXPECT_NEAR(tuner->FindNote(264.0).Frequency, 264.0, 1e-9);
    EXPECT_EQ(NoteText(tuner->FindNote(272.0)), "04");
    EXPECT_EQ(NoteText(tuner->FindNote(297.0)), "14");
    EXPECT_EQ(NoteText(tuner->FindNote(2.0 * 495.0)), "65");
    // Nothing beyond the last key.
    EXPECT_NEAR(tuner->GetNotes().back().Frequency, 4.0 * 264.0, 1e-9); // C6, key 84
}

namespace
{
struct MalformedCase
{
    const char* what;
    const char* text;
    bool mapping;
    const char* message;
};

void PrintTo(const MalformedCase& c, std::ostream* os)
{
    *os << c.what;
}

class MalformedScalaTest : public ::testing::TestWithParam<MalformedCase>
{
};
} // namespace

TEST_P(MalformedScalaTest, IsRefusedWithItsLineNumber)
{
    const MalformedCase& c = GetParam();
    const ScalaError error =
        c.mapping ? ReadKeyboardMapping(c.text).error : ReadScalaScale(c.text).error;
    EXPECT_EQ(c.mapping ? ReadKeyboardMapping(c.text).value.has_value()
                        : ReadScalaScale(c.text).value.has_value(),
              false);
    EXPECT_EQ(error.Text(), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MalformedScalaTest,
    ::testing::Values(
        MalformedCase{"empty", "", false,
                      "line 1: the file is empty: a scale starts with its description"},
        MalformedCase{"only comments", "! a\n! b\n", false,
                      "line 2: the file is empty: a scale starts with its description"},
        MalformedCase{"no count", "name\n", false, "line 1: the number of pitches is missing"},
        MalformedCase{"count is text", "name\ntwelve\n", false,
                      "line 2: \"twelve\" is not a number of pitches"},
        MalformedCase{"negative count", "name\n-3\n", false,
                      "line 2: \"-3\" is not a number of pitches"},
        MalformedCase{"no pitches", "name\n0\n", false,
                      "line 2: a scale needs at least one pitch: its period"},
        MalformedCase{"too few", "name\n3\n9/8\n! c\n5/4\n", false,
                      "line 5: the file ends after 2 of its 3 pitches"},
        MalformedCase{"too many", "name\n1\n2/1\n\n3/1\n", false,
                      "line 5: more pitches than the 1 the scale announces"},
        MalformedCase{"not a pitch", "name\n2\n9/8\nfifth\n", false,
                      "line 4: \"fifth\" is neither a ratio nor a value in cents"},
        MalformedCase{"two points", "name\n1\n1.2.3\n", false,
                      "line 3: \"1.2.3\" is neither a ratio nor a value in cents"},
        MalformedCase{"negative ratio", "name\n1\n-3/2\n", false,
                      "line 3: \"-3/2\" is neither a ratio nor a value in cents"},
        MalformedCase{"zero ratio", "name\n2\n0/1\n2/1\n", false,
                      "line 3: the ratio 0/1 is not above 0"},
        MalformedCase{"zero denominator", "name\n1\n3/0\n", false,
                      "line 3: the ratio 3/0 is not above 0"},
        MalformedCase{"far", "name\n1\n200000.0\n", false,
                      "line 3: 200000.0 lies more than 100000 cents from 1/1"},
        MalformedCase{"period below 1/1", "name\n2\n100.0\n-5.0\n", false,
                      "line 4: the period (the last pitch, -5.0) must be above 1/1"},
        MalformedCase{"too dense", "name\n1\n0.1\n", false,
                      "line 3: the scale has more than 4096 notes per octave"},
        MalformedCase{"mapping ends early", "12\n0\n127\n", true,
                      "line 3: the file ends within the seven numbers that start a keyboard "
                      "mapping"},
        MalformedCase{"key out of range", "12\n0\n128\n", true,
                      "line 3: 128 is not a key number from 0 to 127"},
        MalformedCase{"last below first", "0\n60\n59\n", true,
                      "line 3: the last key 59 lies below the first key 60"},
        MalformedCase{"bad frequency", "0\n0\n127\n60\n69\n-440.0\n0\n", true,
                      "line 6: \"-440.0\" is not a frequency above 0 Hz"},
        MalformedCase{"bad degree", "2\n0\n127\n60\n69\n440\n2\n0\ny\n", true,
                      "line 9: \"y\" is neither a scale degree nor x"},
        MalformedCase{"more keys than the pattern", "1\n0\n127\n60\n60\n440\n1\n0\n1\n", true,
                      "line 9: more keys than the pattern's size of 1"},
        MalformedCase{"reference unmapped", "2\n0\n127\n60\n61\n440\n1\n0\nx\n", true,
                      "line 5: the reference key 61 is unmapped"},
        MalformedCase{"reference left out", "2\n0\n127\n60\n61\n440\n1\n0\n", true,
                      "line 5: the reference key 61 is unmapped"}));

TEST(ScalaScaleTest, PatternsHundredsOfOctavesApartKeepEveryTargetInItsOwnWindow)
{
    // The formal octave at degree 2725 of a seven-note scale puts each
    // repetition of the pattern hundreds of octaves from the last: the
    // windows between such targets must still be drawn, not overflow into
    // one that swallows the next target.
    const auto tuner =
        BuiltScale("major\n7\n9/8\n5/4\n4/3\n3/2\n5/3\n15/8\n2/1\n", "C",
                   ReadMapping("12\n48\n84\n60\n69\n5\n2725\n1\nx\n2\n3\nx\n4\nx\n5\nx\n6\n"));
    const std::vector<TunerNote>& notes = tuner->GetNotes();
    ASSERT_GT(notes.size(), 2u);
    EXPECT_GT(notes.back().Frequency, 1e200);
    for (const TunerNote& note : notes)
    {
        EXPECT_TRUE(std::isfinite(note.UpperLimit)) << note.Frequency;
        EXPECT_EQ(tuner->FindNote(note.Frequency).Frequency, note.Frequency);
    }
}

TEST(ScalaScaleTest, ADegreeListedTwiceIsFoundAtTheBottomOfTheRangeToo)
{
    // The octave twice: degree 2 and the next period's degree 0 coincide,
    // also on the lowest note of the table, whose window must still hold it.
    const auto tuner = BuiltScale("twice\n3\n3/2\n2/1\n2/1\n");
    const TunerNote lowest = tuner->GetNotes().front();
    EXPECT_EQ(tuner->FindNote(lowest.Frequency).Frequency, lowest.Frequency);
    for (const TunerNote& note : tuner->GetNotes())
    {
        EXPECT_FALSE(tuner->FindNote(note.Frequency).IsNoNote()) << note.Frequency;
    }
}
