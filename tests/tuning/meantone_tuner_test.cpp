#include "tuning/equal_tuner.h"
#include "tuning/meantone_tuner.h"
#include "tuning/tuning_names.h"

#include "tuning_test_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <ostream>
#include <string>

namespace
{
class MeantoneTunerTargetTest : public ::testing::TestWithParam<KeyTargetCase>
{
};

class MeantoneTunerLookupTest : public ::testing::TestWithParam<KeyLookupCase>
{
};
} // namespace

TEST_P(MeantoneTunerTargetTest, TargetIsTheMeantonePitch)
{
    const KeyTargetCase& c = GetParam();
    const auto tuner = MakeBuiltTuner<MeantoneTuner>(440.0, c.key);

    EXPECT_NEAR(TableNote(*tuner, c.name, c.octave).Frequency, c.frequency, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Basis440, MeantoneTunerTargetTest,
    ::testing::Values(KeyTargetCase{"A", "A", 4, 440.0}, KeyTargetCase{"A", "C#", 5, 549.999},
                      KeyTargetCase{"A", "E", 5, 657.954}, KeyTargetCase{"A", "C", 4, 263.181},
                      KeyTargetCase{"A", "G#", 4, 411.220}, KeyTargetCase{"C", "C", 4, 261.6256},
                      KeyTargetCase{"C", "E", 4, 327.031}, KeyTargetCase{"C", "G", 4, 391.222},
                      KeyTargetCase{"C", "G#", 4, 408.791}, KeyTargetCase{"C", "A", 4, 437.400}));

TEST_P(MeantoneTunerLookupTest, DeviationIsFromTheMeantoneTarget)
{
    const KeyLookupCase& c = GetParam();
    const auto tuner = MakeBuiltTuner<MeantoneTuner>(440.0, c.key);

    const TunerNote found = tuner->FindNote(c.frequency);
    EXPECT_EQ(NoteText(found), c.note);
    EXPECT_EQ(tuner->GetDeviation(found, c.frequency), c.deviation);
}

// 400 Hz lies in G4's equal-tempered window, well above its target.
INSTANTIATE_TEST_SUITE_P(Basis440, MeantoneTunerLookupTest,
                         ::testing::Values(KeyLookupCase{"C", 440.0, "A4", 10},
                                           KeyLookupCase{"C", 415.3, "G#4", 27},
                                           KeyLookupCase{"C", 400.0, "G4", 38},
                                           KeyLookupCase{"A", 440.0, "A4", 0}));

// The defining property, checked in every key: along the chain of fifths
// (three below the key note to eight above) each fifth is narrowed to
// 1200 * log2(5) / 4 cents and each major third of four chained fifths is a
// pure 5/4. The key note stays equal-tempered and the windows do not move.
TEST(MeantoneTunerTest, ChainedFifthsAreTemperedAndTheirThirdsPure)
{
    const double meantoneFifth = 1200.0 * std::log2(5.0) / 4.0;
    const double pureThird = 1200.0 * std::log2(5.0 / 4.0);
    // Scale steps in chain order, from three fifths below the key note.
    const int chain[] = {3, 10, 5, 0, 7, 2, 9, 4, 11, 6, 1, 8};
    const auto equal = MakeBuiltTuner<EqualTuner>(440.0, "A");

    for (const char* key : TuningNames::kNoteNames)
    {
        const auto tuner = MakeBuiltTuner<MeantoneTuner>(440.0, key);
        const std::vector<TunerNote>& notes = tuner->GetNotes();
        ASSERT_EQ(notes.size(), 96u);

        // Within octave 3 and the next, find a step's note at or above `from`.
        auto pitchOfStepAbove = [&](double from, int step)
        {
            for (const TunerNote& note : notes)
            {
                if (note.HarmonicStep == step && note.Frequency >= from)
                {
                    return note.Frequency;
                }
            }
            return 0.0;
        };
        const double start = TableNote(*tuner, "C", 3).Frequency;
        for (int i = 0; i + 1 < 12; ++i)
        {
            const double low = pitchOfStepAbove(start, chain[i]);
            const double fifth = pitchOfStepAbove(low * 1.3, chain[i + 1]);
            EXPECT_NEAR(CentsBetween(low, fifth), meantoneFifth, 0.011) << key << " link " << i;
            if (i + 4 < 12)
            {
                const double third = pitchOfStepAbove(low * 1.1, chain[i + 4]);
                EXPECT_NEAR(CentsBetween(low, third), pureThird, 0.011) << key << " link " << i;
            }
        }

        for (std::size_t i = 0; i < notes.size(); ++i)
        {
            EXPECT_EQ(notes[i].LowerLimit, equal->GetNotes()[i].LowerLimit) << key;
            if (notes[i].HarmonicStep == 0)
            {
                EXPECT_EQ(notes[i].Frequency, equal->GetNotes()[i].Frequency) << key;
            }
        }
    }
}

TEST(MeantoneTunerTest, DeviationsOverTheWholeRangeStayWithinTheOffsetBounds)
{
    const auto tuner = MakeBuiltTuner<MeantoneTuner>(440.0, "C");
    for (double frequency = 15.0; frequency < 4100.0; frequency *= 1.0007)
    {
        const TunerNote found = tuner->FindNote(frequency);
        if (!found.IsNoNote())
        {
            const int deviation = tuner->GetDeviation(found, frequency);
            ASSERT_GE(deviation, -61) << frequency << " Hz";
            ASSERT_LE(deviation, 78) << frequency << " Hz";
        }
    }
}
