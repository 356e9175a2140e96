#include "tuning/scala_file.h"

#include <cctype>
#include <cmath>
#include <cstddef>
#include <string_view>

namespace
{
// Beyond some 83 octaves from the 1/1 no pitch is of any use, and keeping
// values this small keeps every sum of them far from overflow.
constexpr double kMaxCents = 100000.0;
// More pitch lines than this cannot all fit the tuner's table anyway.
constexpr long kMaxPitches = 8L * kMaxScaleNotesPerOctave;
// The longest word after a pitch that is taken for the degree's name.
constexpr std::size_t kMaxNameLength = 8;
constexpr int kHighestKey = 127;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front()))
    {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpace(text.back()))
    {
        text.remove_suffix(1);
    }
    return text;
}

// The file's lines with their 1-based numbers, walked one at a time.
class Lines
{
public:
    explicit Lines(std::string_view text) : m_text(text) {}

    // The next line that is not a comment; false at the end. Blank lines
    // count unless `skipBlank`.
    bool Next(std::string_view& line, bool skipBlank)
    {
        while (m_position <= m_text.size())
        {
            const std::size_t end = m_text.find('\n', m_position);
            const std::size_t stop = end == std::string_view::npos ? m_text.size() : end;
            std::string_view raw = m_text.substr(m_position, stop - m_position);
            m_position = stop + 1;
            // A last line without its line end still counts; nothing after
            // the final line end does.
            if (end == std::string_view::npos && raw.empty())
            {
                break;
            }
            ++m_number;
            const std::string_view trimmed = Trim(raw);
            if (!trimmed.empty() && trimmed.front() == '!')
            {
                continue;
            }
            if (skipBlank && trimmed.empty())
            {
                continue;
            }
            line = trimmed;
            return true;
        }
        return false;
    }

    // The line last read; once the file has ended, its last line (1 for an
    // empty file).
    int Number() const { return m_number > 0 ? m_number : 1; }

private:
    std::string_view m_text;
    std::size_t m_position = 0;
    int m_number = 0;
};

ScalaError Error(int line, const char* format, std::vector<std::string> args = {})
{
    return ScalaError{line, format, std::move(args)};
}

// The first word of a line: everything up to white space or a '!'.
std::string_view FirstWord(std::string_view line)
{
    std::size_t end = 0;
    while (end < line.size() && !IsSpace(line[end]) && line[end] != '!')
    {
        ++end;
    }
    return line.substr(0, end);
}

// A run of decimal digits as a double (inf when it is too long for one).
bool ParseDigits(std::string_view digits, double& value)
{
    if (digits.empty())
    {
        return false;
    }
    value = 0.0;
    for (const char c : digits)
    {
        if (!std::isdigit(static_cast<unsigned char>(c)))
        {
            return false;
        }
        value = value * 10.0 + (c - '0');
    }
    return true;
}

// A whole number with an optional sign, within int.
bool ParseWhole(std::string_view word, long& value)
{
    bool negative = false;
    if (!word.empty() && (word.front() == '-' || word.front() == '+'))
    {
        negative = word.front() == '-';
        word.remove_prefix(1);
    }
    double magnitude = 0.0;
    if (!ParseDigits(word, magnitude) || magnitude > 2147483647.0)
    {
        return false;
    }
    value = static_cast<long>(negative ? -magnitude : magnitude);
    return true;
}

// "701.955", "-5.", ".5": cents with an optional sign, a point and at least
// one digit.
bool ParseCents(std::string_view word, double& cents)
{
    bool negative = false;
    if (!word.empty() && (word.front() == '-' || word.front() == '+'))
    {
        negative = word.front() == '-';
        word.remove_prefix(1);
    }
    const std::size_t point = word.find('.');
    if (point == std::string_view::npos)
    {
        return false;
    }
    const std::string_view whole = word.substr(0, point);
    const std::string_view fraction = word.substr(point + 1);
    if (whole.empty() && fraction.empty())
    {
        return false;
    }
    double value = 0.0;
    if (!whole.empty() && !ParseDigits(whole, value))
    {
        return false;
    }
    double scale = 0.1;
    for (const char c : fraction)
    {
        if (!std::isdigit(static_cast<unsigned char>(c)))
        {
            return false;
        }
        value += (c - '0') * scale;
        scale /= 10.0;
    }
    cents = negative ? -value : value;
    return true;
}

enum class PitchResult
{
    Ok,
    NotAPitch,
    ZeroRatio,
    TooFar
};

