/*
 * Turns the command line into an options record to run with, or into an exit status when parsing
 * ends early. CLI11 writes the analysis settings into one record that starts from the defaults,
 * and a table beside it remembers which option belongs to which INI key. After parsing, the final
 * settings are built up in layers: defaults or settings file, then the preset, then the values
 * given on the command line. Choices that exclude or imply each other are settled next, and only
 * then is the result checked and the Scala scale loaded. A problem found in any of these later
 * steps is thrown as a CLI11 validation error, so it ends in the same handler as a parse error.
 */
#include "analyze/analyze_options.h"

#include "analysis/analysis_names.h"
#include "core/number_text.h"
#include "core/settings_check.h"
#include "core/settings_defaults.h"
#include "core/settings_file.h"
#include "core/tuning_choice.h"
#include "core/version.h"
#include "measure/strum_tracker.h"
#include "tuning/instruments.h"
#include "tuning/note_names.h"
#include "tuning/transposition.h"
#include "tuning/tuning_names.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>

namespace
{
// "Chromatic", every preset and "Custom", quoted, as --help lists them.
std::string InstrumentNameList()
{
    // The preset names go between the two fixed ones, so the separators come out right even if
    // there are no presets.
    std::string list = std::string("\"") + Instruments::kChromatic + "\"";
    for (const InstrumentPreset& preset : Instruments::Presets())
    {
        list += ", \"" + std::string(preset.name) + "\"";
    }
    return list + ", \"" + Instruments::kCustom + "\"";
}

// The options that set one analysis setting each. Every option is parsed
// into its field of a record of its own (`given`), so that after parsing it
// is known which settings the command line gave and which come from the
// settings file.
class SettingOptions
{
public:
    // Must run before parsing, with `given` already holding the defaults, since the help text
    // takes its default values from there. No range or name check is attached to these options:
    // Validate checks the merged settings, which covers values from the settings file too. The key
    // strings have to match those CheckSettings reports, or a bad value is not traced back to its
    // option.
    void Declare(CLI::App& app, SettingsValues& given)
    {
        using namespace AnalysisNames;
        using namespace TuningNames;
        Add(app, given, "--reference", &SettingsValues::TuningBasisFrequency,
            "TuningBasisFrequency", "Frequency of A4 in Hz", "HZ");
        Add(app, given, "--tuning-system", &SettingsValues::TuningMode, "TuningMode",
            "Tuning system: " + QuotedNameList(kTuningSystemNames), "NAME");
        Add(app, given, "--key-note", &SettingsValues::KeyNote, "KeyNote",
            "Key note of just intonation, meantone and the temperaments (degree 0 of a Scala "
            "scale): " +
                QuotedNameList(kNoteNames),
            "NOTE");
        Add(app, given, "--temperament", &SettingsValues::Temperament, "Temperament",
            "A temperament in place of the tuning system: " + QuotedNameList(kTemperamentNames),
            "NAME");
        Add(app, given, "--stretch", &SettingsValues::StretchCents, "StretchCents",
            "Cents each octave of \"" + std::string(kStretchedEqual) + "\" is widened by, 0 to " +
                FormatNumber(kMaxStretchCents),
            "CENTS");
        // Declaring the option does not select the Scala temperament; ChooseTemperament does that
        // after the merge.
        Add(app, given, "--scala", &SettingsValues::ScalaFile, "ScalaFile",
            "Tune to the scale of this Scala file (.scl; implies --temperament \"" +
                std::string(kScalaScale) + "\")",
            "FILE");
        Add(app, given, "--kbm", &SettingsValues::ScalaMappingFile, "ScalaMappingFile",
            "Place the Scala scale by this keyboard mapping (.kbm): its reference key and "
            "frequency, and its unmapped keys",
            "FILE");
        Add(app, given, "--cents-decimals", &SettingsValues::CentsDecimals, "CentsDecimals",
            "Decimals of the cents: 0 for whole cents cut toward zero (as the tuner shows them "
            "at first), 1 for tenths rounded to the nearest",
            "N");
        // Sets just the estimator's name. The values that go with it are taken over by
        // ApplyPreset, and that needs --preset.
        Add(app, given, "--algorithm", &SettingsValues::TuningAlgo, "TuningAlgo",
            "Estimator: " + QuotedNameList(kAlgorithmNames), "NAME");
        Add(app, given, "--window", &SettingsValues::Window, "Window",
            "Analysis window: " + QuotedNameList(kWindowNames), "NAME");
        Add(app, given, "--frame-length", &SettingsValues::NumPointsPerFrame, "NumPointsPerFrame",
            "Samples per frame, a power of two up to " + std::to_string(kMaxFramePoints), "N");
        Add(app, given, "--level-threshold", &SettingsValues::LevelThreshold, "LevelThreshold",
            "Frames quieter than this many dB of full scale are not analysed", "DB");
        Add(app, given, "--threshold-factor", &SettingsValues::ThresholdFactor, "ThresholdFactor",
            "Peak threshold of the estimator, 0 <= factor < 1", "X");
        Add(app, given, "--min-frequency", &SettingsValues::MinFrequency, "MinFrequency",
            "Lowest fundamental searched", "HZ");
        Add(app, given, "--max-frequency", &SettingsValues::MaxFrequency, "MaxFrequency",
            "Highest fundamental searched", "HZ");
        Add(app, given, "--cutoff", &SettingsValues::LPCutoffFrequency, "LPCutoffFrequency",
            "Cut-off of the low-pass pre-filter in Hz", "HZ");
        Add(app, given, "--hop", &SettingsValues::HopSamples, "HopSamples",
            "A new frame every N samples (overlapping frames), 0 for one frame", "N");
        Add(app, given, "--smoothing", &SettingsValues::Smoothing, "Smoothing",
            "Show the median deviation of the last K readings of a note, and a new note once "
            "two readings agree; 0 for off",
            "K");
        Add(app, given, "--hold", &SettingsValues::HoldSeconds, "HoldSeconds",
            "Keep showing the last note this many seconds after the sound stops, 0 for off", "S");
        Add(app, given, "--instrument", &SettingsValues::Instrument, "Instrument",
            "Instrument whose strings the notes go to (adds a \"string\" column): " +
                InstrumentNameList(),
            "NAME");
        // The switch to the custom instrument is made in ParseAnalyzeCommandLine, once it is known
        // whether --instrument was given as well.
        Add(app, given, "--strings", &SettingsValues::CustomStrings, "CustomStrings",
            "The strings of a custom instrument, low side first, e.g. \"D2 A2 D3 G3 A3 D4\" "
            "(implies --instrument \"Custom\")",
            "NOTES");
        Add(app, given, "--transpose", &SettingsValues::Transposition, "Transposition",
            "Show written notes of a transposing instrument: its key (" +
                QuotedNameList(Transpositions::kKeys) + ") or semitones from " +
                std::to_string(Transpositions::kLowest) + " to +" +
                std::to_string(Transpositions::kHighest),
            "KEY");
        Add(app, given, "--capo", &SettingsValues::Capo, "Capo",
            "Capo on this fret (fretted instruments), 0 to " + std::to_string(kMaxCapo), "FRET");
        Add(app, given, "--note-names", &SettingsValues::NoteNames, "NoteNames",
            "How notes are named: " + QuotedNameList(NoteNameStyles::kNames) +
                " (default: the first)",
            "STYLE");
    }

