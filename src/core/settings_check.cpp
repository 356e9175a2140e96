#include "core/settings_check.h"

#include "analysis/analysis_names.h"
#include "analysis/fft.h"
#include "core/number_text.h"
#include "tuning/tuning_names.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
template <std::size_t N>
bool IsOneOf(const std::string& value, const std::array<const char*, N>& names)
{
    for (const char* name : names)
    {
        if (value == name)
        {
            return true;
        }
    }
    return false;
}

class Checker
{
public:
    void Require(const char* key, bool ok, const std::string& reason)
    {
        if (!ok)
        {
            m_problems.push_back({key, reason});
        }
    }

    void Report(const char* key, const std::string& problem)
    {
        Require(key, problem.empty(), problem);
    }

    template <std::size_t N>
    void RequireName(const char* key, const std::string& value,
                     const std::array<const char*, N>& names)
    {
        Require(key, IsOneOf(value, names),
                "unknown name \"" + value + "\"; valid names: " + QuotedNameList(names));
    }

    void RequireFrequency(const char* key, double value)
    {
        Require(key, value > 0.0 && value <= kMaxSettingFrequency,
                FormatNumber(value) + " is not a frequency above 0 Hz (up to " +
                    FormatNumber(kMaxSettingFrequency) + " Hz)");
    }

    std::vector<SettingProblem> Problems() && { return std::move(m_problems); }

private:
    std::vector<SettingProblem> m_problems;
};
} // namespace

bool IsValidFrameLength(std::int32_t points)
{
    return points >= 1 && points <= kMaxFramePoints &&
           IsPowerOfTwo(static_cast<std::size_t>(points));
}

std::string FrameLengthProblem(std::int32_t points)
{
    if (IsValidFrameLength(points))
    {
        return std::string();
    }
    return std::to_string(points) + " must be a power of two from 1 to " +
           std::to_string(kMaxFramePoints);
}

std::string SamplingFrequencyProblem(double hz)
{
    // Compared as a double: the stream opens at the whole-number rate, and
    // the conversion would be undefined for NaN or values beyond int.
    if (hz >= 1.0 && hz <= kMaxSamplingFrequency)
    {
        return std::string();
    }
    return FormatNumber(hz) + " must be from 1 to " + FormatNumber(kMaxSamplingFrequency) + " Hz";
}

std::vector<SettingProblem> CheckSettings(const SettingsValues& v)
{
    Checker check;
    check.RequireFrequency("TuningBasisFrequency", v.TuningBasisFrequency);
    check.RequireName("TuningMode", v.TuningMode, TuningNames::kTuningSystemNames);
    check.RequireName("KeyNote", v.KeyNote, TuningNames::kNoteNames);
    check.RequireName("TuningAlgo", v.TuningAlgo, AnalysisNames::kAlgorithmNames);
    check.RequireName("Window", v.Window, AnalysisNames::kWindowNames);
    check.Report("SamplingFrequency", SamplingFrequencyProblem(v.SamplingFrequency));
    check.Report("NumPointsPerFrame", FrameLengthProblem(v.NumPointsPerFrame));
    check.Require("LevelThreshold",
                  v.LevelThreshold >= kMinLevelThreshold && v.LevelThreshold <= 0.0,
                  FormatNumber(v.LevelThreshold) + " is not a level in dB from " +
                      FormatNumber(kMinLevelThreshold) + " to 0");
    check.Require("ThresholdFactor", v.ThresholdFactor >= 0.0 && v.ThresholdFactor < 1.0,
                  FormatNumber(v.ThresholdFactor) + " is not in 0 <= factor < 1");
    check.RequireFrequency("MinFrequency", v.MinFrequency);
    check.Require("MaxFrequency",
                  v.MaxFrequency > v.MinFrequency && v.MaxFrequency <= kMaxSettingFrequency,
                  FormatNumber(v.MaxFrequency) + " is not above the minimum frequency " +
                      FormatNumber(v.MinFrequency) + " Hz (up to " +
                      FormatNumber(kMaxSettingFrequency) + " Hz)");
    check.RequireFrequency("LPCutoffFrequency", v.LPCutoffFrequency);
    const bool deviceNameOk =
        v.InputDevice.size() <= kMaxDeviceNameLength &&
        std::none_of(v.InputDevice.begin(), v.InputDevice.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    check.Require("InputDevice", deviceNameOk,
                  "a device name of at most " + std::to_string(kMaxDeviceNameLength) +
                      " printable characters");
    check.Require("HopSamples",
                  v.HopSamples == 0 ||
                      (v.HopSamples >= kMinHopSamples && IsValidFrameLength(v.HopSamples)),
                  std::to_string(v.HopSamples) + " must be 0 (one frame) or a power of two from " +
                      std::to_string(kMinHopSamples) + " to " + std::to_string(kMaxFramePoints));
    check.Require("Smoothing", v.Smoothing >= 0 && v.Smoothing <= kMaxSmoothing,
                  std::to_string(v.Smoothing) + " must be a number of readings from 0 (off) to " +
                      std::to_string(kMaxSmoothing));
    check.Require("HoldSeconds", v.HoldSeconds >= 0.0 && v.HoldSeconds <= kMaxHoldSeconds,
                  FormatNumber(v.HoldSeconds) + " must be from 0 (off) to " +
                      FormatNumber(kMaxHoldSeconds) + " s");
    return std::move(check).Problems();
}

namespace
{
// Puts the default of one setting, named by its key, into `values`.
void ResetKey(const std::string& key, SettingsValues& values, const SettingsValues& defaults)
{
    struct Field
    {
        const char* key;
        void (*reset)(SettingsValues&, const SettingsValues&);
    };
#define QUINTAVO_FIELD(name)                                                                       \
    {                                                                                              \
#name, [](SettingsValues & v, const SettingsValues& d) { v.name = d.name; }                \
    }
    static const Field fields[] = {
        QUINTAVO_FIELD(TuningBasisFrequency),
        QUINTAVO_FIELD(TuningMode),
        QUINTAVO_FIELD(KeyNote),
        QUINTAVO_FIELD(SamplingFrequency),
        QUINTAVO_FIELD(NumPointsPerFrame),
        QUINTAVO_FIELD(LevelThreshold),
        QUINTAVO_FIELD(Window),
        QUINTAVO_FIELD(ThresholdFactor),
        QUINTAVO_FIELD(MinFrequency),
        QUINTAVO_FIELD(MaxFrequency),
        QUINTAVO_FIELD(TuningAlgo),
        QUINTAVO_FIELD(LPCutoffFrequency),
    };
#undef QUINTAVO_FIELD
    for (const Field& field : fields)
    {
        if (key == field.key)
        {
            field.reset(values, defaults);
        }
    }
}
} // namespace

std::vector<std::string> ResetUnusable(SettingsValues& values, const SettingsValues& defaults)
{
    std::vector<std::string> reset;
    // A maximum that is fine by itself but not above a bad minimum needs the
    // minimum reset too, which only a second look shows; the defaults
    // themselves pass, so the third look finds nothing.
    for (int pass = 0; pass < 3; ++pass)
    {
        const std::vector<SettingProblem> problems = CheckSettings(values);
        for (const SettingProblem& problem : problems)
        {
            std::vector<std::string> keys{problem.key};
            if (pass > 0 && problem.key == "MaxFrequency")
            {
                keys.push_back("MinFrequency");
            }
            for (const std::string& key : keys)
            {
                ResetKey(key, values, defaults);
                if (std::find(reset.begin(), reset.end(), key) == reset.end())
                {
                    reset.push_back(key);
                }
            }
        }
    }
    return reset;
}