// One pitch value in cents above the 1/1.
PitchResult ParsePitch(std::string_view word, double& cents)
{
    if (word.find('.') != std::string_view::npos)
    {
        if (!ParseCents(word, cents))
        {
            return PitchResult::NotAPitch;
        }
    }
    else
    {
        const std::size_t slash = word.find('/');
        double numerator = 0.0;
        double denominator = 1.0;
        if (!ParseDigits(word.substr(0, slash), numerator) ||
            (slash != std::string_view::npos && !ParseDigits(word.substr(slash + 1), denominator)))
        {
            return PitchResult::NotAPitch;
        }
        if (numerator <= 0.0 || denominator <= 0.0)
        {
            return PitchResult::ZeroRatio;
        }
        // As a difference of logarithms, so that numbers too large for a
        // quotient still give their interval.
        cents = 1200.0 * (std::log2(numerator) - std::log2(denominator));
    }
    return std::isfinite(cents) && std::abs(cents) <= kMaxCents ? PitchResult::Ok
                                                                : PitchResult::TooFar;
}

// The name written after a pitch ("9/8 D", "203.91 ! D"), or nothing when
// what follows is no single short word.
std::string NameAfter(std::string_view rest)
{
    rest = Trim(rest);
    if (!rest.empty() && rest.front() == '!')
    {
        rest = Trim(rest.substr(1));
    }
    if (rest.empty() || rest.size() > kMaxNameLength)
    {
        return std::string();
    }
    for (const char c : rest)
    {
        if (IsSpace(c) || static_cast<unsigned char>(c) < 0x21 ||
            static_cast<unsigned char>(c) > 0x7e)
        {
            return std::string();
        }
    }
    return std::string(rest);
}

// One of the seven numbers at the head of a mapping, as a whole number.
bool HeaderWhole(Lines& lines, long& value, ScalaError& error)
{
    std::string_view line;
    if (!lines.Next(line, true))
    {
        error = Error(lines.Number(), N_("the file ends within the seven numbers that start a "
                                         "keyboard mapping"));
        return false;
    }
    // A comment or words after the number are the file's own notes.
    const std::string_view word = FirstWord(line);
    if (!ParseWhole(word, value))
    {
        error = Error(lines.Number(), N_("\"%s\" is not a whole number"), {std::string(word)});
        return false;
    }
    return true;
}

bool HeaderKey(Lines& lines, int& key, ScalaError& error)
{
    long value = 0;
    if (!HeaderWhole(lines, value, error))
    {
        return false;
    }
    if (value < 0 || value > kHighestKey)
    {
        error = Error(lines.Number(), N_("%s is not a key number from 0 to 127"),
                      {std::to_string(value)});
        return false;
    }
    key = static_cast<int>(value);
    return true;
}
} // namespace

std::string ScalaError::Text() const
{
    std::string message;
    std::size_t next = 0;
    const std::string_view text = format;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text.compare(i, 2, "%s") == 0)
        {
            message += next < args.size() ? args[next] : std::string();
            ++next;
            ++i;
        }
        else
        {
            message += text[i];
        }
    }
    return "line " + std::to_string(line) + ": " + message;
}

ScalaRead<ScalaScale> ReadScalaScale(const std::string& text)
{
    ScalaRead<ScalaScale> result;
    Lines lines(text);
    std::string_view line;
    if (!lines.Next(line, false))
    {
        result.error =
            Error(lines.Number(), N_("the file is empty: a scale starts with its description"));
        return result;
    }
    ScalaScale scale;
    scale.description = std::string(line);

    if (!lines.Next(line, true))
    {
        result.error = Error(lines.Number(), N_("the number of pitches is missing"));
        return result;
    }
    long count = 0;
    std::string_view word = FirstWord(line);
    if (!ParseWhole(word, count) || count < 0)
    {
        result.error =
            Error(lines.Number(), N_("\"%s\" is not a number of pitches"), {std::string(word)});
        return result;
    }
    if (count == 0)
    {
        result.error = Error(lines.Number(), N_("a scale needs at least one pitch: its period"));
        return result;
    }
    if (count > kMaxPitches)
    {
        result.error = Error(lines.Number(), N_("%s pitches are more than the %s a tuner can use"),
                             {std::to_string(count), std::to_string(kMaxPitches)});
        return result;
    }

    std::vector<std::string> names;
    bool allNamed = true;
    for (long i = 0; i < count; ++i)
    {
        if (!lines.Next(line, true))
        {
            result.error = Error(lines.Number(), N_("the file ends after %s of its %s pitches"),
                                 {std::to_string(i), std::to_string(count)});
            return result;
        }
        word = FirstWord(line);
        double cents = 0.0;
        switch (ParsePitch(word, cents))
        {
        case PitchResult::Ok:
            break;
        case PitchResult::NotAPitch:
            result.error =
                Error(lines.Number(), N_("\"%s\" is neither a ratio nor a value in cents"),
                      {std::string(word)});
            return result;
        case PitchResult::ZeroRatio:
            result.error =
                Error(lines.Number(), N_("the ratio %s is not above 0"), {std::string(word)});
            return result;
        case PitchResult::TooFar:
            result.error = Error(lines.Number(), N_("%s lies more than 100000 cents from 1/1"),
                                 {std::string(word)});
            return result;
        }
        scale.cents.push_back(cents);
        std::string name = NameAfter(line.substr(word.size()));
        allNamed = allNamed && !name.empty();
        names.push_back(std::move(name));
    }

    const double period = scale.cents.back();
    if (!(period > 0.0))
    {
        result.error =
            Error(lines.Number(), N_("the period (the last pitch, %s) must be above 1/1"),
                  {std::string(word)});
        return result;
    }
    if (static_cast<double>(count) * 1200.0 / period > kMaxScaleNotesPerOctave)
    {
        result.error = Error(lines.Number(), N_("the scale has more than %s notes per octave"),
                             {std::to_string(kMaxScaleNotesPerOctave)});
        return result;
    }
    if (lines.Next(line, true))
    {
        result.error = Error(lines.Number(), N_("more pitches than the %s the scale announces"),
                             {std::to_string(count)});
        return result;
    }
    if (allNamed)
    {
        // Degree 0 is not listed; the period's name is its name an octave up.
        scale.names.push_back(names.back());
        scale.names.insert(scale.names.end(), names.begin(), names.end() - 1);
    }
    result.value = std::move(scale);
    return result;
}

