#include "tuning/equal_tuner.h"
#include "tuning/tuner.h"
#include "tuning/tuning_names.h"

#include "tuning_test_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace
{
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class TunerTableTest : public ::testing::Test
{
protected:
    std::unique_ptr<EqualTuner> m_tuner = MakeBuiltTuner<EqualTuner>(440.0, "A");
    const std::vector<TunerNote>& m_notes = m_tuner->GetNotes();
};
} // namespace

TEST_F(TunerTableTest, HoldsC0ToB7InChromaticOrder)
{
    ASSERT_EQ(m_notes.size(), 96u);
    for (std::size_t i = 0; i < m_notes.size(); ++i)
    {
        EXPECT_EQ(m_notes[i].Name, TuningNames::kNoteNames[i % 12]) << "entry " << i;
        EXPECT_EQ(m_notes[i].Octave, static_cast<int>(i / 12)) << "entry " << i;
        if (i > 0)
        {
            EXPECT_LT(m_notes[i - 1].Frequency, m_notes[i].Frequency) << "entry " << i;
        }
    }

    const TunerNote& c0 = m_notes.front();
    EXPECT_NEAR(c0.Frequency, 16.3516, 1e-4);
    EXPECT_NEAR(c0.LowerLimit, 15.8861, 1e-4);
    EXPECT_NEAR(c0.UpperLimit, 16.8307, 1e-4);
    const TunerNote& b7 = m_notes.back();
    EXPECT_NEAR(b7.Frequency, 3951.066, 1e-3);
    EXPECT_NEAR(b7.LowerLimit, 3838.587, 1e-3);
    EXPECT_NEAR(b7.UpperLimit, 4066.841, 1e-3);
}

TEST_F(TunerTableTest, A4IsExactlyTheBasisWithItsWindow)
{
    const TunerNote a4 = TableNote(*m_tuner, "A", 4);

    EXPECT_EQ(a4.Frequency, 440.0);
    EXPECT_NEAR(a4.LowerLimit, 427.4741, 1e-4);
    EXPECT_NEAR(a4.UpperLimit, 452.8930, 1e-4);
    EXPECT_EQ(a4.HarmonicStep, 0);
}

TEST_F(TunerTableTest, EveryNoteLiesOnTheClosedFormAndFindsItselfWithZeroDeviation)
{
    for (std::size_t i = 0; i < m_notes.size(); ++i)
    {
        const TunerNote& note = m_notes[i];
        const int semitonesFromA4 = static_cast<int>(i) - 57;
        EXPECT_NEAR(note.Frequency, 440.0 * std::pow(2.0, semitonesFromA4 / 12.0),
                    1e-12 * note.Frequency)
            << NoteText(note);

        const TunerNote found = m_tuner->FindNote(note.Frequency);
        EXPECT_EQ(NoteText(found), NoteText(note));
        EXPECT_EQ(m_tuner->GetDeviation(found, note.Frequency), 0) << NoteText(note);
    }
}

TEST_F(TunerTableTest, EveryFrequencyInsideAWindowFindsThatNoteWithinFiftyCents)
{
    for (const TunerNote& note : m_notes)
    {
        // Half cents, so that truncation is not decided by rounding.
        for (double cents = -49.5; cents <= 49.5; cents += 2.0)
        {
            const double frequency = note.Frequency * std::pow(2.0, cents / 1200.0);
            const TunerNote found = m_tuner->FindNote(frequency);
            ASSERT_EQ(NoteText(found), NoteText(note)) << frequency << " Hz";
            EXPECT_EQ(m_tuner->GetDeviation(found, frequency), static_cast<int>(cents))
                << frequency << " Hz";
        }
    }
}

// The upper limit belongs to a note; the next representable frequency
// belongs to the next note up, so no frequency between C0 and B7 is lost
// where rounding makes two windows miss each other by an ulp.
TEST_F(TunerTableTest, UpperLimitBelongsToTheNoteAndTheNextFrequencyToItsNeighbour)
{
    for (std::size_t i = 0; i < m_notes.size(); ++i)
    {
        const TunerNote& note = m_notes[i];
        EXPECT_EQ(NoteText(m_tuner->FindNote(note.UpperLimit)), NoteText(note));

        const TunerNote above = m_tuner->FindNote(std::nextafter(note.UpperLimit, kInf));
        if (i + 1 < m_notes.size())
        {
            EXPECT_EQ(NoteText(above), NoteText(m_notes[i + 1])) << "above " << NoteText(note);
        }
        else
        {
            EXPECT_TRUE(above.IsNoNote());
        }
    }
}

