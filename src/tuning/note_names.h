#pragma once

#include <array>
#include <optional>
#include <string>

#ifndef N_
#define N_(text) text
#endif

// How note names are written. A note is counted in semitones from C0 (its
// "note number": 12 * octave + pitch class, so A4 is 57), which every style
// writes as a pitch-class name followed by the octave ("A4", "Bb3", "H2",
// "Sol3").
enum class NoteNameStyle
{
    // C C# D ... B: the names the tuner always used, and the default.
    EnglishSharps,
    // C Db D Eb E F Gb G Ab A Bb B.
    EnglishFlats,
    // C Cis... written the short way players read on a tuner: H for B and B
    // for B flat, sharps otherwise (C C# D D# E F F# G G# A B H).
    German,
    // Fixed-Do solfège with sharps: Do Do# Re Re# Mi Fa Fa# Sol Sol# La La# Si.
    FixedDo
};

namespace NoteNameStyles
{
// The settings' spellings, in the order the instrument dialog offers them;
// the first is the default.
inline constexpr std::array<const char*, 4> kNames = {N_("English (sharps)"), N_("English (flats)"),
                                                      N_("German (H and B)"),
                                                      N_("Solfège (fixed Do)")};

// The style for a settings spelling; nothing for any other text.
std::optional<NoteNameStyle> FromName(const std::string& name);
const char* NameOf(NoteNameStyle style);
} // namespace NoteNameStyles

// The pitch class (0 = C ... 11 = B, any integer taken modulo 12) in `style`.
std::string PitchClassText(int pitchClass, NoteNameStyle style);
// Name and octave of a note number ("A4" for 57); negative octaves are
// written with their sign ("B-1").
std::string NoteText(int noteNumber, NoteNameStyle style);

// Reads a note as players type it: a letter A-G (either case), any number of
// '#' or 'b' (also the Unicode sharp and flat signs), and an octave from -1
// to 9 ("E2", "Bb3", "c#4", "F♯1"). Nothing for anything else, including
// extra text. German H is not read: "B" is always the English B.
std::optional<int> ParseNoteNumber(const std::string& text);
