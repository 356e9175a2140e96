#include "analyze_options.h"

#include "app_settings.h"
#include "number_text.h"
#include "settings_file.h"
#include "version.h"

#include <analysis_names.h>
#include <tuning_names.h>

#include <CLI/CLI.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>

namespace
{
// The largest frame the analyser accepts: about 24 s at 44.1 kHz. Far beyond
// any useful analysis, it keeps a mistyped length from asking for gigabytes.
constexpr int kMaxFramePoints = 1 << 20;

AnalysisSettings FromRecord(const AppSettings& record)
{
    AnalysisSettings settings;
    settings.referenceFrequency = record.TuningBasisFrequency;
    settings.tuningSystem = record.TuningMode;
    settings.keyNote = record.KeyNote;
    settings.framePoints = record.NumPointsPerFrame;
    settings.levelThreshold = record.LevelThreshold;
    settings.estimator.algorithm = record.TuningAlgo;
    settings.estimator.window = record.Window;
    settings.estimator.thresholdFactor = record.ThresholdFactor;
    settings.estimator.minFrequency = record.MinFrequency;
    settings.estimator.maxFrequency = record.MaxFrequency;
    settings.estimator.lpCutoffFrequency = record.LPCutoffFrequency;
    return settings;
}

template <std::size_t N> std::string ListNames(const std::array<const char*, N>& names)
{
    std::string list;
    for (const char* name : names)
    {
        list += (list.empty() ? "\"" : ", \"") + std::string(name) + "\"";
    }
    return list;
}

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

// One setting as the command line and the settings file name it. A bad value
// is reported under the name the user wrote it with.
class SettingSource
{
public:
    SettingSource(const CLI::Option* option, const char* iniKey, const std::string& settingsFile)
        : m_option(option), m_iniKey(iniKey), m_settingsFile(settingsFile)
    {
    }

    void Require(bool ok, const std::string& reason) const
    {
        if (ok)
        {
            return;
        }
        if (m_option->count() > 0 || m_settingsFile.empty())
        {
            throw CLI::ValidationError(m_option->get_name(), reason);
        }
        throw CLI::ValidationError(m_iniKey + std::string(" in ") + m_settingsFile, reason);
    }

    template <std::size_t N>
    void RequireName(const std::string& value, const std::array<const char*, N>& names) const
    {
        Require(IsOneOf(value, names),
                "unknown name \"" + value + "\"; valid names: " + ListNames(names));
    }

private:
    const CLI::Option* m_option;
    const char* m_iniKey;
    const std::string& m_settingsFile;
};

bool IsPowerOfTwo(int n)
{
    return n >= 1 && (n & (n - 1)) == 0;
}
} // namespace

AnalysisSettings NoFileAnalysisSettings()
{
    AppSettings& record = AppSettings::Instance();
    ApplyNoFileDefaults(record);
    return FromRecord(record);
}

