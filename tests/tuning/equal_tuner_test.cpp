#include "tuning/equal_tuner.h"

#include "tuning_test_helpers.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>

namespace
{
struct TargetCase
{
    double basis;
    const char* name;
    int octave;
    double frequency;
};

void PrintTo(const TargetCase& c, std::ostream* os)
{
    *os << "basis " << c.basis << ": " << c.name << c.octave << " = " << c.frequency;
}

class EqualTunerTargetTest : public ::testing::TestWithParam<TargetCase>
{
};
} // namespace

TEST_P(EqualTunerTargetTest, TargetFollowsTheBasis)
{
    const TargetCase& c = GetParam();
    const auto tuner = MakeBuiltTuner<EqualTuner>(c.basis, "A");

    EXPECT_NEAR(TableNote(*tuner, c.name, c.octave).Frequency, c.frequency, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    KnownPitches, EqualTunerTargetTest,
    ::testing::Values(TargetCase{440.0, "A", 4, 440.0}, TargetCase{440.0, "A", 3, 220.0},
                      TargetCase{440.0, "A", 5, 880.0}, TargetCase{440.0, "A#", 4, 466.1638},
                      TargetCase{440.0, "C", 4, 261.6256}, TargetCase{440.0, "E", 4, 329.6276},
                      TargetCase{442.0, "C", 4, 262.8148}, TargetCase{442.0, "A", 4, 442.0}));

// The key note numbers the scale steps but moves no frequency.
TEST(EqualTunerTest, KeyNoteChangesStepsOnly)
{
    const auto keyA = MakeBuiltTuner<EqualTuner>(440.0, "A");
    for (const char* key : {"F#", "C", "not a note"})
    {
        const auto other = MakeBuiltTuner<EqualTuner>(440.0, key);
        ASSERT_EQ(other->GetNotes().size(), keyA->GetNotes().size());
        for (std::size_t i = 0; i < keyA->GetNotes().size(); ++i)
        {
            EXPECT_EQ(other->GetNotes()[i].Frequency, keyA->GetNotes()[i].Frequency) << key;
            EXPECT_EQ(other->GetNotes()[i].LowerLimit, keyA->GetNotes()[i].LowerLimit) << key;
            EXPECT_EQ(other->GetNotes()[i].UpperLimit, keyA->GetNotes()[i].UpperLimit) << key;
        }
    }
    EXPECT_EQ(TableNote(*MakeBuiltTuner<EqualTuner>(440.0, "F#"), "A", 4).HarmonicStep, 3);
}
