#pragma once

#include "core/settings_values.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The largest frame length anything accepts: about 24 s at 44.1 kHz, far
// beyond any useful analysis, so a mistyped length cannot ask for gigabytes.
inline constexpr std::int32_t kMaxFramePoints = 1 << 20;

// The widest ranges the other numbers may take. Beyond them nothing useful
// can be measured, and a value from a damaged file must not stall the tuner.
inline constexpr double kMaxSamplingFrequency = 768000.0;
inline constexpr double kMaxSettingFrequency = 100000.0;
inline constexpr double kMinLevelThreshold = -400.0;
// The shortest hop between overlapping frames, the most readings smoothed
// and the longest hold.
inline constexpr std::int32_t kMinHopSamples = 512;
inline constexpr std::int32_t kMaxSmoothing = 15;
inline constexpr double kMaxHoldSeconds = 30.0;
// The longest device name kept.
inline constexpr std::size_t kMaxDeviceNameLength = 256;
// The longest list of custom strings kept, the highest capo fret and the
// range of the in-tune tolerance.
inline constexpr std::size_t kMaxCustomStringsLength = 256;
inline constexpr std::int32_t kMaxCapo = 12;
inline constexpr double kMinInTuneCents = 0.1;
inline constexpr double kMaxInTuneCents = 25.0;
// The widest stretch of the stretched equal temperament, in cents an octave
// (a piano's is a few), and the longest path of a Scala file kept.
inline constexpr double kMaxStretchCents = 20.0;
inline constexpr std::size_t kMaxScalaPathLength = 4096;

bool IsValidFrameLength(std::int32_t points);

// Why no audio can be recorded and cut into frames with these values, or an
// empty text when it can: "4097 must be a power of two from 1 to 1048576",
// "0 must be from 1 to 768000 Hz".
std::string FrameLengthProblem(std::int32_t points);
std::string SamplingFrequencyProblem(double hz);

// "\"A\", \"B\", \"C\"": a vocabulary as messages and help texts list it.
template <std::size_t N> std::string QuotedNameList(const std::array<const char*, N>& names)
{
    std::string list;
    for (const char* name : names)
    {
        list += (list.empty() ? "\"" : ", \"") + std::string(name) + "\"";
    }
    return list;
}

// One setting no analysis can be run with.
struct SettingProblem
{
    // The INI key without its section ("NumPointsPerFrame").
    std::string key;
    // What is wrong, starting with the value as written: "4097 must be a
    // power of two from 1 to 1048576".
    std::string reason;
};

// Every setting that is unusable for an analysis, in the order of the
// settings file's keys (setting_keys.h): names that are none of the
// vocabulary's (so every text is bounded too), frequencies that are not above
// 0 Hz (the maximum above the minimum) or beyond kMaxSettingFrequency, a
// frame length that is not a power of two up to kMaxFramePoints, a sampling
// frequency outside 1 Hz to kMaxSamplingFrequency, a threshold factor
// outside [0, 1), a level threshold outside kMinLevelThreshold to 0 dB, and
// the recording settings beyond the limits above; NaN and infinities never
// pass. Empty when all is well.
//
// The live tuner insists only on what it cannot start without (frame length
// and sampling frequency); for everything else it falls back as it always
// has: unknown names to defaults, odd ranges to "no note".
std::vector<SettingProblem> CheckSettings(const SettingsValues& values);

// Replaces every value CheckSettings refuses with the value `defaults` has for
// that key, so that what is left can always be measured with. Returns the keys
// replaced, each once, in the order they are checked; empty when nothing was.
std::vector<std::string> ResetUnusable(SettingsValues& values, const SettingsValues& defaults);
