#include "core/settings_check.h"
#include "core/settings_defaults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace
{
std::vector<std::string> KeysOf(const std::vector<SettingProblem>& problems)
{
    std::vector<std::string> keys;
    for (const SettingProblem& problem : problems)
    {
        keys.push_back(problem.key);
    }
    return keys;
}

TEST(CheckSettings, BuiltInValuesAndEveryPresetPass)
{
    EXPECT_TRUE(CheckSettings(NoFileDefaults()).empty());
    EXPECT_TRUE(CheckSettings(MissingKeyDefaults()).empty());
    for (const AlgorithmValues& preset : AlgorithmPresets())
    {
        SettingsValues values = NoFileDefaults();
        static_cast<AlgorithmValues&>(values) = preset;
        EXPECT_TRUE(CheckSettings(values).empty()) << preset.TuningAlgo;
    }
}

TEST(CheckSettings, EachUnusableValueIsReportedUnderItsKeyWithTheValue)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* key;
        std::function<void(SettingsValues&)> spoil;
        const char* reason;
    };
    const Case cases[] = {
        {"TuningBasisFrequency", [](SettingsValues& v) { v.TuningBasisFrequency = 0; },
         "0 is not a frequency above 0 Hz"},
        {"TuningMode", [](SettingsValues& v) { v.TuningMode = "equal temperament"; },
         "unknown name \"equal temperament\""},
        {"KeyNote", [](SettingsValues& v) { v.KeyNote = "H"; }, "unknown name \"H\""},
        {"TuningAlgo", [](SettingsValues& v) { v.TuningAlgo = "YIN"; }, "unknown name \"YIN\""},
        {"Window", [](SettingsValues& v) { v.Window = ""; }, "unknown name \"\""},
        {"SamplingFrequency", [nan](SettingsValues& v) { v.SamplingFrequency = nan; },
         "nan must be from 1 to 768000 Hz"},
        {"SamplingFrequency", [](SettingsValues& v) { v.SamplingFrequency = 0.5; },
         "0.5 must be from 1 to 768000 Hz"},
        {"NumPointsPerFrame", [](SettingsValues& v) { v.NumPointsPerFrame = 1 << 30; },
         "1073741824 must be a power of two from 1 to 1048576"},
        {"NumPointsPerFrame", [](SettingsValues& v) { v.NumPointsPerFrame = 4095; },
         "4095 must be a power of two"},
        {"LevelThreshold", [nan](SettingsValues& v) { v.LevelThreshold = nan; },
         "is not a level in dB"},
        {"LevelThreshold", [](SettingsValues& v) { v.LevelThreshold = 3; },
         "3 is not a level in dB from -400 to 0"},
        {"TuningBasisFrequency", [](SettingsValues& v) { v.TuningBasisFrequency = 1e6; },
         "1e+06 is not a frequency above 0 Hz (up to 100000 Hz)"},
        {"ThresholdFactor", [](SettingsValues& v) { v.ThresholdFactor = 1; },
         "1 is not in 0 <= factor < 1"},
        {"MinFrequency", [](SettingsValues& v) { v.MinFrequency = -60; },
         "-60 is not a frequency above 0 Hz"},
        {"MaxFrequency", [](SettingsValues& v) { v.MaxFrequency = 60; },
         "60 is not above the minimum frequency 60 Hz"},
        {"HopSamples", [](SettingsValues& v) { v.HopSamples = 256; },
         "256 must be 0 (one frame) or a power of two from 512"},
        {"HopSamples", [](SettingsValues& v) { v.HopSamples = 1000; }, "1000 must be 0"},
        {"Smoothing", [](SettingsValues& v) { v.Smoothing = 16; }, "16 must be a number"},
        {"HoldSeconds", [nan](SettingsValues& v) { v.HoldSeconds = nan; }, "nan must be from 0"},
        {"InputDevice", [](SettingsValues& v) { v.InputDevice = std::string(300, 'x'); },
         "at most 256"},
        {"LPCutoffFrequency",
         [](SettingsValues& v) { v.LPCutoffFrequency = std::numeric_limits<double>::infinity(); },
         "inf is not a frequency above 0 Hz"},
        {"Instrument",
         [](SettingsValues& v)
         {
             v.Instrument = "Custom";
             v.CustomStrings.clear();
         },
         "\"Custom\" needs a list of strings"},
        {"CustomStrings", [](SettingsValues& v) { v.CustomStrings = "E2 Q3"; }, "\"Q3\""},
        {"Transposition", [](SettingsValues& v) { v.Transposition = "+25"; },
         "\"+25\" is no transposition"},
        {"Capo", [](SettingsValues& v) { v.Capo = 13; }, "13 must be a fret"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reason);
        SettingsValues values = NoFileDefaults();
        c.spoil(values);
        const std::vector<SettingProblem> problems = CheckSettings(values);
        ASSERT_EQ(KeysOf(problems), std::vector<std::string>{c.key});
        EXPECT_NE(problems[0].reason.find(c.reason), std::string::npos) << problems[0].reason;
    }
}

TEST(CheckSettings, FrameLengthsArePowersOfTwoUpToTheLimit)
{
    for (const int points : {1, 2, 4096, kMaxFramePoints})
    {
        EXPECT_TRUE(IsValidFrameLength(points)) << points;
    }
    for (const int points : {0, -4096, 3, 1000, kMaxFramePoints * 2,
                             std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
    {
        EXPECT_FALSE(IsValidFrameLength(points)) << points;
    }
}
TEST(ResetUnusable, ReplacesOnlyTheBadValuesAndNamesEachOnce)
{
    const SettingsValues& defaults = MissingKeyDefaults();
    SettingsValues values = NoFileDefaults();
    values.TuningBasisFrequency = 415;
    values.TuningMode = std::string(1 << 20, 'x');
    values.NumPointsPerFrame = 1 << 30;
    // Each fine by itself, but the maximum is not above the minimum: both
    // go back, or the range would still be empty.
    values.MinFrequency = 5000;
    values.MaxFrequency = 4000;

    const std::vector<std::string> reset = ResetUnusable(values, defaults);
    EXPECT_EQ(reset, (std::vector<std::string>{"TuningMode", "NumPointsPerFrame", "MaxFrequency",
                                               "MinFrequency"}));
    EXPECT_TRUE(CheckSettings(values).empty());
    EXPECT_EQ(values.TuningBasisFrequency, 415.0);
    EXPECT_EQ(values.TuningMode, defaults.TuningMode);
    EXPECT_EQ(values.NumPointsPerFrame, defaults.NumPointsPerFrame);
    EXPECT_EQ(values.MinFrequency, defaults.MinFrequency);
    EXPECT_EQ(values.MaxFrequency, defaults.MaxFrequency);

    SettingsValues good = NoFileDefaults();
    EXPECT_TRUE(ResetUnusable(good, defaults).empty());
}
} // namespace
