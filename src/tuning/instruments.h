#pragma once

#include <array>
#include <string>
#include <vector>

#ifndef N_
#define N_(text) text
#endif

// The instruments the tuner knows the strings of. Each entry lists its open
// strings from the lowest-sounding side of the neck as a player names them
// (the order the string row shows them, left to right); string number 1 is
// the last in the list, as on a guitar, where string 1 is the high E. The
// targets follow the chosen tuning system, reference and key note: the table
// holds note names only.
struct InstrumentPreset
{
    // The settings' spelling, shown translated.
    const char* name;
    // Space-separated notes, in the syntax ParseStringList reads.
    const char* strings;
    // A capo applies (guitars, basses, ukuleles, mandolin, banjo).
    bool fretted;
};

namespace Instruments
{
// No strings: the chromatic tuner, the default.
inline constexpr const char* kChromatic = N_("Chromatic");
// The player's own list of notes (CustomStrings).
inline constexpr const char* kCustom = N_("Custom");

// The largest number of strings a list may have.
inline constexpr std::size_t kMaxStrings = 16;

// Every preset, in the order the dialog offers them after Chromatic.
const std::vector<InstrumentPreset>& Presets();
// The preset of that exact name; nullptr for anything else (Chromatic and
// Custom included).
const InstrumentPreset* FindPreset(const std::string& name);
} // namespace Instruments

// The result of reading a list of strings: the note numbers in list order,
// or a message for the player (already in English; the caller translates the
// fixed part) and nothing.
struct StringListResult
{
    std::vector<int> notes;
    // Empty when the list is good.
    std::string error;
    // The message in parts, for a caller that shows it translated: the fixed
    // part (one of the N_ texts below, with "%s" where the note or count
    // goes; nullptr when the list is good) and the inserted text (empty for a
    // message without "%s"). error is errorFormat with errorValue put in.
    const char* errorFormat = nullptr;
    std::string errorValue;
};

namespace Instruments
{
inline constexpr const char* kNoStringsMessage = N_("No strings given.");
inline constexpr const char* kNotANoteMessage =
    N_("\"%s\" is not a note (write a letter A-G, optional # or b, and an octave, e.g. E2).");
inline constexpr const char* kTooManyStringsMessage = N_("Too many strings: %s (at most 16).");
} // namespace Instruments

// Reads "D2 A2 D3 G3 A3 D4" (notes separated by spaces or commas). An empty
// list, an unreadable note (the message names it) and more than kMaxStrings
// strings are errors.
StringListResult ParseStringList(const std::string& text);

class Tuner;

// The target frequency of each string in the tuner's tuning system (its
// reference and key note), every string moved up by `capo` semitones. The
// tuner's table must be built. A note outside the table is placed by equal
// temperament from the reference.
std::vector<double> StringTargets(const Tuner& tuner, const std::vector<int>& notes, int capo);
