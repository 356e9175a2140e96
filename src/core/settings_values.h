#pragma once

#include "analysis/estimator_settings.h"

#include <cstdint>
#include <string>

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

struct SettingsValues : TunerValues, AlgorithmValues, AudioValues
{
};

// The six fields an estimator is run with.
EstimatorSettings EstimatorOf(const AlgorithmValues& values);