    // Whether the command line gave the option of INI key `key`.
    bool Given(const std::string& key) const
    {
        // The answer is meaningful only after parsing, because CLI11 counts the uses of an option
        // as it parses.
        for (const Entry& entry : m_entries)
        {
            if (entry.key == key)
            {
                return entry.option->count() > 0;
            }
        }
        // A key that has no option here counts as not given.
        return false;
    }

    // Replaces in `settings` every value the command line gave.
    void MergeGiven(SettingsValues& settings) const
    {
        for (const Entry& entry : m_entries)
        {
            // Decided by whether the option was used, not by comparing values: an option that
            // repeats the default still has to override a different value from the settings file.
            if (entry.option->count() > 0)
            {
                // With HopSamples at 512 in the settings file and --hop 1024 on the command line,
                // this copies 1024 and leaves the fields of unused options as the file set them.
                entry.copyGiven(settings);
            }
        }
    }

    // The name a bad value is reported under: the option when the command
    // line gave it (or there is no settings file), else the file's key.
    std::string SourceOf(const std::string& key, const std::string& settingsFile) const
    {
        // For the key HopSamples the result is "--hop" if that option was used or no settings file
        // was named, and "HopSamples in my.ini" if the value came from my.ini.
        for (const Entry& entry : m_entries)
        {
            if (entry.key == key && (entry.option->count() > 0 || settingsFile.empty()))
            {
                return entry.option->get_name();
            }
        }
        return key + " in " + settingsFile;
    }

private:
    // The class that owns the field is a template parameter of its own because SettingsValues
    // inherits some fields: a pointer to such a member has the base class in its type, for example
    // AlgorithmValues, and would not match a parameter fixed to SettingsValues.
    template <typename T, typename Group>
    void Add(CLI::App& app, SettingsValues& given, const char* name, T Group::*field,
             const char* key, const std::string& help, const char* typeName)
    {
        // CLI11 keeps a reference to the field and writes to it while parsing. The default shown
        // in the help is the field's value at this moment, so it is the built-in one and not that
        // of a settings file.
        CLI::Option* option = app.add_option(name, given.*field, help)
                                  ->type_name(typeName)
                                  ->capture_default_str()
                                  ->group("Analysis settings");
        // The record is captured by reference, so the copy made later sees the parsed value and
        // not today's default. It must therefore outlive this table. The member pointer is
        // captured by value, as it is a parameter of this call.
        m_entries.push_back(
            {option, key, [&given, field](SettingsValues& to) { to.*field = given.*field; }});
    }

