#include "core/number_text.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale>
#include <sstream>

namespace
{
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

struct Span
{
    const char* begin;
    const char* end;
};

Span Trimmed(const std::string& text)
{
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    while (begin < end && IsSpace(*begin))
    {
        ++begin;
    }
    while (end > begin && IsSpace(*(end - 1)))
    {
        --end;
    }
    return {begin, end};
}

// std::from_chars is locale-independent but, unlike strtod, rejects a
// leading '+'; the sign is therefore taken off first. Returns the end of
// the converted text, or `begin` when nothing converts.
const char* ParseDouble(const char* begin, const char* end, double& value)
{
    const char* digits = begin;
    if (digits < end && *digits == '+' && digits + 1 < end && digits[1] != '-')
    {
        ++digits;
    }
    double parsed = 0.0;
    const auto [ptr, ec] = std::from_chars(digits, end, parsed);
    if (ptr == digits)
    {
        return begin;
    }
    if (ec == std::errc::result_out_of_range)
    {
        // Saturate like strtod: overflow to infinity, underflow to zero.
        // from_chars does not say which of the two happened, and the sign of
        // the exponent does not tell either: a 1 with 400 zeros and "e-10"
        // overflows. strtod knows; in the C locale it reads the same decimal
        // text whatever locale the GUI toolkit has set.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
        parsed = strtod_l(std::string(digits, ptr).c_str(), nullptr, cLocale);
    }
    value = parsed;
    return ptr;
}
} // namespace

std::string FormatNumber(double value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

double ParseLeadingNumber(const std::string& text)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && IsSpace(*begin))
    {
        ++begin;
    }
    double value = 0.0;
    ParseDouble(begin, end, value);
    return value;
}

int ParseLeadingInt(const std::string& text)
{
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && IsSpace(*p))
    {
        ++p;
    }
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
    {
        negative = *p == '-';
        ++p;
    }
    // Accumulated as a magnitude in 64 bits and clamped once it leaves the
    // int range, so an arbitrarily long digit string cannot overflow.
    constexpr long long kLimit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    long long magnitude = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
    {
        magnitude = std::min(magnitude * 10 + (*p - '0'), kLimit);
    }
    if (negative)
    {
        return static_cast<int>(-magnitude);
    }
    return static_cast<int>(std::min(magnitude, kLimit - 1));
}

bool ParseWholeDouble(const std::string& text, double& value)
{
    const Span span = Trimmed(text);
    double parsed = 0.0;
    if (span.begin == span.end || ParseDouble(span.begin, span.end, parsed) != span.end)
    {
        return false;
    }
    value = parsed;
    return true;
}

bool ParseWholeInt32(const std::string& text, int& value)
{
    Span span = Trimmed(text);
    // As for doubles: from_chars takes no '+', and after one a '-' would be
    // a second sign ("+-8" is no number).
    if (span.begin < span.end && *span.begin == '+' && span.begin + 1 < span.end &&
        span.begin[1] != '-')
    {
        ++span.begin;
    }
    int parsed = 0;
    const auto [ptr, ec] = std::from_chars(span.begin, span.end, parsed);
    if (span.begin == span.end || ec != std::errc() || ptr != span.end)
    {
        return false;
    }
    value = parsed;
    return true;
}

std::string FormatFixed(double value, int decimals)
{
    if (std::isnan(value))
    {
        return "nan";
    }
    if (std::isinf(value))
    {
        return value < 0 ? "-inf" : "inf";
    }
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text(buffer, result.ptr);
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos)
    {
        text.erase(0, 1);
    }
    return text;
}

bool ParseFileNumber(const std::string& text, double& value)
{
    if (ParseWholeDouble(text, value))
    {
        return true;
    }
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos ||
        text.find('.') != std::string::npos)
    {
        return false;
    }
    std::string withPoint = text;
    withPoint[comma] = '.';
    return ParseWholeDouble(withPoint, value);
}

bool ParseSwitch(const std::string& text, bool& value)
{
    const Span span = Trimmed(text);
    std::string word(span.begin, span.end);
    std::transform(word.begin(), word.end(), word.begin(),
                   [](char c)
                   { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    for (const char* on : {"1", "true", "yes", "on"})
    {
        if (word == on)
        {
            value = true;
            return true;
        }
    }
    for (const char* off : {"0", "false", "no", "off"})
    {
        if (word == off)
        {
            value = false;
            return true;
        }
    }
    return false;
}
