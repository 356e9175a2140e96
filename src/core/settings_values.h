#pragma once

#include "analysis/estimator_settings.h"
#include "tuning/instrument_setup.h"

#include <cstdint>
#include <memory>
#include <string>

struct TuningTable;

// The settings as plain, copyable values, in the two groups the settings file
// and the two settings dialogs use. Fields are spelled like their INI keys.
// AppSettings is one instance of these with a mutex; the defaults, the
// algorithm presets and the file analyser's settings are others.

// [TunerSettings]: what defines the tuner.
struct TunerValues
{
    double TuningBasisFrequency = 0.0;
    std::string TuningMode;
    std::string KeyNote;
};

// [AlgorithmSettings]: the audio frame, the level gate and the estimator.
struct AlgorithmValues
{
    double SamplingFrequency = 0.0;
    std::int32_t NumPointsPerFrame = 0;
    double LevelThreshold = 0.0;
    std::string Window;
    double ThresholdFactor = 0.0;
    double MinFrequency = 0.0;
    double MaxFrequency = 0.0;
    std::string TuningAlgo;
    double LPCutoffFrequency = 0.0;
};

// [AudioSettings]: how the input is recorded. Newer than the other two
// groups; older versions ignore the section, and a file without it reads as
// these defaults, which record as the program always has.
struct AudioValues
{
    // The input device by name; empty for the system's default input.
    std::string InputDevice;
    // A new frame every HopSamples samples (overlapping frames: more
    // readings a second); 0 for one frame, no overlap.
    std::int32_t HopSamples = 0;
    // The shown deviation is the median of this many readings of the note,
    // and a new note shows once two readings agree; 0 or 1 for off.
    std::int32_t Smoothing = 0;
    // Seconds the last note stays (dimmed) after the input falls silent;
    // 0 for off.
    double HoldSeconds = 0.0;
    // Larger audio blocks and a relaxed input latency, for laptops: fewer
    // wake-ups, the same frames.
    bool LowPower = false;

    bool operator==(const AudioValues& other) const
    {
        return InputDevice == other.InputDevice && HopSamples == other.HopSamples &&
               Smoothing == other.Smoothing && HoldSeconds == other.HoldSeconds &&
               LowPower == other.LowPower;
    }
};

// [InstrumentSettings]: the instrument being tuned and how notes are named.
// Newer than the other groups, kept like [AudioSettings]: a file without it
// reads as these defaults, which make the chromatic tuner of every earlier
// version.
struct InstrumentValues
{
    // "Chromatic" (no strings), a preset's name, or "Custom".
    std::string Instrument = "Chromatic";
    // The strings of "Custom" as the player typed them ("D2 A2 D3 G3 A3 D4").
    std::string CustomStrings;
    // The instrument's key ("C" is concert pitch, "Bb", "Eb", ...) or a
    // number of semitones from -24 to +24: the note shown is the written one.
    std::string Transposition = "C";
    // Every string target moves up this many semitones (fretted instruments).
    std::int32_t Capo = 0;
    // How notes are named (NoteNameStyles); empty for the tuner's own names
    // (English with sharps), which the window shows in its language as it
    // always has.
    std::string NoteNames;
    // A string within this many cents of its target shows as in tune.
    double InTuneCents = 1.0;
    // The reference tone's volume in percent of full scale, and its sound.
    std::int32_t ReferenceVolume = 50;
    std::string ReferenceSound = "Sine";
    // The output device of the reference tone by name; empty for the
    // system's default output.
    std::string OutputDevice;

    bool operator==(const InstrumentValues& other) const
    {
        return Instrument == other.Instrument && CustomStrings == other.CustomStrings &&
               Transposition == other.Transposition && Capo == other.Capo &&
               NoteNames == other.NoteNames && InTuneCents == other.InTuneCents &&
               ReferenceVolume == other.ReferenceVolume && ReferenceSound == other.ReferenceSound &&
               OutputDevice == other.OutputDevice;
    }
    bool operator!=(const InstrumentValues& other) const { return !(*this == other); }
};

// [TemperamentSettings]: the tunings beyond the three of [TunerSettings] and
// the deviation in tenths of a cent. Newer than the other groups, kept like
// [AudioSettings]: a file without it reads as these defaults, which leave
// TuningMode the tuning system and show whole cents as every earlier version.
struct TemperamentValues
{
    // A name of TuningNames::kTemperamentNames, which then takes the place
    // of TuningMode (left as it was for older versions); empty for none.
    std::string Temperament;
    // Cents each octave of the stretched equal temperament is widened by.
    double StretchCents = 0.0;
    // The Scala scale (.scl) of "Scala Scale" and its keyboard mapping
    // (.kbm, empty for none), by path; read at start and when chosen.
    std::string ScalaFile;
    std::string ScalaMappingFile;
    // Decimals of the shown deviation: 0 for whole cents cut toward zero,
    // 1 for tenths rounded to the nearest (cents_text.h).
    std::int32_t CentsDecimals = 0;
    // What was read from the two files (scala_files.h), shared and never
    // changed, so that copies for the measuring thread are cheap and safe.
    // Not a key of the file; none before they were read or when they could
    // not be, and then equal temperament is used.
    std::shared_ptr<const TuningTable> LoadedScale;

    // The file's keys only: the loaded scale follows ScalaFile.
    bool operator==(const TemperamentValues& other) const
    {
        return Temperament == other.Temperament && StretchCents == other.StretchCents &&
               ScalaFile == other.ScalaFile && ScalaMappingFile == other.ScalaMappingFile &&
               CentsDecimals == other.CentsDecimals;
    }
    bool operator!=(const TemperamentValues& other) const { return !(*this == other); }
};

struct SettingsValues : TunerValues,
                        AlgorithmValues,
                        AudioValues,
                        InstrumentValues,
                        TemperamentValues
{
};

// The six fields an estimator is run with.
EstimatorSettings EstimatorOf(const AlgorithmValues& values);

// The instrument the values describe. Values the settings check refuses read
// as the chromatic tuner at concert pitch with English sharps, which is also
// the style of an empty NoteNames. The capo applies to fretted instruments
// and custom ones only.
InstrumentSetup InstrumentOf(const InstrumentValues& values);