    struct Entry
    {
        // Owned by the CLI::App, which has to live as long as this table is used.
        CLI::Option* option;
        std::string key;
        // Hides the field's type, so that numbers and strings can sit in one list.
        std::function<void(SettingsValues&)> copyGiven;
    };
    std::vector<Entry> m_entries;
};

// The settings file named by --settings. Reading one that is not there would
// quietly give the defaults; on the command line that is a mistake to report.
SettingsValues ReadSettingsFileOption(const std::string& settingsFile)
{
    // A directory is refused here too, since it is not a regular file.
    if (!std::filesystem::is_regular_file(settingsFile))
    {
        throw CLI::ValidationError("--settings", "no such file: " + settingsFile);
    }
    // A file can exist and still be closed to this user. The temporary stream just tries to open
    // it and is closed again at the end of the condition.
    if (!std::ifstream(settingsFile))
    {
        throw CLI::ValidationError("--settings", "cannot read " + settingsFile);
    }
    return LoadSettingsFile(settingsFile);
}

// The preset of the estimator the command line names, or else the settings
// file, in place of the algorithm settings, as the dialog's Apply stores
// it. An unknown name keeps the settings as they are (the check reports it).
void ApplyPreset(SettingsValues& settings, const std::string& givenAlgorithm,
                 const SettingOptions& options)
{
    // Without --algorithm, `givenAlgorithm` holds the built-in default, which would hide the
    // estimator named in the settings file. In that case the reference points into `settings`
    // itself, so the name must not be used after the assignment below.
    const std::string& algorithm =
        options.Given("TuningAlgo") ? givenAlgorithm : settings.TuningAlgo;
    if (const AlgorithmValues* values = FindAlgorithmPreset(algorithm))
    {
        // Assigns the base part alone: the algorithm settings are replaced as a group, while
        // fields outside it, such as those of the instrument, keep their values.
        static_cast<AlgorithmValues&>(settings) = *values;
    }
}

// A tuning system, a temperament and a Scala file given together: the
// command line's choice wins over the settings file's, and a scale or a
// mapping beside another temperament is a contradiction to report.
void ChooseTemperament(SettingsValues& settings, const SettingOptions& options)
{
    using namespace TuningNames;
    if (options.Given("ScalaFile"))
    {
        // The merge has already run, so with --temperament given this field holds the command
        // line's value. Naming the Scala scale explicitly beside --scala is accepted.
        if (options.Given("Temperament") && settings.Temperament != kScalaScale)
        {
            throw CLI::ValidationError("--scala", "needs --temperament \"" +
                                                      std::string(kScalaScale) +
                                                      "\" (or no --temperament)");
        }
        // Also replaces a temperament that came from the settings file.
        settings.Temperament = kScalaScale;
    }
    else if (options.Given("TuningMode") && !options.Given("Temperament"))
    {
        // A temperament takes the place of the tuning system, so one left over from the settings
        // file would make --tuning-system have no effect. If both options are given, the
        // temperament stays.
        settings.Temperament.clear();
    }
    // Has to come after the choice above: --kbm passes with --scala on the same command line or
    // with a Scala temperament from the settings file, but not when --tuning-system has just
    // cleared that temperament.
    if (options.Given("ScalaMappingFile") && settings.Temperament != kScalaScale)
    {
        throw CLI::ValidationError("--kbm", "needs a Scala scale (--scala FILE)");
    }
}

// Checked after merging, so that a bad value from the settings file is
// refused as well: the live tuner would silently show nothing with it.
void Validate(const SettingsValues& settings, const SettingOptions& options,
              const std::string& settingsFile)
{
    const std::vector<SettingProblem> problems = CheckSettings(settings);
    // Looked up before the loop, so the result does not depend on which of the two problems is
    // listed first.
    const bool badStrings =
        std::any_of(problems.begin(), problems.end(),
                    [](const SettingProblem& problem) { return problem.key == "CustomStrings"; });
    for (const SettingProblem& problem : problems)
    {
        // A custom instrument with unreadable strings: the strings are what
        // to mend, under the name they were given by.
        if (problem.key == "Instrument" && badStrings)
        {
            // Nothing is lost by skipping this one, as the CustomStrings problem is in the same
            // list and gets thrown on its own turn.
            continue;
        }
        // Every file is analysed at its own rate, and there is no device.
        if (problem.key == "SamplingFrequency" || problem.key == "InputDevice" ||
            problem.key == "OutputDevice")
        {
            continue;
        }
        // Throwing ends the loop, so the user sees the first problem that counts and not a list of
        // them.
        throw CLI::ValidationError(options.SourceOf(problem.key, settingsFile), problem.reason);
    }
}
} // namespace

