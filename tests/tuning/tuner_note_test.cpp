#include "tuning/tuner_note.h"
#include "tuning/tuning_names.h"

#include <gtest/gtest.h>

#include <string>

TEST(TunerNoteTest, WindowIsFiftyCentsEitherSideOfTheConstructedFrequency)
{
    const TunerNote a4(440.0, "A", 4, 0);

    EXPECT_DOUBLE_EQ(a4.Frequency, 440.0);
    EXPECT_NEAR(a4.LowerLimit, 427.4741, 1e-4);
    EXPECT_NEAR(a4.UpperLimit, 452.8930, 1e-4);
    EXPECT_EQ(a4.Name, "A");
    EXPECT_EQ(a4.Octave, 4);
    EXPECT_EQ(a4.HarmonicStep, 0);
}

TEST(TunerNoteTest, NoNoteIsNamedBadWithAllFrequenciesZero)
{
    const TunerNote none = TunerNote::NoNote();

    EXPECT_EQ(none.Name, "bad");
    EXPECT_TRUE(none.IsNoNote());
    EXPECT_EQ(none.Frequency, 0.0);
    EXPECT_EQ(none.LowerLimit, 0.0);
    EXPECT_EQ(none.UpperLimit, 0.0);
    EXPECT_EQ(none.Octave, 0);
    EXPECT_EQ(none.HarmonicStep, 0);
    EXPECT_FALSE(TunerNote(440.0, "A", 4, 0).IsNoNote());
}

// Twelve steps in either direction walk the whole name cycle, change the
// octave only between B and C, wrap the harmonic step and land an octave away.
TEST(TunerNoteTest, TwelveNeighbourStepsWalkTheChromaticCycle)
{
    const TunerNote c4(261.6256, "C", 4, 3);

    TunerNote up = c4;
    TunerNote down = c4;
    for (int i = 1; i <= 12; ++i)
    {
        up = up.GetNeighbour(TunerNote::kUp);
        down = down.GetNeighbour(TunerNote::kDown);

        EXPECT_EQ(up.Name, TuningNames::kNoteNames[i % 12]) << "step " << i;
        EXPECT_EQ(up.Octave, i < 12 ? 4 : 5) << "step " << i;
        EXPECT_EQ(up.HarmonicStep, (3 + i) % 12) << "step " << i;
        EXPECT_EQ(down.Name, TuningNames::kNoteNames[(12 - i) % 12]) << "step " << i;
        EXPECT_EQ(down.Octave, 3) << "step " << i;
        EXPECT_EQ(down.HarmonicStep, (3 - i + 12) % 12) << "step " << i;
    }
    EXPECT_NEAR(up.Frequency, 2.0 * c4.Frequency, 1e-9);
    EXPECT_NEAR(down.Frequency, 0.5 * c4.Frequency, 1e-9);
    // The neighbour's window is its own, not a shifted copy of the old one.
    const TunerNote cSharp = c4.GetNeighbour(TunerNote::kUp);
    EXPECT_DOUBLE_EQ(cSharp.UpperLimit, TunerNote(cSharp.Frequency, "C#", 4, 4).UpperLimit);
}

TEST(TunerNoteTest, NeighbourOfAnUnnamedNoteIsNoNote)
{
    EXPECT_TRUE(TunerNote::NoNote().GetNeighbour(TunerNote::kUp).IsNoNote());
    EXPECT_TRUE(TunerNote(440.0, "a", 4, 0).GetNeighbour(TunerNote::kDown).IsNoNote());
}

TEST(TunerNoteTest, UnknownDirectionLeavesTheNoteUnchanged)
{
    const TunerNote a4(440.0, "A", 4, 0);
    for (int direction : {-1, 2, 100})
    {
        const TunerNote same = a4.GetNeighbour(direction);
        EXPECT_EQ(same.Name, "A");
        EXPECT_EQ(same.Octave, 4);
        EXPECT_EQ(same.Frequency, 440.0);
    }
}

TEST(TunerNoteTest, OrderingComparesFrequencyOnly)
{
    const TunerNote low(100.0, "G", 2, 0);
    const TunerNote high(200.0, "C", 1, 5);
    const TunerNote sameAsLow(100.0, "A", 7, 9);

    EXPECT_TRUE(low < high);
    EXPECT_FALSE(high < low);
    EXPECT_FALSE(low < sameAsLow);
    EXPECT_FALSE(sameAsLow < low);
}
