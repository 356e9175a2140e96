#pragma once

#include <array>

// Marks a name for the translation catalogue without translating it: the
// settings keep the name as written here, the dialogs show it translated.
#ifndef N_
#define N_(text) text
#endif

// The names the tuner understands, shared by the settings, the tuner settings
// dialog and the tuner factory so that every place offers the same spellings.
namespace TuningNames
{
// Pitch-class and key-note names, sharps only, in chromatic order from C.
inline constexpr std::array<const char*, 12> kNoteNames = {N_("C"),  N_("C#"), N_("D"),  N_("D#"),
                                                           N_("E"),  N_("F"),  N_("F#"), N_("G"),
                                                           N_("G#"), N_("A"),  N_("A#"), N_("B")};

inline constexpr const char* kEqualTemperament = N_("Equal Temperament");
inline constexpr const char* kJustIntonation = N_("Just Intonation");
inline constexpr const char* kMeantoneTemperament = N_("Meantone Temperament");

// In the order the tuner settings dialog offers them; the first is the default.
inline constexpr std::array<const char*, 3> kTuningSystemNames = {
    kEqualTemperament, kJustIntonation, kMeantoneTemperament};
} // namespace TuningNames