TEST_F(TunerTableTest, LowerLimitDoesNotBelongToTheNote)
{
    const TunerNote a4 = TableNote(*m_tuner, "A", 4);
    EXPECT_EQ(NoteText(m_tuner->FindNote(a4.LowerLimit)), "G#4");
    EXPECT_EQ(NoteText(m_tuner->FindNote(std::nextafter(a4.LowerLimit, kInf))), "A4");
    EXPECT_TRUE(m_tuner->FindNote(m_notes.front().LowerLimit).IsNoNote());
}

TEST_F(TunerTableTest, FrequenciesOutsideTheTableOrUnusableFindNoNote)
{
    for (double frequency :
         {15.0, 5000.0, 0.0, -440.0, -kInf, kInf, kNaN, std::numeric_limits<double>::denorm_min()})
    {
        const TunerNote found = m_tuner->FindNote(frequency);
        EXPECT_EQ(found.Name, "bad") << frequency;
        EXPECT_EQ(found.Frequency, 0.0) << frequency;
    }
}

TEST_F(TunerTableTest, DeviationWithoutAUsableFrequencyIsZero)
{
    const TunerNote a4 = TableNote(*m_tuner, "A", 4);
    for (double frequency : {0.0, -440.0, kInf, -kInf, kNaN})
    {
        EXPECT_EQ(m_tuner->GetDeviation(a4, frequency), 0) << frequency;
    }
    EXPECT_EQ(m_tuner->GetDeviation(TunerNote::NoNote(), 440.0), 0);
}

// The 1200th power overflows about ten octaves above the target and
// underflows about nine below; the deviation must stay exact there.
TEST_F(TunerTableTest, DeviationFarFromTheTargetDoesNotOverflow)
{
    const TunerNote a4 = TableNote(*m_tuner, "A", 4);

    EXPECT_EQ(m_tuner->GetDeviation(a4, 440.0 * 1024.0), 12000);
    EXPECT_EQ(m_tuner->GetDeviation(a4, 440.0 / 1024.0), -12000);
    // Here even the ratio to 440 Hz over- or underflows.
    for (double extreme :
         {std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()})
    {
        const double cents = 1200.0 * (std::log2(extreme) - std::log2(440.0));
        EXPECT_NEAR(m_tuner->GetDeviation(a4, extreme), cents, 1.0) << extreme;
        EXPECT_NEAR(m_tuner->GetDeviation(TunerNote(extreme, "A", 4, 0), 440.0), -cents, 1.0)
            << extreme;
    }
}

namespace
{
struct LookupCase
{
    double frequency;
    const char* note;
    int deviation;
};

void PrintTo(const LookupCase& c, std::ostream* os)
{
    *os << c.frequency << " Hz -> " << c.note << ' ' << c.deviation;
}

class TunerLookupTest : public ::testing::TestWithParam<LookupCase>
{
};
} // namespace

// Deviations are truncated toward zero: 19.56 gives 19, -19.79 gives -19.
TEST_P(TunerLookupTest, FindsNoteAndTruncatedDeviation)
{
    const LookupCase& c = GetParam();
    const auto tuner = MakeBuiltTuner<EqualTuner>(440.0, "A");

    const TunerNote found = tuner->FindNote(c.frequency);
    EXPECT_EQ(NoteText(found), c.note);
    EXPECT_EQ(tuner->GetDeviation(found, c.frequency), c.deviation);
}

INSTANTIATE_TEST_SUITE_P(Basis440, TunerLookupTest,
                         ::testing::Values(LookupCase{440.0, "A4", 0}, LookupCase{445.0, "A4", 19},
                                           LookupCase{435.0, "A4", -19},
                                           LookupCase{261.0, "C4", -4}, LookupCase{452.0, "A4", 46},
                                           LookupCase{453.0, "A#4", -49}));

TEST(TunerKeyNoteTest, IndexIsSemitonesFromTheKeyNoteUpToA)
{
    const std::vector<std::pair<std::string, int>> known = {
        {"A", 0},  {"G#", 1}, {"G", 2},  {"F#", 3}, {"F", 4},  {"E", 5},
        {"D#", 6}, {"D", 7},  {"C#", 8}, {"C", 9},  {"B", 10}, {"A#", 11}};
    for (const auto& [keyNote, index] : known)
    {
        EXPECT_EQ(Tuner::GetKeyNoteIndex(keyNote), index) << keyNote;
    }
    for (const char* unknown : {"", "c", "a", "Bb", "H", "A ", " A", "C##", "bad"})
    {
        EXPECT_EQ(Tuner::GetKeyNoteIndex(unknown), 0) << '"' << unknown << '"';
    }
}

