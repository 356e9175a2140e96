// Numbers on screen follow the language shown; the settings file does not.
#include "core/shown_number.h"
#include "support/memory_catalogue.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// gettext keeps a text with a context as "context\4text".
const std::string kDecimalMark = std::string("decimal mark") + '\x04' + ".";

TEST(ShownNumber, GermanShowsAndReadsTheDecimalComma)
{
    MemoryTranslations german({{kDecimalMark, ","}});
    ASSERT_TRUE(german.Loaded());
    EXPECT_EQ(DecimalMark(), ",");
    EXPECT_EQ(ShownNumber(442.5), "442,5");
    EXPECT_EQ(ShownNumber(440.0), "440");
    EXPECT_EQ(ShownNumber(1234567.0), "1,23457e+06");
    EXPECT_EQ(ShownFixed(-23.44, 1), "-23,4");

    const struct
    {
        const char* typed;
        double read;
    } cases[] = {
        {"442,5", 442.5}, {"442.5", 442.5}, {" 442,5 Hz", 442.5}, {"-0,25", -0.25},
        {"1,5,3", 1.5},   {",5", 0.5},      {"abc", 0.0},         {"", 0.0},
    };
    for (const auto& c : cases)
    {
        EXPECT_DOUBLE_EQ(ParseTypedNumber(c.typed), c.read) << c.typed;
    }
}

TEST(ShownNumber, EnglishKeepsThePointAndReadsACommaAsTheEndOfTheNumber)
{
    // No catalogue: the program's own texts.
    EXPECT_EQ(DecimalMark(), ".");
    EXPECT_EQ(ShownNumber(442.5), "442.5");
    EXPECT_DOUBLE_EQ(ParseTypedNumber("442.5"), 442.5);
    EXPECT_DOUBLE_EQ(ParseTypedNumber("442,5"), 442.0);
}

TEST(ShownNumber, AMarkThatIsNotOneCharacterIsIgnored)
{
    MemoryTranslations broken({{kDecimalMark, ", "}});
    ASSERT_TRUE(broken.Loaded());
    EXPECT_EQ(DecimalMark(), ".");
    EXPECT_EQ(ShownNumber(442.5), "442.5");
}
} // namespace
