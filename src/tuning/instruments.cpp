#include "tuning/instruments.h"

#include "tuning/cents.h"
#include "tuning/note_names.h"
#include "tuning/tuner.h"
#include "tuning/tuning_names.h"

#include <cstddef>
#include <string_view>

namespace
{
// A4, the reference every tuner's table is built from, as a note number.
constexpr int kReferenceNoteNumber = 57;

bool IsSeparator(char c)
{
    return c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

StringListResult Failure(const char* format, const std::string& value)
{
    StringListResult result;
    result.errorFormat = format;
    result.errorValue = value;
    const std::string_view text = format;
    const std::size_t slot = text.find("%s");
    result.error = slot == std::string_view::npos ? std::string(text)
                                                  : std::string(text.substr(0, slot)) + value +
                                                        std::string(text.substr(slot + 2));
    return result;
}

// The table entry's target for a note number, or nothing when the table does
// not hold the note (outside C0..B7, or not built).
const TunerNote* TableNote(const Tuner& tuner, long long noteNumber)
{
    const long long pitchClass = ((noteNumber % 12) + 12) % 12;
    const long long octave = (noteNumber - pitchClass) / 12;
    const char* name = TuningNames::kNoteNames[static_cast<std::size_t>(pitchClass)];
    for (const TunerNote& note : tuner.GetNotes())
    {
        if (note.Octave == octave && note.Name == name)
        {
            return &note;
        }
    }
    return nullptr;
}
} // namespace

namespace Instruments
{
static_assert(kMaxStrings == 16, "kTooManyStringsMessage names the limit");

const std::vector<InstrumentPreset>& Presets()
{
    // clang-format off
    static const std::vector<InstrumentPreset> presets = {
        {N_("Guitar (standard)"), "E2 A2 D3 G3 B3 E4", true},
        {N_("Guitar (drop D)"), "D2 A2 D3 G3 B3 E4", true},
        {N_("Guitar (DADGAD)"), "D2 A2 D3 G3 A3 D4", true},
        {N_("Guitar (open G)"), "D2 G2 D3 G3 B3 D4", true},
        {N_("Guitar (open D)"), "D2 A2 D3 F#3 A3 D4", true},
        {N_("Guitar (half step down)"), "Eb2 Ab2 Db3 Gb3 Bb3 Eb4", true},
        {N_("Guitar (7-string)"), "B1 E2 A2 D3 G3 B3 E4", true},
        // Every one of the twelve strings, so that the row has a button for
        // each peg. The four low courses pair a string with its octave, and
        // the octave string lies on the bass side of its partner (so that a
        // downstroke strikes it first): going across the neck from the low
        // side, each of those courses is octave string, then the lower one.
        // The two high courses are unisons; the second of each pair can only
        // be chosen by locking it, as its target equals its partner's.
        {N_("Guitar (12-string)"), "E3 E2 A3 A2 D4 D3 G4 G3 B3 B3 E4 E4", true},
        {N_("Bass (4-string)"), "E1 A1 D2 G2", true},
        {N_("Bass (5-string)"), "B0 E1 A1 D2 G2", true},
        {N_("Bass (6-string)"), "B0 E1 A1 D2 G2 C3", true},
        // Re-entrant: the G string is higher than the C and E next to it.
        {N_("Ukulele (standard)"), "G4 C4 E4 A4", true},
        {N_("Ukulele (low G)"), "G3 C4 E4 A4", true},
        {N_("Baritone ukulele"), "D3 G3 B3 E4", true},
        {N_("Violin"), "G3 D4 A4 E5", false},
        {N_("Viola"), "C3 G3 D4 A4", false},
        {N_("Cello"), "C2 G2 D3 A3", false},
        {N_("Double bass"), "E1 A1 D2 G2", false},
        // Four courses, not eight strings: both strings of a course sound the
        // same note and are struck together, so a tuner hears one pitch for
        // the pair, and a second button per course could never light up on
        // its own.
        {N_("Mandolin"), "G3 D4 A4 E5", true},
        // The short fifth string comes first, as banjo players list it: it
        // lies on the bass side of the neck although it is the highest.
        {N_("Banjo (open G)"), "G4 D3 G3 B3 D4", true},
    };
    // clang-format on
    return presets;
}

const InstrumentPreset* FindPreset(const std::string& name)
{
    for (const InstrumentPreset& preset : Presets())
    {
        if (name == preset.name)
        {
            return &preset;
        }
    }
    return nullptr;
}
} // namespace Instruments

StringListResult ParseStringList(const std::string& text)
{
    std::vector<std::string_view> words;
    const std::string_view all = text;
    std::size_t pos = 0;
    while (pos < all.size())
    {
        if (IsSeparator(all[pos]))
        {
            ++pos;
            continue;
        }
        std::size_t end = pos;
        while (end < all.size() && !IsSeparator(all[end]))
        {
            ++end;
        }
        words.push_back(all.substr(pos, end - pos));
        pos = end;
    }

    if (words.empty())
    {
        return Failure(Instruments::kNoStringsMessage, "");
    }
    // The count first: a pasted list far too long is told so, not picked
    // apart note by note.
    if (words.size() > Instruments::kMaxStrings)
    {
        return Failure(Instruments::kTooManyStringsMessage, std::to_string(words.size()));
    }
    StringListResult result;
    result.notes.reserve(words.size());
    for (const std::string_view word : words)
    {
        const std::string note(word);
        const std::optional<int> number = ParseNoteNumber(note);
        if (!number)
        {
            return Failure(Instruments::kNotANoteMessage, note);
        }
        result.notes.push_back(*number);
    }
    return result;
}

std::vector<double> StringTargets(const Tuner& tuner, const std::vector<int>& notes, int capo)
{
    std::vector<double> targets;
    targets.reserve(notes.size());
    for (const int note : notes)
    {
        // Wide, so that no note number and capo can overflow the sum.
        const long long sounding = static_cast<long long>(note) + capo;
        if (const TunerNote* entry = TableNote(tuner, sounding))
        {
            targets.push_back(entry->Frequency);
        }
        else
        {
            double frequency = tuner.GetReferenceFrequency();
            ShiftByCents(frequency, 100.0 * static_cast<double>(sounding - kReferenceNoteNumber));
            targets.push_back(frequency);
        }
    }
    return targets;
}
