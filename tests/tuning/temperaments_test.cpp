#include "tuning/equal_tuner.h"
#include "tuning/table_tuner.h"
#include "tuning/tuning_names.h"
#include "tuning/tuning_table.h"

#include "tuning_test_helpers.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>

namespace
{
constexpr std::array<const char*, 12> kPitchClasses = {"C",  "C#", "D",  "D#", "E",  "F",
                                                       "F#", "G",  "G#", "A",  "A#", "B"};

std::unique_ptr<TableTuner> BuiltTemperament(const char* name, const char* key,
                                             double basis = 440.0)
{
    auto tuner = std::make_unique<TableTuner>(basis, key, *TemperamentTable(name));
    tuner->CreateNoteTable();
    return tuner;
}

// Cents of the twelve notes above C as the sources print them (the Scala
// scale archive, Wikipedia, Barbour's "Tuning and Temperament").
struct PublishedTable
{
    const char* name;
    std::array<double, 12> cents;
};

void PrintTo(const PublishedTable& table, std::ostream* os)
{
    *os << table.name;
}

class PublishedTableTest : public ::testing::TestWithParam<PublishedTable>
{
};
} // namespace

TEST_P(PublishedTableTest, TargetsAboveTheKeyNoteAreThePublishedCents)
{
    const PublishedTable& table = GetParam();
    const auto tuner = BuiltTemperament(table.name, "C");
    // The key note keeps its equal-tempered pitch, as in just intonation.
    const double c4 = TableNote(*tuner, "C", 4).Frequency;
    EXPECT_NEAR(c4, 261.6256, 1e-4);
    for (std::size_t step = 0; step < 12; ++step)
    {
        SCOPED_TRACE(kPitchClasses[step]);
        EXPECT_NEAR(CentsBetween(c4, TableNote(*tuner, kPitchClasses[step], 4).Frequency),
                    table.cents[step], 5e-4);
        // Every octave repeats the pattern.
        EXPECT_NEAR(CentsBetween(TableNote(*tuner, kPitchClasses[step], 4).Frequency,
                                 TableNote(*tuner, kPitchClasses[step], 6).Frequency),
                    2400.0, 1e-6);
    }
    EXPECT_EQ(tuner->GetNotes().size(), 96u);
}

INSTANTIATE_TEST_SUITE_P(
    BuiltIns, PublishedTableTest,
    ::testing::Values(PublishedTable{TuningNames::kPythagorean,
                                     {0, 113.685, 203.910, 294.135, 407.820, 498.045, 611.730,
                                      701.955, 815.640, 905.865, 996.090, 1109.775}},
                      PublishedTable{TuningNames::kSixthCommaMeantone,
                                     {0, 88.594, 196.741, 304.888, 393.482, 501.629, 590.224,
                                      698.371, 786.965, 895.112, 1003.259, 1091.853}},
                      PublishedTable{TuningNames::kFifthCommaMeantone,
                                     {0, 83.576, 195.307, 307.039, 390.615, 502.346, 585.922,
                                      697.654, 781.230, 892.961, 1004.693, 1088.269}},
                      PublishedTable{TuningNames::kWerckmeister3,
                                     {0, 90.225, 192.180, 294.135, 390.225, 498.045, 588.270,
                                      696.090, 792.180, 888.270, 996.090, 1092.180}},
                      PublishedTable{TuningNames::kKirnberger3,
                                     {0, 90.225, 193.157, 294.135, 386.314, 498.045, 590.224,
                                      696.578, 792.180, 889.735, 996.090, 1088.269}},
                      PublishedTable{TuningNames::kVallotti,
                                     {0, 94.135, 196.090, 298.045, 392.180, 501.955, 592.180,
                                      698.045, 796.090, 894.135, 1000.000, 1090.225}},
                      PublishedTable{TuningNames::kYoung,
                                     {0, 90.225, 196.090, 294.135, 392.180, 498.045, 588.270,
                                      698.045, 792.180, 894.135, 996.090, 1090.225}},
                      PublishedTable{TuningNames::kKellner,
                                     {0, 90.225, 194.526, 294.135, 389.052, 498.045, 588.270,
                                      697.263, 792.180, 891.789, 996.090, 1091.007}}));

