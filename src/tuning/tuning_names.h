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

// The tables beyond those three: historical temperaments, a stretched equal
// temperament for pianos, and a scale read from a Scala file.
inline constexpr const char* kPythagorean = N_("Pythagorean");
inline constexpr const char* kSixthCommaMeantone = N_("1/6-Comma Meantone");
inline constexpr const char* kFifthCommaMeantone = N_("1/5-Comma Meantone");
inline constexpr const char* kWerckmeister3 = N_("Werckmeister III");
inline constexpr const char* kKirnberger3 = N_("Kirnberger III");
inline constexpr const char* kVallotti = N_("Vallotti");
inline constexpr const char* kYoung = N_("Young (1799)");
inline constexpr const char* kKellner = N_("Kellner");
inline constexpr const char* kStretchedEqual = N_("Stretched Equal Temperament");
inline constexpr const char* kScalaScale = N_("Scala Scale");

// In the order the tuner settings dialog offers them after the three above.
inline constexpr std::array<const char*, 10> kTemperamentNames = {kPythagorean,
                                                                  kSixthCommaMeantone,
                                                                  kFifthCommaMeantone,
                                                                  kWerckmeister3,
                                                                  kKirnberger3,
                                                                  kVallotti,
                                                                  kYoung,
                                                                  kKellner,
                                                                  kStretchedEqual,
                                                                  kScalaScale};
} // namespace TuningNames