ScalaRead<KeyboardMapping> ReadKeyboardMapping(const std::string& text)
{
    ScalaRead<KeyboardMapping> result;
    Lines lines(text);
    KeyboardMapping mapping;
    ScalaError& error = result.error;

    long size = 0;
    if (!HeaderWhole(lines, size, error))
    {
        return result;
    }
    if (size < 0 || size > kHighestKey + 1)
    {
        error = Error(lines.Number(), N_("%s is not a pattern size from 0 to 128 keys"),
                      {std::to_string(size)});
        return result;
    }
    mapping.size = static_cast<int>(size);
    if (!HeaderKey(lines, mapping.firstKey, error) || !HeaderKey(lines, mapping.lastKey, error))
    {
        return result;
    }
    if (mapping.lastKey < mapping.firstKey)
    {
        error = Error(lines.Number(), N_("the last key %s lies below the first key %s"),
                      {std::to_string(mapping.lastKey), std::to_string(mapping.firstKey)});
        return result;
    }
    if (!HeaderKey(lines, mapping.middleKey, error) ||
        !HeaderKey(lines, mapping.referenceKey, error))
    {
        return result;
    }
    const int referenceLine = lines.Number();

    std::string_view line;
    if (!lines.Next(line, true))
    {
        error = Error(lines.Number(), N_("the file ends within the seven numbers that start a "
                                         "keyboard mapping"));
        return result;
    }
    const std::string_view frequencyWord = FirstWord(line);
    double frequency = 0.0;
    long wholeFrequency = 0;
    const bool read = frequencyWord.find('.') != std::string_view::npos
                          ? ParseCents(frequencyWord, frequency)
                          : ParseWhole(frequencyWord, wholeFrequency);
    if (frequencyWord.find('.') == std::string_view::npos)
    {
        frequency = static_cast<double>(wholeFrequency);
    }
    if (!read || !std::isfinite(frequency) || !(frequency > 0.0) || frequency > 1e6)
    {
        error = Error(lines.Number(), N_("\"%s\" is not a frequency above 0 Hz"),
                      {std::string(frequencyWord)});
        return result;
    }
    mapping.referenceFrequency = frequency;

    long periodDegree = 0;
    if (!HeaderWhole(lines, periodDegree, error))
    {
        return result;
    }
    if (periodDegree < 0 || periodDegree > kMaxPitches)
    {
        error =
            Error(lines.Number(), N_("%s is not a scale degree"), {std::to_string(periodDegree)});
        return result;
    }
    mapping.periodDegree = static_cast<int>(periodDegree);

    while (lines.Next(line, true))
    {
        const std::string_view word = FirstWord(line);
        if (static_cast<int>(mapping.degrees.size()) >= mapping.size)
        {
            error = Error(lines.Number(), N_("more keys than the pattern's size of %s"),
                          {std::to_string(mapping.size)});
            return result;
        }
        long degree = 0;
        if (word == "x" || word == "X")
        {
            degree = -1;
        }
        else if (!ParseWhole(word, degree) || degree < 0 || degree > kMaxPitches)
        {
            error = Error(lines.Number(), N_("\"%s\" is neither a scale degree nor x"),
                          {std::string(word)});
            return result;
        }
        mapping.degrees.push_back(static_cast<int>(degree));
    }
    // The keys the file leaves out are unmapped.
    mapping.degrees.resize(static_cast<std::size_t>(mapping.size), -1);

    if (mapping.size > 0)
    {
        const int offset = mapping.referenceKey - mapping.middleKey;
        const int index = ((offset % mapping.size) + mapping.size) % mapping.size;
        if (mapping.degrees[static_cast<std::size_t>(index)] < 0)
        {
            error = Error(referenceLine, N_("the reference key %s is unmapped"),
                          {std::to_string(mapping.referenceKey)});
            return result;
        }
    }
    result.value = std::move(mapping);
    return result;
}
