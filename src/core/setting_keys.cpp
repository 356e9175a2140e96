#include "core/setting_keys.h"

#include "analysis/analysis_names.h"
#include "core/cents_text.h"
#include "core/number_text.h"
#include "core/reference_sounds.h"
#include "core/settings_check.h"
#include "tuning/instruments.h"
#include "tuning/note_names.h"
#include "tuning/transposition.h"
#include "tuning/tuning_names.h"

#include <algorithm>
#include <array>

namespace
{
using Problem = std::string (*)(const SettingsValues&);

template <auto Field> void Copy(const SettingsValues& from, SettingsValues& to)
{
    to.*Field = from.*Field;
}

template <auto Field> bool ReadNumber(const std::string& text, SettingsValues& values)
{
    return ParseFileNumber(text, values.*Field);
}

template <auto Field> std::string WriteNumber(const SettingsValues& values)
{
    return FormatNumber(values.*Field);
}

template <auto Field> bool ReadInteger(const std::string& text, SettingsValues& values)
{
    int value = 0;
    if (!ParseWholeInt32(text, value))
    {
        return false;
    }
    values.*Field = value;
    return true;
}

template <auto Field> std::string WriteInteger(const SettingsValues& values)
{
    return std::to_string(values.*Field);
}

template <auto Field> bool ReadText(const std::string& text, SettingsValues& values)
{
    values.*Field = text;
    return true;
}

template <auto Field> std::string WriteText(const SettingsValues& values)
{
    return values.*Field;
}

template <auto Field> bool ReadSwitch(const std::string& text, SettingsValues& values)
{
    return ParseSwitch(text, values.*Field);
}

// The file has always stored a switch as 1 or 0.
template <auto Field> std::string WriteSwitch(const SettingsValues& values)
{
    return values.*Field ? "1" : "0";
}

template <auto Field> SettingKey NumberKey(const char* name, Problem problem)
{
    return {name, &ReadNumber<Field>, &WriteNumber<Field>, problem, &Copy<Field>};
}

template <auto Field> SettingKey IntegerKey(const char* name, Problem problem)
{
    return {name, &ReadInteger<Field>, &WriteInteger<Field>, problem, &Copy<Field>};
}

template <auto Field> SettingKey TextKey(const char* name, Problem problem)
{
    return {name, &ReadText<Field>, &WriteText<Field>, problem, &Copy<Field>};
}

// Either state of a switch can be measured with.
template <auto Field> SettingKey SwitchKey(const char* name)
{
    return {name, &ReadSwitch<Field>, &WriteSwitch<Field>,
            [](const SettingsValues&) { return std::string(); }, &Copy<Field>};
}

template <std::size_t N>
std::string NameProblem(const std::string& value, const std::array<const char*, N>& names)
{
    if (std::find(names.begin(), names.end(), value) != names.end())
    {
        return std::string();
    }
    return "unknown name \"" + value + "\"; valid names: " + QuotedNameList(names);
}

std::string FrequencyProblem(double value)
{
    if (value > 0.0 && value <= kMaxSettingFrequency)
    {
        return std::string();
    }
    return FormatNumber(value) + " is not a frequency above 0 Hz (up to " +
           FormatNumber(kMaxSettingFrequency) + " Hz)";
}

std::string Unless(bool ok, const std::string& reason)
{
    return ok ? std::string() : reason;
}

std::string LevelThresholdProblem(const SettingsValues& v)
{
    return Unless(v.LevelThreshold >= kMinLevelThreshold && v.LevelThreshold <= 0.0,
                  FormatNumber(v.LevelThreshold) + " is not a level in dB from " +
                      FormatNumber(kMinLevelThreshold) + " to 0");
}

std::string ThresholdFactorProblem(const SettingsValues& v)
{
    return Unless(v.ThresholdFactor >= 0.0 && v.ThresholdFactor < 1.0,
                  FormatNumber(v.ThresholdFactor) + " is not in 0 <= factor < 1");
}

std::string MaxFrequencyProblem(const SettingsValues& v)
{
    return Unless(v.MaxFrequency > v.MinFrequency && v.MaxFrequency <= kMaxSettingFrequency,
                  FormatNumber(v.MaxFrequency) + " is not above the minimum frequency " +
                      FormatNumber(v.MinFrequency) + " Hz (up to " +
                      FormatNumber(kMaxSettingFrequency) + " Hz)");
}

bool IsPrintable(const std::string& text, std::size_t maxLength)
{
    return text.size() <= maxLength &&
           std::none_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

std::string DeviceNameProblem(const std::string& name)
{
    return Unless(IsPrintable(name, kMaxDeviceNameLength),
                  "a device name of at most " + std::to_string(kMaxDeviceNameLength) +
                      " printable characters");
}

std::string HopSamplesProblem(const SettingsValues& v)
{
    return Unless(v.HopSamples == 0 ||
                      (v.HopSamples >= kMinHopSamples && IsValidFrameLength(v.HopSamples)),
                  std::to_string(v.HopSamples) + " must be 0 (one frame) or a power of two from " +
                      std::to_string(kMinHopSamples) + " to " + std::to_string(kMaxFramePoints));
}

std::string SmoothingProblem(const SettingsValues& v)
{
    return Unless(v.Smoothing >= 0 && v.Smoothing <= kMaxSmoothing,
                  std::to_string(v.Smoothing) + " must be a number of readings from 0 (off) to " +
                      std::to_string(kMaxSmoothing));
}

std::string HoldSecondsProblem(const SettingsValues& v)
{
    return Unless(v.HoldSeconds >= 0.0 && v.HoldSeconds <= kMaxHoldSeconds,
                  FormatNumber(v.HoldSeconds) + " must be from 0 (off) to " +
                      FormatNumber(kMaxHoldSeconds) + " s");
}

std::string InstrumentProblem(const SettingsValues& v)
{
    if (v.Instrument == Instruments::kChromatic || Instruments::FindPreset(v.Instrument))
    {
        return std::string();
    }
    if (v.Instrument == Instruments::kCustom)
    {
        // A custom instrument is only as good as its list of strings; with
        // none it falls back to the chromatic tuner.
        const StringListResult strings = ParseStringList(v.CustomStrings);
        return Unless(strings.error.empty(),
                      "\"Custom\" needs a list of strings: " + strings.error);
    }
    return "unknown instrument \"" + v.Instrument + "\"; valid names: \"" +
           Instruments::kChromatic + "\", \"" + Instruments::kCustom + "\" or a preset's name";
}

std::string CustomStringsProblem(const SettingsValues& v)
{
    if (!IsPrintable(v.CustomStrings, kMaxCustomStringsLength))
    {
        return "a list of notes of at most " + std::to_string(kMaxCustomStringsLength) +
               " printable characters";
    }
    if (v.CustomStrings.empty())
    {
        return std::string();
    }
    return ParseStringList(v.CustomStrings).error;
}

std::string TranspositionProblem(const SettingsValues& v)
{
    return Unless(Transpositions::Parse(v.Transposition).has_value(),
                  "\"" + v.Transposition + "\" is no transposition: an instrument key (" +
                      QuotedNameList(Transpositions::kKeys) + ") or semitones from " +
                      std::to_string(Transpositions::kLowest) + " to " +
                      std::to_string(Transpositions::kHighest));
}

std::string CapoProblem(const SettingsValues& v)
{
    return Unless(v.Capo >= 0 && v.Capo <= kMaxCapo, std::to_string(v.Capo) +
                                                         " must be a fret from 0 (no capo) to " +
                                                         std::to_string(kMaxCapo));
}

std::string NoteNamesProblem(const SettingsValues& v)
{
    // Empty: the language decides.
    return v.NoteNames.empty() ? std::string() : NameProblem(v.NoteNames, NoteNameStyles::kNames);
}

std::string InTuneCentsProblem(const SettingsValues& v)
{
    return Unless(v.InTuneCents >= kMinInTuneCents && v.InTuneCents <= kMaxInTuneCents,
                  FormatNumber(v.InTuneCents) + " must be from " + FormatNumber(kMinInTuneCents) +
                      " to " + FormatNumber(kMaxInTuneCents) + " cents");
}

std::string ReferenceVolumeProblem(const SettingsValues& v)
{
    return Unless(v.ReferenceVolume >= 0 && v.ReferenceVolume <= 100,
                  std::to_string(v.ReferenceVolume) + " must be a volume from 0 to 100 %");
}

std::string TemperamentProblem(const SettingsValues& v)
{
    if (v.Temperament.empty())
    {
        return std::string();
    }
    const std::string name = NameProblem(v.Temperament, TuningNames::kTemperamentNames);
    if (!name.empty())
    {
        return name;
    }
    return Unless(v.Temperament != TuningNames::kScalaScale || !v.ScalaFile.empty(),
                  "\"" + std::string(TuningNames::kScalaScale) + "\" needs a Scala file");
}

std::string StretchCentsProblem(const SettingsValues& v)
{
    return Unless(v.StretchCents >= 0.0 && v.StretchCents <= kMaxStretchCents,
                  FormatNumber(v.StretchCents) + " must be from 0 to " +
                      FormatNumber(kMaxStretchCents) + " cents an octave");
}

std::string ScalaPathProblem(const std::string& path)
{
    return Unless(IsPrintable(path, kMaxScalaPathLength), "a path of at most " +
                                                              std::to_string(kMaxScalaPathLength) +
                                                              " printable characters");
}

std::string CentsDecimalsProblem(const SettingsValues& v)
{
    return Unless(v.CentsDecimals >= 0 && v.CentsDecimals <= kMaxCentsDecimals,
                  std::to_string(v.CentsDecimals) + " must be 0 (whole cents) or " +
                      std::to_string(kMaxCentsDecimals) + " (tenths)");
}

bool Always(const SettingsValues&)
{
    return true;
}

template <typename Group> bool DiffersFromDefault(const SettingsValues& values)
{
    return !(static_cast<const Group&>(values) == Group());
}

std::vector<SettingSection> MakeSections()
{
    using V = SettingsValues;
    return {
        {"TunerSettings",
         &Always,
         {
             NumberKey<&V::TuningBasisFrequency>(
                 "TuningBasisFrequency",
                 [](const V& v) { return FrequencyProblem(v.TuningBasisFrequency); }),
             TextKey<&V::TuningMode>(
                 "TuningMode", [](const V& v)
                 { return NameProblem(v.TuningMode, TuningNames::kTuningSystemNames); }),
             TextKey<&V::KeyNote>("KeyNote", [](const V& v)
                                  { return NameProblem(v.KeyNote, TuningNames::kNoteNames); }),
         }},
        {"AlgorithmSettings",
         &Always,
         {
             NumberKey<&V::SamplingFrequency>(
                 "SamplingFrequency",
                 [](const V& v) { return SamplingFrequencyProblem(v.SamplingFrequency); }),
             IntegerKey<&V::NumPointsPerFrame>("NumPointsPerFrame", [](const V& v)
                                               { return FrameLengthProblem(v.NumPointsPerFrame); }),
             NumberKey<&V::LevelThreshold>("LevelThreshold", &LevelThresholdProblem),
             TextKey<&V::TuningAlgo>(
                 "TuningAlgo", [](const V& v)
                 { return NameProblem(v.TuningAlgo, AnalysisNames::kAlgorithmNames); }),
             TextKey<&V::Window>("Window", [](const V& v)
                                 { return NameProblem(v.Window, AnalysisNames::kWindowNames); }),
             NumberKey<&V::ThresholdFactor>("ThresholdFactor", &ThresholdFactorProblem),
             NumberKey<&V::MinFrequency>("MinFrequency", [](const V& v)
                                         { return FrequencyProblem(v.MinFrequency); }),
             NumberKey<&V::MaxFrequency>("MaxFrequency", &MaxFrequencyProblem),
             NumberKey<&V::LPCutoffFrequency>("LPCutoffFrequency", [](const V& v)
                                              { return FrequencyProblem(v.LPCutoffFrequency); }),
         }},
        {"AudioSettings",
         &DiffersFromDefault<AudioValues>,
         {
             TextKey<&V::InputDevice>("InputDevice",
                                      [](const V& v) { return DeviceNameProblem(v.InputDevice); }),
             IntegerKey<&V::HopSamples>("HopSamples", &HopSamplesProblem),
             IntegerKey<&V::Smoothing>("Smoothing", &SmoothingProblem),
             NumberKey<&V::HoldSeconds>("HoldSeconds", &HoldSecondsProblem),
             SwitchKey<&V::LowPower>("LowPower"),
         }},
        {"InstrumentSettings",
         &DiffersFromDefault<InstrumentValues>,
         {
             TextKey<&V::Instrument>("Instrument", &InstrumentProblem),
             TextKey<&V::CustomStrings>("CustomStrings", &CustomStringsProblem),
             TextKey<&V::Transposition>("Transposition", &TranspositionProblem),
             IntegerKey<&V::Capo>("Capo", &CapoProblem),
             TextKey<&V::NoteNames>("NoteNames", &NoteNamesProblem),
             NumberKey<&V::InTuneCents>("InTuneCents", &InTuneCentsProblem),
             IntegerKey<&V::ReferenceVolume>("ReferenceVolume", &ReferenceVolumeProblem),
             TextKey<&V::ReferenceSound>(
                 "ReferenceSound",
                 [](const V& v) { return NameProblem(v.ReferenceSound, ReferenceSounds::kNames); }),
             TextKey<&V::OutputDevice>("OutputDevice", [](const V& v)
                                       { return DeviceNameProblem(v.OutputDevice); }),
         }},
        {"TemperamentSettings",
         &DiffersFromDefault<TemperamentValues>,
         {
             TextKey<&V::Temperament>("Temperament", &TemperamentProblem),
             NumberKey<&V::StretchCents>("StretchCents", &StretchCentsProblem),
             TextKey<&V::ScalaFile>("ScalaFile",
                                    [](const V& v) { return ScalaPathProblem(v.ScalaFile); }),
             TextKey<&V::ScalaMappingFile>("ScalaMappingFile", [](const V& v)
                                           { return ScalaPathProblem(v.ScalaMappingFile); }),
             IntegerKey<&V::CentsDecimals>("CentsDecimals", &CentsDecimalsProblem),
         }},
    };
}
} // namespace

const std::vector<SettingSection>& SettingSections()
{
    static const std::vector<SettingSection> sections = MakeSections();
    return sections;
}

const SettingKey* FindSettingKey(const std::string& name)
{
    for (const SettingSection& section : SettingSections())
    {
        for (const SettingKey& key : section.keys)
        {
            if (name == key.name)
            {
                return &key;
            }
        }
    }
    return nullptr;
}