// How each temperament is made, checked on the built tables independently of
// the printed cents: the fifths around the circle from C, each pure or
// narrowed by its share of a comma.
TEST(TemperamentTest, FifthsAreNarrowedAsTheTemperamentPrescribes)
{
    const double pure = 1200.0 * std::log2(1.5);
    const double pythagoreanComma = 1200.0 * std::log2(std::pow(3.0, 12) / std::pow(2.0, 19));
    const double syntonicComma = 1200.0 * std::log2(81.0 / 80.0);
    const double schisma = pythagoreanComma - syntonicComma;
    // Circle of fifths from C: C G D A E B F# C# G# D# A# F (back to C).
    const std::array<int, 12> circle = {0, 7, 2, 9, 4, 11, 6, 1, 8, 3, 10, 5};
    struct Case
    {
        const char* name;
        // Narrowing of each fifth of the circle, from C-G to F-C.
        std::array<double, 12> narrowedBy;
    };
    const double w = pythagoreanComma / 4;
    const double k = syntonicComma / 4;
    const double v = pythagoreanComma / 6;
    const double e = pythagoreanComma / 5;
    const Case cases[] = {
        {TuningNames::kWerckmeister3, {w, w, w, 0, 0, w, 0, 0, 0, 0, 0, 0}},
        {TuningNames::kKirnberger3, {k, k, k, k, 0, 0, schisma, 0, 0, 0, 0, 0}},
        {TuningNames::kVallotti, {v, v, v, v, v, 0, 0, 0, 0, 0, 0, v}},
        {TuningNames::kYoung, {v, v, v, v, v, v, 0, 0, 0, 0, 0, 0}},
        {TuningNames::kKellner, {e, e, e, e, 0, e, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto tuner = BuiltTemperament(c.name, "C");
        for (std::size_t i = 0; i < 12; ++i)
        {
            const int from = circle[i];
            const int to = circle[(i + 1) % 12];
            // The upper note an octave up where the fifth crosses B to C.
            const double low = TableNote(*tuner, kPitchClasses[from], 3).Frequency;
            const double high = TableNote(*tuner, kPitchClasses[to], to < from ? 4 : 3).Frequency;
            EXPECT_NEAR(CentsBetween(low, high), pure - c.narrowedBy[i], 2e-3)
                << kPitchClasses[from] << "-" << kPitchClasses[to];
        }
    }
}

TEST(TemperamentTest, AnotherKeyNoteMovesTheTemperamentToIt)
{
    // In G, Werckmeister's pure-fifth pattern starts on G: its G keeps the
    // equal-tempered pitch and its fifth above, D, is G's narrowed one.
    const auto inG = BuiltTemperament(TuningNames::kWerckmeister3, "G");
    const double g4 = TableNote(*inG, "G", 4).Frequency;
    EXPECT_NEAR(g4, 391.9954, 1e-4);
    EXPECT_NEAR(CentsBetween(g4, TableNote(*inG, "D", 5).Frequency), 696.090, 5e-4);
    EXPECT_NEAR(CentsBetween(g4, TableNote(*inG, "B", 4).Frequency), 390.225, 5e-4);
}

TEST(TemperamentTest, WindowsReachHalfwayToTheNeighbouringTargets)
{
    // Pythagorean in C puts G#4 at 815.64 and A4 at 905.865 cents above C4.
    // 860 cents lies in A's equal-tempered window but nearer G#: the
    // table's windows follow its own targets.
    const auto tuner = BuiltTemperament(TuningNames::kPythagorean, "C");
    const double c4 = TableNote(*tuner, "C", 4).Frequency;
    const double frequency = c4 * std::pow(2.0, 860.0 / 1200.0);
    const TunerNote found = tuner->FindNote(frequency);
    EXPECT_EQ(NoteText(found), "G#4");
    EXPECT_NEAR(tuner->GetDeviationCents(found, frequency), 860.0 - 815.640, 1e-3);
    EXPECT_EQ(tuner->GetDeviation(found, frequency), 44);
    EXPECT_EQ(NoteText(tuner->FindNote(c4 * std::pow(2.0, 861.0 / 1200.0))), "A4");
}

TEST(TemperamentTest, UnknownNamesHaveNoTable)
{
    EXPECT_FALSE(TemperamentTable("Werckmeister"));
    EXPECT_FALSE(TemperamentTable(TuningNames::kEqualTemperament));
    EXPECT_FALSE(TemperamentTable(TuningNames::kStretchedEqual));
}

TEST(StretchedEqualTest, NoStretchIsEqualTemperamentNoteForNote)
{
    auto stretched = std::make_unique<TableTuner>(442.0, "A", StretchedEqualTable(0.0));
    stretched->CreateNoteTable();
    const auto equal = MakeBuiltTuner<EqualTuner>(442.0, "A");
    ASSERT_EQ(stretched->GetNotes().size(), equal->GetNotes().size());
    for (std::size_t i = 0; i < equal->GetNotes().size(); ++i)
    {
        const TunerNote& s = stretched->GetNotes()[i];
        const TunerNote& e = equal->GetNotes()[i];
        EXPECT_EQ(NoteText(s), NoteText(e));
        EXPECT_NEAR(s.Frequency / e.Frequency, 1.0, 1e-12);
        EXPECT_NEAR(s.LowerLimit / e.LowerLimit, 1.0, 1e-12);
    }
}

TEST(StretchedEqualTest, EveryOctaveFromA4IsWidenedByTheStretch)
{
    // 2 cents an octave: A4 stays on the reference, A7 is 6 cents high, A1
    // 6 cents low, and E5 (7/12 of an octave up) 7/6 of a cent high.
    auto tuner = std::make_unique<TableTuner>(440.0, "C", StretchedEqualTable(2.0));
    tuner->CreateNoteTable();
    EXPECT_DOUBLE_EQ(TableNote(*tuner, "A", 4).Frequency, 440.0);
    EXPECT_NEAR(CentsBetween(3520.0, TableNote(*tuner, "A", 7).Frequency), 6.0, 1e-9);
    EXPECT_NEAR(CentsBetween(55.0, TableNote(*tuner, "A", 1).Frequency), -6.0, 1e-9);
    EXPECT_NEAR(CentsBetween(659.2551, TableNote(*tuner, "E", 5).Frequency), 7.0 / 6.0, 1e-4);
    EXPECT_EQ(tuner->GetNotes().size(), 96u);
    EXPECT_FALSE(tuner->NamesDegrees());
}

TEST(TableTunerTest, UnusableReferenceOrPeriodFindsNoNote)
{
    for (const double basis : {0.0, -440.0, std::nan(""), HUGE_VAL})
    {
        auto tuner =
            std::make_unique<TableTuner>(basis, "C", *TemperamentTable(TuningNames::kKellner));
        tuner->CreateNoteTable();
        EXPECT_TRUE(tuner->GetNotes().empty());
        EXPECT_TRUE(tuner->FindNote(440.0).IsNoNote());
    }
    // A period so small the table would hold millions of notes.
    auto fine = std::make_unique<TableTuner>(440.0, "C", StretchedEqualTable(-1199.99));
    fine->CreateNoteTable();
    EXPECT_TRUE(fine->GetNotes().empty());
}