TEST(TunerKeyNoteTest, KeyCNumbersStepsFromEveryC)
{
    const auto tuner = MakeBuiltTuner<EqualTuner>(440.0, "C");
    for (const TunerNote& note : tuner->GetNotes())
    {
        const int pitchClass = TableNote(*tuner, note.Name, 0).HarmonicStep;
        EXPECT_EQ(note.HarmonicStep, pitchClass) << NoteText(note);
        if (note.Name == "C")
        {
            EXPECT_EQ(note.HarmonicStep, 0) << NoteText(note);
        }
        if (note.Name == "A")
        {
            EXPECT_EQ(note.HarmonicStep, 9) << NoteText(note);
        }
        if (note.Name == "B")
        {
            EXPECT_EQ(note.HarmonicStep, 11) << NoteText(note);
        }
    }
}

TEST(TunerKeyNoteTest, UnknownKeyNoteBuildsTheTableOfKeyA)
{
    const auto keyA = MakeBuiltTuner<EqualTuner>(440.0, "A");
    for (const char* unknown : {"c", "", "Bb"})
    {
        const auto other = MakeBuiltTuner<EqualTuner>(440.0, unknown);
        ASSERT_EQ(other->GetNotes().size(), keyA->GetNotes().size()) << unknown;
        for (std::size_t i = 0; i < keyA->GetNotes().size(); ++i)
        {
            const TunerNote& expected = keyA->GetNotes()[i];
            const TunerNote& actual = other->GetNotes()[i];
            EXPECT_EQ(NoteText(actual), NoteText(expected)) << unknown;
            EXPECT_EQ(actual.HarmonicStep, expected.HarmonicStep) << unknown;
            EXPECT_EQ(actual.Frequency, expected.Frequency) << unknown;
        }
    }
}

TEST(TunerLifecycleTest, NoNoteBeforeTheTableIsBuiltAndRebuildingGivesTheSameTable)
{
    EqualTuner tuner(440.0, "A");
    EXPECT_TRUE(tuner.GetNotes().empty());
    EXPECT_TRUE(tuner.FindNote(440.0).IsNoNote());

    tuner.CreateNoteTable();
    const std::vector<TunerNote> first = tuner.GetNotes();
    tuner.CreateNoteTable();
    ASSERT_EQ(tuner.GetNotes().size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i)
    {
        EXPECT_EQ(tuner.GetNotes()[i].Frequency, first[i].Frequency);
    }
}

namespace
{
class TunerUnusableBasisTest : public ::testing::TestWithParam<double>
{
};
} // namespace

// Such a basis must still build a table in bounded time and then find no
// note anywhere, rather than loop or match garbage.
TEST_P(TunerUnusableBasisTest, EveryLookupFindsNoNote)
{
    const auto tuner = MakeBuiltTuner<EqualTuner>(GetParam(), "C");

    EXPECT_EQ(tuner->GetNotes().size(), 96u);
    for (double frequency = 1.0; frequency < 1e6; frequency *= 1.01)
    {
        ASSERT_TRUE(tuner->FindNote(frequency).IsNoNote()) << frequency << " Hz";
    }
    for (double frequency : {std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min(), 0.0, -440.0})
    {
        EXPECT_TRUE(tuner->FindNote(frequency).IsNoNote()) << frequency << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P(ZeroNegativeOrNotFinite, TunerUnusableBasisTest,
                         ::testing::Values(0.0, -440.0, kNaN, kInf, -kInf));

namespace
{
class TunerExtremeBasisTest : public ::testing::TestWithParam<double>
{
};
} // namespace

// Near the ends of the double range some targets overflow to infinity or
// underflow to zero; whatever is found must still give a sane deviation.
TEST_P(TunerExtremeBasisTest, FoundNotesGiveDeviationsWithinTheirWindow)
{
    const double basis = GetParam();
    const auto tuner = MakeBuiltTuner<EqualTuner>(basis, "A");

    int found = 0;
    for (double factor = 1.0 / 64.0; factor <= 64.0; factor *= 1.003)
    {
        const double frequency = basis * factor;
        const TunerNote note = tuner->FindNote(frequency);
        if (note.IsNoNote())
        {
            continue;
        }
        ++found;
        const int deviation = tuner->GetDeviation(note, frequency);
        EXPECT_GE(deviation, -100) << frequency << " Hz in " << NoteText(note);
        EXPECT_LE(deviation, 100) << frequency << " Hz in " << NoteText(note);
    }
    EXPECT_GT(found, 0);
}

INSTANTIATE_TEST_SUITE_P(NearTheDoubleLimits, TunerExtremeBasisTest,
                         ::testing::Values(1e307, std::numeric_limits<double>::max(), 1e-300,
                                           1e-310));
