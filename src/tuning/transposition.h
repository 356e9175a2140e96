#pragma once

#include <array>
#include <optional>
#include <string>

// A transposing instrument reads a written note that sounds lower or higher
// than written. The tuner shows the written note: written = concert +
// transposition (semitones). A B-flat instrument sounds a whole tone below
// what is written, so a concert B-flat 3 shows as C4 (+2).
namespace Transpositions
{
inline constexpr int kLowest = -24;
inline constexpr int kHighest = 24;

// The instrument keys the dialog offers; "C" is concert pitch, the default.
inline constexpr std::array<const char*, 7> kKeys = {"C", "Bb", "Eb", "F", "A", "G", "D"};

// Semitones for an instrument key or a number: "C" 0, "Bb" +2, "Eb" +9
// (alto saxophone: concert C shows A), "F" +7, "A" +3, "G" +5, "D" -2; or an
// integer from kLowest to kHighest ("-3", "+5", "12"). Nothing for anything
// else.
std::optional<int> Parse(const std::string& text);
} // namespace Transpositions
