#pragma once

#include <array>

// The names the tuner understands, shared by the settings, the tuner settings
// dialog and the tuner factory so that every place offers the same spellings.
namespace TuningNames
{
// Pitch-class and key-note names, sharps only, in chromatic order from C.
inline constexpr std::array<const char*, 12> kNoteNames = {"C",  "C#", "D",  "D#", "E",  "F",
                                                           "F#", "G",  "G#", "A",  "A#", "B"};

inline constexpr const char* kEqualTemperament = "Equal Temperament";
inline constexpr const char* kJustIntonation = "Just Intonation";
inline constexpr const char* kMeantoneTemperament = "Meantone Temperament";

// In the order the tuner settings dialog offers them; the first is the default.
inline constexpr std::array<const char*, 3> kTuningSystemNames = {
    kEqualTemperament, kJustIntonation, kMeantoneTemperament};
} // namespace TuningNames
