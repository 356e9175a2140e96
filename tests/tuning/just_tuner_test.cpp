#include "tuning/equal_tuner.h"
#include "tuning/just_tuner.h"
#include "tuning/tuning_names.h"

#include "tuning_test_helpers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <ostream>
#include <string>

namespace
{
class JustTunerTargetTest : public ::testing::TestWithParam<KeyTargetCase>
{
};

class JustTunerLookupTest : public ::testing::TestWithParam<KeyLookupCase>
{
};

// 5-limit ratios of the twelve steps above the key note.
constexpr std::array<double, 12> kJustRatios = {1.0,     16.0 / 15, 9.0 / 8,   6.0 / 5,
                                                5.0 / 4, 4.0 / 3,   45.0 / 32, 3.0 / 2,
                                                8.0 / 5, 5.0 / 3,   16.0 / 9,  15.0 / 8};
} // namespace

TEST_P(JustTunerTargetTest, TargetIsTheJustPitch)
{
    const KeyTargetCase& c = GetParam();
    const auto tuner = MakeBuiltTuner<JustTuner>(440.0, c.key);

    EXPECT_NEAR(TableNote(*tuner, c.name, c.octave).Frequency, c.frequency, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Basis440, JustTunerTargetTest,
    ::testing::Values(KeyTargetCase{"A", "A", 4, 440.0}, KeyTargetCase{"A", "B", 4, 495.0},
                      KeyTargetCase{"A", "C#", 5, 550.0}, KeyTargetCase{"A", "D", 5, 586.667},
                      KeyTargetCase{"A", "E", 5, 660.0}, KeyTargetCase{"A", "C", 4, 264.0},
                      KeyTargetCase{"A", "G", 4, 391.111}, KeyTargetCase{"A", "G#", 4, 412.5},
                      KeyTargetCase{"C", "C", 4, 261.6256}, KeyTargetCase{"C", "E", 4, 327.032},
                      KeyTargetCase{"C", "G", 4, 392.438}, KeyTargetCase{"C", "A", 4, 436.043}));

TEST_P(JustTunerLookupTest, DeviationIsFromTheJustTarget)
{
    const KeyLookupCase& c = GetParam();
    const auto tuner = MakeBuiltTuner<JustTuner>(440.0, c.key);

    const TunerNote found = tuner->FindNote(c.frequency);
    EXPECT_EQ(NoteText(found), c.note);
    EXPECT_EQ(tuner->GetDeviation(found, c.frequency), c.deviation);
}

// 659.2551 Hz is the equal-tempered E5; 678.6 Hz is just inside F5's window,
// far below F5's just target.
INSTANTIATE_TEST_SUITE_P(Basis440, JustTunerLookupTest,
                         ::testing::Values(KeyLookupCase{"A", 660.0, "E5", 0},
                                           KeyLookupCase{"A", 659.2551, "E5", -1},
                                           KeyLookupCase{"A", 678.6, "F5", -63},
                                           KeyLookupCase{"C", 440.0, "A4", 15}));

// Checked against the ratios themselves, in every key: each note sits at its
// just ratio above the nearest key note below it, the key notes stay
// equal-tempered, and the windows (hence the reported names) are those of
// equal temperament.
TEST(JustTunerTest, EveryNoteIsAJustRatioAboveItsKeyNote)
{
    const auto equal = MakeBuiltTuner<EqualTuner>(440.0, "A");
    for (const char* key : TuningNames::kNoteNames)
    {
        const auto just = MakeBuiltTuner<JustTuner>(440.0, key);
        const std::vector<TunerNote>& notes = just->GetNotes();
        ASSERT_EQ(notes.size(), equal->GetNotes().size());

        double keyFrequency = 0.0;
        for (std::size_t i = 0; i < notes.size(); ++i)
        {
            const TunerNote& note = notes[i];
            const TunerNote& tempered = equal->GetNotes()[i];
            EXPECT_EQ(NoteText(note), NoteText(tempered));
            EXPECT_EQ(note.LowerLimit, tempered.LowerLimit) << key << ' ' << NoteText(note);
            EXPECT_EQ(note.UpperLimit, tempered.UpperLimit) << key << ' ' << NoteText(note);

            if (note.HarmonicStep == 0)
            {
                EXPECT_EQ(note.Frequency, tempered.Frequency) << key << ' ' << NoteText(note);
                keyFrequency = note.Frequency;
            }
            else if (keyFrequency > 0.0)
            {
                // The stored offsets are rounded to a thousandth of a cent.
                EXPECT_NEAR(
                    CentsBetween(keyFrequency * kJustRatios[note.HarmonicStep], note.Frequency),
                    0.0, 1e-3)
                    << key << ' ' << NoteText(note);
            }
        }
    }
}

TEST(JustTunerTest, DeviationsOverTheWholeRangeStayWithinTheOffsetBounds)
{
    const auto tuner = MakeBuiltTuner<JustTuner>(440.0, "D");
    for (double frequency = 15.0; frequency < 4100.0; frequency *= 1.0007)
    {
        const TunerNote found = tuner->FindNote(frequency);
        if (!found.IsNoNote())
        {
            const int deviation = tuner->GetDeviation(found, frequency);
            ASSERT_GE(deviation, -66) << frequency << " Hz";
            ASSERT_LE(deviation, 66) << frequency << " Hz";
        }
    }
}
