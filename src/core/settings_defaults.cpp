#include "core/settings_defaults.h"

#include "analysis/analysis_names.h"
#include "core/settings_check.h"
#include "tuning/instruments.h"
#include "tuning/transposition.h"
#include "tuning/tuning_names.h"

EstimatorSettings EstimatorOf(const AlgorithmValues& values)
{
    EstimatorSettings estimator;
    estimator.algorithm = values.TuningAlgo;
    estimator.window = values.Window;
    estimator.thresholdFactor = values.ThresholdFactor;
    estimator.minFrequency = values.MinFrequency;
    estimator.maxFrequency = values.MaxFrequency;
    estimator.lpCutoffFrequency = values.LPCutoffFrequency;
    return estimator;
}

InstrumentSetup InstrumentOf(const InstrumentValues& values)
{
    InstrumentSetup setup;
    setup.style =
        NoteNameStyles::FromName(values.NoteNames).value_or(NoteNameStyle::EnglishSharps);
    setup.transposition = Transpositions::Parse(values.Transposition).value_or(0);

    const InstrumentPreset* preset = Instruments::FindPreset(values.Instrument);
    const bool custom = values.Instrument == Instruments::kCustom;
    if (!preset && !custom)
    {
        return setup;
    }
    const StringListResult strings =
        ParseStringList(custom ? values.CustomStrings : std::string(preset->strings));
    setup.strings = strings.notes;
    if ((custom || preset->fretted) && values.Capo > 0 && values.Capo <= kMaxCapo)
    {
        setup.capo = values.Capo;
    }
    return setup;
}

namespace
{
const TunerValues kTunerDefaults{440.0, TuningNames::kEqualTemperament, "A"};

AlgorithmValues Preset(const char* algorithm, std::int32_t framePoints, const char* window,
                       double thresholdFactor, double minFrequency = 60.0,
                       double maxFrequency = 1000.0, double cutoff = 600.0)
{
    AlgorithmValues values;
    values.SamplingFrequency = 44100.0;
    values.NumPointsPerFrame = framePoints;
    values.LevelThreshold = -60.0;
    values.Window = window;
    values.ThresholdFactor = thresholdFactor;
    values.MinFrequency = minFrequency;
    values.MaxFrequency = maxFrequency;
    values.TuningAlgo = algorithm;
    values.LPCutoffFrequency = cutoff;
    return values;
}

SettingsValues Combine(const TunerValues& tuner, const AlgorithmValues& algorithm)
{
    SettingsValues values;
    static_cast<TunerValues&>(values) = tuner;
    static_cast<AlgorithmValues&>(values) = algorithm;
    return values;
}
} // namespace

const std::vector<AlgorithmValues>& AlgorithmPresets()
{
    static const std::vector<AlgorithmValues> presets = {
        Preset(AnalysisNames::kPowerDensitySpectrum, 16384, AnalysisNames::kBlackmanHarris, 0.02),
        Preset(AnalysisNames::kCepstrum, 4096, AnalysisNames::kHanning, 0.01),
        Preset(AnalysisNames::kAutocorrelation, 4096, AnalysisNames::kHanning, 0.01),
        // From the low E of a bass (41 Hz) to above C7; a peak must reach a
        // fifth of a perfect repetition to count; the pre-filter only tames
        // partials far above the fundamentals of that range.
        Preset(AnalysisNames::kHarmonicFit, 4096, AnalysisNames::kBlackmanHarris, 0.2, 40.0, 2100.0,
               2500.0),
    };
    return presets;
}

const AlgorithmValues* FindAlgorithmPreset(const std::string& algorithm)
{
    for (const AlgorithmValues& preset : AlgorithmPresets())
    {
        if (preset.TuningAlgo == algorithm)
        {
            return &preset;
        }
    }
    return nullptr;
}

const SettingsValues& NoFileDefaults()
{
    static const SettingsValues values =
        Combine(kTunerDefaults, *FindAlgorithmPreset(AnalysisNames::kAutocorrelation));
    return values;
}

const SettingsValues& MissingKeyDefaults()
{
    // The file's keys fall back one by one; the estimator stays the
    // first-start one even though the frame, window and factor fall back to
    // the spectrum estimator's preset.
    static const SettingsValues values = []
    {
        SettingsValues fallback =
            Combine(kTunerDefaults, *FindAlgorithmPreset(AnalysisNames::kPowerDensitySpectrum));
        fallback.TuningAlgo = AnalysisNames::kAutocorrelation;
        return fallback;
    }();
    return values;
}
