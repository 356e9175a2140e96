#include "core/number_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
TEST(ParseLeadingIntTest, ReadsLeadingDigitsLikeStrtol)
{
    const struct
    {
        const char* text;
        int value;
    } cases[] = {
        {"4096", 4096},
        {"  16384", 16384},
        {"4096 samples", 4096},
        {"+12", 12},
        {"-60", -60},
        {"1.5e3", 1},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"- 5", 0},
        {"2147483647", std::numeric_limits<int>::max()},
        {"2147483648", std::numeric_limits<int>::max()},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"-99999999999999999999999", std::numeric_limits<int>::min()},
        {"99999999999999999999999", std::numeric_limits<int>::max()},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(ParseLeadingInt(c.text), c.value) << '"' << c.text << '"';
    }
}
} // namespace