// The locals below are bound to CLI11 options by reference, so they are filled by the parse call
// and must stay in scope until it is done. On success the returned record has its options set;
// otherwise they stay empty and the caller exits with the status.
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
    // Serves both as the defaults shown in the help and, without a settings file or preset, as the
    // finished settings.
    SettingsValues given = NoFileDefaults();

    app.add_option("FILE", options.files, "Audio files (WAV, FLAC, Ogg, AIFF, ...)")
        ->required()
        ->type_name("");
    app.add_option("--format", format, "Output format")
        ->check(CLI::IsMember({"csv", "jsonl"}))
        ->capture_default_str()
        ->type_name("FORMAT");
    CLI::Option* summary =
        app.add_flag("--summary", options.summary,
                     "One row per file: voiced share, median frequency, most frequent note and its "
                     "median deviation");
    app.add_flag("--strum", options.strum,
                 "One row per frame and string: every string of the instrument (--instrument) "
                 "read at once, as from a strum; columns file, time_s, string, frequency_hz "
                 "(the string's first partial) and cents (from the string's target), empty "
                 "for a string that does not sound")
        ->excludes(summary);
    CLI::Option* plot =
        app.add_option("--plot", options.plotPath,
                       "Also draw each file's pitch contour (pitch against time, with the level "
                       "below) into this PNG, SVG or PDF file, the type by its extension; with "
                       "several files, FILE gets each one's name added before the extension")
            ->type_name("FILE")
            ->check(CLI::Validator(
                [](const std::string& path)
                {
                    // CLI11 takes an empty string from a validator as acceptance and any other
                    // text as the error message.
                    return PlotFileTypeOf(path)
                               ? std::string()
                               : "\"" + path + "\" does not end in .png, .svg or .pdf";
                },
                "", "plot file type"));
    std::string plotScale = "frequency";
    app.add_option("--plot-scale", plotScale,
                   "The plot's vertical axis: frequency (log scale, with a line per note) or "
                   "cents from the note")
        ->check(CLI::IsMember({"frequency", "cents"}))
        ->capture_default_str()
        ->type_name("SCALE")
        ->needs(plot);
    // The path is not checked while parsing; ReadSettingsFileOption does that when it comes to
    // load the file.
    app.add_option("--settings", settingsFile,
                   "Start from this INI settings file instead of the built-in defaults")
        ->type_name("FILE");
    bool preset = false;
    app.add_flag("--preset", preset,
                 "Apply the chosen estimator's preset, as the algorithm dialog's Apply does; "
                 "analysis options given beside it win over the preset's values");
    SettingOptions settingOptions;
    settingOptions.Declare(app, given);

    ParsedCommandLine parsed;
    try
    {
        // Leaves by an exception for --help and --version as well as for errors, so the steps
        // below run only for a command line that parsed.
        app.parse(argc, argv);

        SettingsValues settings = given;
        if (!settingsFile.empty() || preset)
        {
            // Starts from a fresh base and not from `given`, where defaults and command line
            // values are already mixed: a preset applied on top of that would overwrite what the
            // user typed.
            settings =
                settingsFile.empty() ? NoFileDefaults() : ReadSettingsFileOption(settingsFile);
            if (preset)
            {
                ApplyPreset(settings, given.TuningAlgo, settingOptions);
            }
            // Must follow the preset. With --preset --threshold-factor 0.5, the preset first sets
            // its own factor and this puts 0.5 back.
            settingOptions.MergeGiven(settings);
        }
        if (settingOptions.Given("CustomStrings"))
        {
            // A list of strings is a custom instrument; naming another one
            // beside it is a contradiction, not a choice to guess at.
            if (settingOptions.Given("Instrument") && settings.Instrument != Instruments::kCustom)
            {
                throw CLI::ValidationError("--strings", "needs --instrument \"" +
                                                            std::string(Instruments::kCustom) +
                                                            "\" (or no --instrument)");
            }
            // Done before the check, so the strings are judged as part of a custom instrument even
            // if the settings file names another one.
            settings.Instrument = Instruments::kCustom;
        }
        // Comes before the check and the loading of the scale, so that both work on the
        // temperament finally chosen.
        ChooseTemperament(settings, settingOptions);
        Validate(settings, settingOptions, settingsFile);
        const ScalaLoad scale = LoadSettingsScale(settings);
        if (!scale.file.empty())
        {
            // The loader reports the file it failed on; comparing it with the scale's path tells
            // whether the scale or the mapping is to be named in the message.
            const char* key = scale.file == settings.ScalaFile ? "ScalaFile" : "ScalaMappingFile";
            throw CLI::ValidationError(settingOptions.SourceOf(key, settingsFile),
                                       ScalaLoadProblem(scale));
        }

        // Counted on the merged settings, so an instrument from the settings file satisfies
        // --strum too.
        const std::size_t strings = InstrumentOf(settings).strings.size();
        if (options.strum && (strings == 0 || strings > StrumReading::kMaxStrings))
        {
            throw CLI::ValidationError(
                "--strum", "needs an instrument with 1 to " +
                               std::to_string(StrumReading::kMaxStrings) +
                               " strings (--instrument or --strings), not the chromatic tuner");
        }
        // The membership checks on --format and --plot-scale let just two words through each, so
        // the other branch here can stand for the remaining one.
        options.format = format == "jsonl" ? OutputFormat::Jsonl : OutputFormat::Csv;
        options.plotScale = plotScale == "cents" ? PlotScale::Cents : PlotScale::Frequency;
        options.settings = settings;
        // Set as the last step, so that an exception from any check above leaves it empty.
        parsed.options = options;
    }
    catch (const CLI::ParseError& e)
    {
        // Help and version end the program successfully; every other parse
        // error is a usage error, whatever CLI11's own code for it.
        const int status = app.exit(e, out, err);
        // The call above has already printed the help, version or error text to the matching
        // stream, so the caller has nothing left to report.
        parsed.exitStatus = status == 0 ? kExitOk : kExitUsage;
    }
    return parsed;
}
