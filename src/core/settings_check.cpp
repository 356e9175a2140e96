#include "core/settings_check.h"

#include "analysis/analysis_names.h"
#include "analysis/fft.h"
#include "core/number_text.h"
#include "tuning/tuning_names.h"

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
        Require(key, std::isfinite(value) && value > 0.0,
                FormatNumber(value) + " is not a frequency above 0 Hz");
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
    if (hz >= 1.0 && hz <= 2147483647.0)
    {
        return std::string();
    }
    return FormatNumber(hz) + " must be at least 1 Hz";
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
    check.Require("LevelThreshold", std::isfinite(v.LevelThreshold),
                  FormatNumber(v.LevelThreshold) + " is not a level in dB");
    check.Require("ThresholdFactor", v.ThresholdFactor >= 0.0 && v.ThresholdFactor < 1.0,
                  FormatNumber(v.ThresholdFactor) + " is not in 0 <= factor < 1");
    check.RequireFrequency("MinFrequency", v.MinFrequency);
    check.Require("MaxFrequency", std::isfinite(v.MaxFrequency) && v.MaxFrequency > v.MinFrequency,
                  FormatNumber(v.MaxFrequency) + " is not above the minimum frequency " +
                      FormatNumber(v.MinFrequency) + " Hz");
    check.RequireFrequency("LPCutoffFrequency", v.LPCutoffFrequency);
    return std::move(check).Problems();
}
