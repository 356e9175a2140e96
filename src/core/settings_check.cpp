#include "core/settings_check.h"

#include "analysis/fft.h"
#include "core/number_text.h"
#include "core/setting_keys.h"

#include <algorithm>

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

std::vector<SettingProblem> CheckSettings(const SettingsValues& values)
{
    // The tuner's and the estimator's names come first, as the check has
    // always reported them (the analyser names the first problem); every
    // other key follows in the file's order, so a key added to the table is
    // checked without being listed here.
    static const char* const kCheckedFirst[] = {"TuningBasisFrequency", "TuningMode", "KeyNote",
                                                "TuningAlgo", "Window"};
    std::vector<const SettingKey*> order;
    for (const char* name : kCheckedFirst)
    {
        order.push_back(FindSettingKey(name));
    }
    for (const SettingSection& section : SettingSections())
    {
        for (const SettingKey& key : section.keys)
        {
            if (std::find(order.begin(), order.end(), &key) == order.end())
            {
                order.push_back(&key);
            }
        }
    }
    std::vector<SettingProblem> problems;
    for (const SettingKey* key : order)
    {
        std::string reason = key->problem(values);
        if (!reason.empty())
        {
            problems.push_back({key->name, std::move(reason)});
        }
    }
    return problems;
}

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
                FindSettingKey(key)->copy(defaults, values);
                if (std::find(reset.begin(), reset.end(), key) == reset.end())
                {
                    reset.push_back(key);
                }
            }
        }
    }
    return reset;
}
