#include "tuning/equal_tuner.h"
#include "tuning/just_tuner.h"
#include "tuning/meantone_tuner.h"
#include "tuning/tuner_factory.h"
#include "tuning/tuning_names.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace
{
enum class System
{
    Equal,
    Just,
    Meantone
};

System SystemOf(const Tuner& tuner)
{
    if (dynamic_cast<const JustTuner*>(&tuner) != nullptr)
    {
        return System::Just;
    }
    if (dynamic_cast<const MeantoneTuner*>(&tuner) != nullptr)
    {
        return System::Meantone;
    }
    EXPECT_NE(dynamic_cast<const EqualTuner*>(&tuner), nullptr) << "unexpected tuner type";
    return System::Equal;
}

struct NameCase
{
    std::string name;
    System expected;
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << '"' << c.name << '"';
}

class TunerFactoryTest : public ::testing::TestWithParam<NameCase>
{
};
} // namespace

TEST_P(TunerFactoryTest, CreatesTheNamedSystemOrEqualTemperament)
{
    const NameCase& c = GetParam();
    const TunerFactory factory;

    const std::unique_ptr<Tuner> tuner = factory.CreateTuner(442.0, "C", c.name);

    ASSERT_NE(tuner, nullptr);
    EXPECT_EQ(SystemOf(*tuner), c.expected) << '"' << c.name << '"';
    EXPECT_EQ(tuner->GetReferenceFrequency(), 442.0);
    EXPECT_EQ(tuner->GetKeyNote(), "C");
    EXPECT_TRUE(tuner->GetNotes().empty()) << "the caller builds the table";
}

INSTANTIATE_TEST_SUITE_P(
    Names, TunerFactoryTest,
    ::testing::Values(NameCase{TuningNames::kEqualTemperament, System::Equal},
                      NameCase{TuningNames::kJustIntonation, System::Just},
                      NameCase{TuningNames::kMeantoneTemperament, System::Meantone},
                      NameCase{"", System::Equal}, NameCase{"just intonation", System::Equal},
                      NameCase{"meantone temperament", System::Equal},
                      NameCase{"MEANTONE TEMPERAMENT", System::Equal},
                      NameCase{"Just Intonation ", System::Equal},
                      NameCase{"Meantone", System::Equal}, NameCase{"Pythagorean", System::Equal}));

// The names offered to the user are exactly the ones the factory knows.
TEST(TunerFactoryNamesTest, OfferedNamesGiveThreeDistinctSystems)
{
    const TunerFactory factory;
    ASSERT_EQ(TuningNames::kTuningSystemNames.size(), 3u);
    EXPECT_EQ(SystemOf(*factory.CreateTuner(440.0, "A", TuningNames::kTuningSystemNames[0])),
              System::Equal);
    EXPECT_EQ(SystemOf(*factory.CreateTuner(440.0, "A", TuningNames::kTuningSystemNames[1])),
              System::Just);
    EXPECT_EQ(SystemOf(*factory.CreateTuner(440.0, "A", TuningNames::kTuningSystemNames[2])),
              System::Meantone);
}
