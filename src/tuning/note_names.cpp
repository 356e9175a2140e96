#include "tuning/note_names.h"

#include <cstddef>
#include <limits>
#include <string_view>

namespace
{
using PitchClassNames = std::array<const char*, 12>;

// Indexed by NoteNameStyle.
constexpr std::array<PitchClassNames, 4> kPitchClassNames = {{
    {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"},
    {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"},
    {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "B", "H"},
    {"Do", "Do#", "Re", "Re#", "Mi", "Fa", "Fa#", "Sol", "Sol#", "La", "La#", "Si"},
}};

// The lowest and highest octave a typed note may name: MIDI's range, wide
// enough for any instrument and narrow enough to stay far from overflow.
constexpr int kLowestOctave = -1;
constexpr int kHighestOctave = 9;

// Both signs as typed from a character map or copied from a score.
constexpr std::string_view kUnicodeSharp = "\u266F";
constexpr std::string_view kUnicodeFlat = "\u266D";

int FloorDiv12(int value)
{
    return value >= 0 ? value / 12 : -((-value + 11) / 12);
}

int WrapPitchClass(int value)
{
    const int wrapped = value % 12;
    return wrapped < 0 ? wrapped + 12 : wrapped;
}

// Semitones of a natural note above C; -1 for any other character.
int NaturalPitchClass(char letter)
{
    switch (letter)
    {
    case 'C':
    case 'c':
        return 0;
    case 'D':
    case 'd':
        return 2;
    case 'E':
    case 'e':
        return 4;
    case 'F':
    case 'f':
        return 5;
    case 'G':
    case 'g':
        return 7;
    case 'A':
    case 'a':
        return 9;
    case 'B':
    case 'b':
        return 11;
    default:
        return -1;
    }
}

// The octave must be the whole rest of the text: one digit, or "-1".
std::optional<int> ParseOctave(std::string_view text)
{
    if (text == "-1")
    {
        return kLowestOctave;
    }
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '0' + kHighestOctave)
    {
        return text[0] - '0';
    }
    return std::nullopt;
}
} // namespace

namespace NoteNameStyles
{
std::optional<NoteNameStyle> FromName(const std::string& name)
{
    for (std::size_t i = 0; i < kNames.size(); ++i)
    {
        if (name == kNames[i])
        {
            return static_cast<NoteNameStyle>(i);
        }
    }
    return std::nullopt;
}

const char* NameOf(NoteNameStyle style)
{
    const auto index = static_cast<std::size_t>(style);
    return index < kNames.size() ? kNames[index] : kNames[0];
}
} // namespace NoteNameStyles

std::string PitchClassText(int pitchClass, NoteNameStyle style)
{
    auto index = static_cast<std::size_t>(style);
    if (index >= kPitchClassNames.size())
    {
        index = 0;
    }
    return kPitchClassNames[index][static_cast<std::size_t>(WrapPitchClass(pitchClass))];
}

std::string NoteText(int noteNumber, NoteNameStyle style)
{
    return PitchClassText(noteNumber, style) + std::to_string(FloorDiv12(noteNumber));
}

std::optional<int> ParseNoteNumber(const std::string& text)
{
    std::string_view rest = text;
    if (rest.empty())
    {
        return std::nullopt;
    }
    const int natural = NaturalPitchClass(rest.front());
    if (natural < 0)
    {
        return std::nullopt;
    }
    rest.remove_prefix(1);

    // Each sign moves a semitone. Counted wide, so that no text, however
    // long, can overflow the count before the range check below.
    long long accidentals = 0;
    for (;;)
    {
        if (!rest.empty() && rest.front() == '#')
        {
            ++accidentals;
            rest.remove_prefix(1);
        }
        else if (!rest.empty() && rest.front() == 'b')
        {
            --accidentals;
            rest.remove_prefix(1);
        }
        else if (rest.substr(0, kUnicodeSharp.size()) == kUnicodeSharp)
        {
            ++accidentals;
            rest.remove_prefix(kUnicodeSharp.size());
        }
        else if (rest.substr(0, kUnicodeFlat.size()) == kUnicodeFlat)
        {
            --accidentals;
            rest.remove_prefix(kUnicodeFlat.size());
        }
        else
        {
            break;
        }
    }
    const std::optional<int> octave = ParseOctave(rest);
    if (!octave)
    {
        return std::nullopt;
    }
    const long long number = 12LL * *octave + natural + accidentals;
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
    {
        return std::nullopt;
    }
    return static_cast<int>(number);
}