ParsedCommandLine ParseAnalyzeCommandLine(int argc, const char* const* argv, std::ostream& out,
                                          std::ostream& err)
{
    CLI::App app{"Finds the notes of audio files frame by frame, with the same analysis as the "
                 "live tuner, and writes one row per frame (or per file with --summary).",
                 "quintavo-analyze"};
    app.set_version_flag("--version", std::string("quintavo-analyze ") + kQuintavoVersion);

    AnalyzeOptions options;
    std::string format = "csv";
    std::string settingsFile;
    AnalysisSettings given = NoFileAnalysisSettings();
    EstimatorSettings& estimator = given.estimator;

    app.add_option("FILE", options.files, "Audio files (WAV, FLAC, Ogg, AIFF, ...)")
        ->required()
        ->type_name("");
    app.add_option("--format", format, "Output format")
        ->check(CLI::IsMember({"csv", "jsonl"}))
        ->capture_default_str()
        ->type_name("FORMAT");
    app.add_flag("--summary", options.summary,
                 "One row per file: voiced share, median frequency, most frequent note and its "
                 "median deviation");
    app.add_option("--settings", settingsFile,
                   "Start from this INI settings file instead of the built-in defaults")
        ->type_name("FILE");

    const auto group = "Analysis settings";
    CLI::Option* reference =
        app.add_option("--reference", given.referenceFrequency, "Frequency of A4 in Hz")
            ->type_name("HZ")
            ->capture_default_str()
            ->group(group);
    CLI::Option* tuning =
        app.add_option("--tuning-system", given.tuningSystem,
                       "Tuning system: " + ListNames(TuningNames::kTuningSystemNames))
            ->type_name("NAME")
            ->capture_default_str()
            ->group(group);
    CLI::Option* keyNote = app.add_option("--key-note", given.keyNote,
                                          "Key note of just intonation and meantone: " +
                                              ListNames(TuningNames::kNoteNames))
                               ->type_name("NOTE")
                               ->capture_default_str()
                               ->group(group);
    CLI::Option* algorithm =
        app.add_option("--algorithm", estimator.algorithm,
                       "Estimator: " + ListNames(AnalysisNames::kAlgorithmNames))
            ->type_name("NAME")
            ->capture_default_str()
            ->group(group);
    CLI::Option* window =
        app.add_option("--window", estimator.window,
                       "Analysis window: " + ListNames(AnalysisNames::kWindowNames))
            ->type_name("NAME")
            ->capture_default_str()
            ->group(group);
    CLI::Option* frameLength =
        app.add_option("--frame-length", given.framePoints,
                       "Samples per frame, a power of two up to " + std::to_string(kMaxFramePoints))
            ->type_name("N")
            ->capture_default_str()
            ->group(group);
    CLI::Option* levelThreshold =
        app.add_option("--level-threshold", given.levelThreshold,
                       "Frames quieter than this many dB of full scale are not analysed")
            ->type_name("DB")
            ->capture_default_str()
            ->group(group);
    CLI::Option* thresholdFactor =
        app.add_option("--threshold-factor", estimator.thresholdFactor,
                       "Peak threshold of the estimator, 0 <= factor < 1")
            ->type_name("X")
            ->capture_default_str()
            ->group(group);
    CLI::Option* minFrequency =
        app.add_option("--min-frequency", estimator.minFrequency, "Lowest fundamental searched")
            ->type_name("HZ")
            ->capture_default_str()
            ->group(group);
    CLI::Option* maxFrequency =
        app.add_option("--max-frequency", estimator.maxFrequency, "Highest fundamental searched")
            ->type_name("HZ")
            ->capture_default_str()
            ->group(group);
    CLI::Option* cutoff = app.add_option("--cutoff", estimator.lpCutoffFrequency,
                                         "Cut-off of the low-pass pre-filter in Hz")
                              ->type_name("HZ")
                              ->capture_default_str()
                              ->group(group);

    ParsedCommandLine parsed;
    try
    {
        app.parse(argc, argv);

        // The file supplies every setting the command line leaves out; the
        // command line's values were parsed into `given` and win.
        AnalysisSettings settings = given;
        if (!settingsFile.empty())
        {
            // Reading a settings file that is not there would quietly give
            // the defaults; on the command line that is a mistake to report.
            if (!std::filesystem::is_regular_file(settingsFile))
            {
                throw CLI::ValidationError("--settings", "no such file: " + settingsFile);
            }
            if (!std::ifstream(settingsFile))
            {
                throw CLI::ValidationError("--settings", "cannot read " + settingsFile);
            }
            AppSettings& record = AppSettings::Instance();
            LoadSettingsFile(settingsFile, record);
            settings = FromRecord(record);
            const auto take = [](const CLI::Option* option, auto& field, const auto& value)
            {
                if (option->count() > 0)
                {
                    field = value;
                }
            };
            take(reference, settings.referenceFrequency, given.referenceFrequency);
            take(tuning, settings.tuningSystem, given.tuningSystem);
            take(keyNote, settings.keyNote, given.keyNote);
            take(frameLength, settings.framePoints, given.framePoints);
            take(levelThreshold, settings.levelThreshold, given.levelThreshold);
            take(algorithm, settings.estimator.algorithm, estimator.algorithm);
            take(window, settings.estimator.window, estimator.window);
            take(thresholdFactor, settings.estimator.thresholdFactor, estimator.thresholdFactor);
            take(minFrequency, settings.estimator.minFrequency, estimator.minFrequency);
            take(maxFrequency, settings.estimator.maxFrequency, estimator.maxFrequency);
            take(cutoff, settings.estimator.lpCutoffFrequency, estimator.lpCutoffFrequency);
        }

        // Checked after merging so that a bad value from the settings file is
        // refused as well: the live tuner would silently show nothing with it.
        const auto source = [&settingsFile](const CLI::Option* option, const char* key)
        { return SettingSource(option, key, settingsFile); };
        const EstimatorSettings& e = settings.estimator;
        source(reference, "TuningBasisFrequency")
            .Require(std::isfinite(settings.referenceFrequency) &&
                         settings.referenceFrequency > 0.0,
                     FormatNumber(settings.referenceFrequency) + " is not a frequency above 0 Hz");
        source(tuning, "TuningMode")
            .RequireName(settings.tuningSystem, TuningNames::kTuningSystemNames);
        source(keyNote, "KeyNote").RequireName(settings.keyNote, TuningNames::kNoteNames);
        source(algorithm, "TuningAlgo").RequireName(e.algorithm, AnalysisNames::kAlgorithmNames);
        source(window, "Window").RequireName(e.window, AnalysisNames::kWindowNames);
        source(frameLength, "NumPointsPerFrame")
            .Require(IsPowerOfTwo(settings.framePoints) && settings.framePoints <= kMaxFramePoints,
                     std::to_string(settings.framePoints) + " must be a power of two from 1 to " +
                         std::to_string(kMaxFramePoints));
        source(levelThreshold, "LevelThreshold")
            .Require(std::isfinite(settings.levelThreshold),
                     FormatNumber(settings.levelThreshold) + " is not a level in dB");
        source(thresholdFactor, "ThresholdFactor")
            .Require(e.thresholdFactor >= 0.0 && e.thresholdFactor < 1.0,
                     FormatNumber(e.thresholdFactor) + " is not in 0 <= factor < 1");
        source(minFrequency, "MinFrequency")
            .Require(std::isfinite(e.minFrequency) && e.minFrequency > 0.0,
                     FormatNumber(e.minFrequency) + " is not a frequency above 0 Hz");
        source(maxFrequency, "MaxFrequency")
            .Require(std::isfinite(e.maxFrequency) && e.maxFrequency > e.minFrequency,
                     FormatNumber(e.maxFrequency) + " is not above the minimum frequency " +
                         FormatNumber(e.minFrequency) + " Hz");
        source(cutoff, "LPCutoffFrequency")
            .Require(std::isfinite(e.lpCutoffFrequency) && e.lpCutoffFrequency > 0.0,
                     FormatNumber(e.lpCutoffFrequency) + " is not a frequency above 0 Hz");

        options.format = format == "jsonl" ? OutputFormat::Jsonl : OutputFormat::Csv;
        options.settings = settings;
        parsed.options = options;
    }
    catch (const CLI::ParseError& e)
    {
        // Help and version end the program successfully; every other parse
        // error is a usage error, whatever CLI11's own code for it.
        const int status = app.exit(e, out, err);
        parsed.exitStatus = status == 0 ? kExitOk : kExitUsage;
    }
    return parsed;
}
