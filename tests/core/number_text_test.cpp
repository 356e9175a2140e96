#include "core/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <utility>

namespace
{
TEST(NumberText, FormatsLikeADefaultStream)
{
    const std::pair<double, const char*> cases[] = {
        {440.0, "440"}, {442.5, "442.5"},           {44100.0, "44100"}, {-60.0, "-60"},
        {0.01, "0.01"}, {440.123456789, "440.123"}, {1e-7, "1e-07"},    {1234567.0, "1.23457e+06"},
    };
    for (const auto& [value, text] : cases)
    {
        EXPECT_EQ(FormatNumber(value), text);
    }
}

TEST(NumberText, FixedDecimalsForTheLevelReadout)
{
    const std::pair<double, const char*> cases[] = {
        {-23.4567, "-23.5"}, {-0.04, "0.0"},      {0.0, "0.0"}, {-100.0, "-100.0"},
        {3.25, "3.2"},       {-INFINITY, "-inf"}, {NAN, "nan"},
    };
    for (const auto& [value, text] : cases)
    {
        EXPECT_EQ(FormatFixed(value, 1), text) << value;
    }
}

TEST(NumberText, LeadingNumberTakesTheLongestPrefixOrZero)
{
    const std::pair<const char*, double> cases[] = {
        {"432Hz", 432.0}, {"1.5e3", 1500.0}, {"  442.5", 442.5}, {"abc", 0.0},        {"", 0.0},
        {"+7", 7.0},      {"-0.5x", -0.5},   {"1e", 1.0},        {"1e999", HUGE_VAL},
    };
    for (const auto& [text, value] : cases)
    {
        EXPECT_EQ(ParseLeadingNumber(text), value) << text;
    }

    // Out of range either way, as strtod saturates. The sign of the exponent
    // does not decide it: many digits before it overflow with "e-10", many
    // zeros after the point underflow with "e10".
    const std::string zeros(400, '0');
    const std::pair<std::string, double> beyond[] = {
        {"1" + zeros + "e-10", HUGE_VAL},
        {"-1" + zeros + "e-10", -HUGE_VAL},
        {"1e-400", 0.0},
        {"0." + zeros + "1e10", 0.0},
        {"2e-310", 2e-310},
        {"-1e999x", -HUGE_VAL},
    };
    for (const auto& [text, value] : beyond)
    {
        EXPECT_EQ(ParseLeadingNumber(text), value) << text;
        double whole = 0.0;
        EXPECT_EQ(ParseWholeDouble(text, whole), text.back() != 'x') << text;
    }
}

TEST(NumberText, WholeParsersRejectTrailingTextAndAreLocaleIndependent)
{
    // A GUI toolkit may switch LC_NUMERIC to a locale with a decimal comma.
    const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    double d = -1;
    EXPECT_TRUE(ParseWholeDouble(" 0.02 ", d));
    EXPECT_EQ(d, 0.02);
    EXPECT_EQ(FormatNumber(0.02), "0.02");
    if (previous)
    {
        std::setlocale(LC_NUMERIC, "C");
    }

    for (const char* bad : {"abc", "60Hz", "", "1,5", "--1", "+-1", "+"})
    {
        double value = 123;
        EXPECT_FALSE(ParseWholeDouble(bad, value)) << bad;
        EXPECT_EQ(value, 123);
    }
    int i = 0;
    EXPECT_TRUE(ParseWholeInt32("4096", i));
    EXPECT_EQ(i, 4096);
    for (const char* bad : {"12.5", "4096x", "99999999999", "", " +-8", "+", "++1"})
    {
        int value = 7;
        EXPECT_FALSE(ParseWholeInt32(bad, value)) << bad;
        EXPECT_EQ(value, 7);
    }
}
// What someone types into the settings file by hand: a decimal comma, and a
// switch as a word.
TEST(NumberText, HandTypedFileValues)
{
    const std::pair<const char*, double> numbers[] = {
        {"442,5", 442.5}, {" -62,5 ", -62.5}, {"0,02", 0.02}, {"1e3", 1000.0}, {"440", 440.0}};
    for (const auto& [text, expected] : numbers)
    {
        double value = 0.0;
        EXPECT_TRUE(ParseFileNumber(text, value)) << text;
        EXPECT_EQ(value, expected) << text;
    }
    // A comma beside a point, or more than one, is no decimal mark.
    for (const char* bad : {"1,000.5", "1,2,5", ",", "4 42,5", "abc"})
    {
        double value = 123;
        EXPECT_FALSE(ParseFileNumber(bad, value)) << bad;
        EXPECT_EQ(value, 123) << bad;
    }

    for (const char* on : {"1", "true", "TRUE", " Yes ", "on"})
    {
        bool value = false;
        EXPECT_TRUE(ParseSwitch(on, value)) << on;
        EXPECT_TRUE(value) << on;
    }
    for (const char* off : {"0", "false", "No", "OFF\t"})
    {
        bool value = true;
        EXPECT_TRUE(ParseSwitch(off, value)) << off;
        EXPECT_FALSE(value) << off;
    }
    for (const char* bad : {"", "2", "-1", "y", "enabled", "truex"})
    {
        bool value = true;
        EXPECT_FALSE(ParseSwitch(bad, value)) << bad;
        EXPECT_TRUE(value) << bad;
    }
}
} // namespace
