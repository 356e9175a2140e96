#include "tuning/transposition.h"

#include <charconv>
#include <cstddef>
#include <string_view>
#include <system_error>

namespace
{
// Semitones from concert pitch up to the written note, in the order of
// kKeys: an instrument in X sounds X when C is written, so a concert C is
// written the interval from X up to C.
constexpr std::array<int, Transpositions::kKeys.size()> kKeySemitones = {0, 2, 9, 7, 3, 5, -2};
} // namespace

namespace Transpositions
{
std::optional<int> Parse(const std::string& text)
{
    for (std::size_t i = 0; i < kKeys.size(); ++i)
    {
        if (text == kKeys[i])
        {
            return kKeySemitones[i];
        }
    }

    // from_chars takes a minus sign but no plus; a player writes "+5" for
    // "five up", so one leading plus is allowed (not "+-5").
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+')
    {
        digits.remove_prefix(1);
        if (!digits.empty() && digits.front() == '-')
        {
            return std::nullopt;
        }
    }
    if (digits.empty())
    {
        return std::nullopt;
    }
    int value = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    if (error != std::errc() || stop != end)
    {
        return std::nullopt;
    }
    if (value < kLowest || value > kHighest)
    {
        return std::nullopt;
    }
    return value;
}
} // namespace Transpositions
