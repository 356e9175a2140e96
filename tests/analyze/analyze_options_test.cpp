#include "analyze/analyze_options.h"
#include "core/app_settings.h"
#include "core/settings_defaults.h"
#include "support/audio_files.h"

#include <gtest/gtest.h>
#include <wx/init.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
struct Outcome
{
    ParsedCommandLine parsed;
    std::string out;
    std::string err;
};

Outcome Parse(std::vector<std::string> args)
{
    args.insert(args.begin(), "quintavo-analyze");
    std::vector<const char*> argv;
    for (const std::string& arg : args)
    {
        argv.push_back(arg.c_str());
    }
    std::ostringstream out;
    std::ostringstream err;
    Outcome outcome;
    outcome.parsed = ParseAnalyzeCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
}

class AnalyzeOptionsTest : public ::testing::Test
{
protected:
    // The settings file is read through wxWidgets' configuration classes.
    wxInitializer m_wx;
    AudioFileDir m_dir;
};

TEST_F(AnalyzeOptionsTest, WithoutOptionsTheProgramsNoFileDefaultsApply)
{
    const Outcome outcome = Parse({"a.wav", "b.flac"});
    ASSERT_TRUE(outcome.parsed.options);
    const AnalyzeOptions& options = *outcome.parsed.options;
    EXPECT_EQ(options.files, (std::vector<std::string>{"a.wav", "b.flac"}));
    EXPECT_EQ(options.format, OutputFormat::Csv);
    EXPECT_FALSE(options.summary);

    AppSettings& record = AppSettings::Instance();
    record.Assign(NoFileDefaults());
    const SettingsValues& s = options.settings;
    EXPECT_EQ(s.TuningBasisFrequency, record.TuningBasisFrequency);
    EXPECT_EQ(s.TuningMode, record.TuningMode);
    EXPECT_EQ(s.KeyNote, record.KeyNote);
    EXPECT_EQ(s.NumPointsPerFrame, record.NumPointsPerFrame);
    EXPECT_EQ(s.LevelThreshold, record.LevelThreshold);
    EXPECT_EQ(s.TuningAlgo, record.TuningAlgo);
    EXPECT_EQ(s.Window, record.Window);
    EXPECT_EQ(s.ThresholdFactor, record.ThresholdFactor);
    EXPECT_EQ(s.MinFrequency, record.MinFrequency);
    EXPECT_EQ(s.MaxFrequency, record.MaxFrequency);
    EXPECT_EQ(s.LPCutoffFrequency, record.LPCutoffFrequency);
}

TEST_F(AnalyzeOptionsTest, EveryOptionSetsItsSetting)
{
    const Outcome outcome = Parse({"--reference",        "442.5",
                                   "--tuning-system",    "Meantone Temperament",
                                   "--key-note",         "D#",
                                   "--algorithm",        "Power Density Spectrum",
                                   "--window",           "Blackman-Harris",
                                   "--frame-length",     "16384",
                                   "--level-threshold",  "-45.5",
                                   "--threshold-factor", "0.02",
                                   "--min-frequency",    "80",
                                   "--max-frequency",    "1200",
                                   "--cutoff",           "900",
                                   "--format",           "jsonl",
                                   "--summary",          "x.wav"});
    ASSERT_TRUE(outcome.parsed.options) << outcome.err;
    const AnalyzeOptions& options = *outcome.parsed.options;
    EXPECT_EQ(options.format, OutputFormat::Jsonl);
    EXPECT_TRUE(options.summary);
    const SettingsValues& s = options.settings;
    EXPECT_EQ(s.TuningBasisFrequency, 442.5);
    EXPECT_EQ(s.TuningMode, "Meantone Temperament");
    EXPECT_EQ(s.KeyNote, "D#");
    EXPECT_EQ(s.TuningAlgo, "Power Density Spectrum");
    EXPECT_EQ(s.Window, "Blackman-Harris");
    EXPECT_EQ(s.NumPointsPerFrame, 16384);
    EXPECT_EQ(s.LevelThreshold, -45.5);
    EXPECT_EQ(s.ThresholdFactor, 0.02);
    EXPECT_EQ(s.MinFrequency, 80.0);
    EXPECT_EQ(s.MaxFrequency, 1200.0);
    EXPECT_EQ(s.LPCutoffFrequency, 900.0);
}

TEST_F(AnalyzeOptionsTest, TemperamentsAndScalaScalesAndTenthsOfACent)
{
    const std::string scale = m_dir.WriteText("7.scl", "seven\n7\n9/8\n5/4\n4/3\n3/2\n5/3\n"
                                                       "15/8\n2/1\n");
    const std::string mapping = m_dir.WriteText("7.kbm", "12\n0\n127\n60\n69\n440\n7\n"
                                                         "0\nx\n1\nx\n2\n3\nx\n4\nx\n5\nx\n6\n");
    const Outcome scala =
        Parse({"--scala", scale, "--kbm", mapping, "--cents-decimals", "1", "x.wav"});
    ASSERT_TRUE(scala.parsed.options) << scala.err;
    const SettingsValues& s = scala.parsed.options->settings;
    EXPECT_EQ(s.Temperament, "Scala Scale");
    EXPECT_EQ(s.ScalaFile, scale);
    EXPECT_EQ(s.ScalaMappingFile, mapping);
    EXPECT_EQ(s.CentsDecimals, 1);
    // Read once here, so a file that goes away later cannot change the run.
    EXPECT_TRUE(s.LoadedScale);

    const Outcome stretched =
        Parse({"--temperament", "Stretched Equal Temperament", "--stretch", "2.5", "x.wav"});
    ASSERT_TRUE(stretched.parsed.options) << stretched.err;
    EXPECT_EQ(stretched.parsed.options->settings.Temperament, "Stretched Equal Temperament");
    EXPECT_EQ(stretched.parsed.options->settings.StretchCents, 2.5);
    EXPECT_EQ(stretched.parsed.options->settings.CentsDecimals, 0);

    // A tuning system given on the command line wins over a settings file's
    // temperament.
    const std::string ini =
        m_dir.WriteText("t.ini", "[TemperamentSettings]\nTemperament=Kellner\n");
    const Outcome fromFile = Parse({"--settings", ini, "x.wav"});
    ASSERT_TRUE(fromFile.parsed.options) << fromFile.err;
    EXPECT_EQ(fromFile.parsed.options->settings.Temperament, "Kellner");
    const Outcome system =
        Parse({"--settings", ini, "--tuning-system", "Just Intonation", "x.wav"});
    ASSERT_TRUE(system.parsed.options) << system.err;
    EXPECT_EQ(system.parsed.options->settings.Temperament, "");
    EXPECT_EQ(system.parsed.options->settings.TuningMode, "Just Intonation");
}

// The file's keys replace the defaults, its missing keys get the settings
// file's own defaults (as in the GUI), and options given replace both.
TEST_F(AnalyzeOptionsTest, SettingsFileIsTheStartingPointForTheOptions)
{
    const std::string ini = m_dir.WriteText("tuner.ini", "[TunerSettings]\n"
                                                         "TuningBasisFrequency=415\n"
                                                         "TuningMode=Just Intonation\n"
                                                         "KeyNote=D\n"
                                                         "[AlgorithmSettings]\n"
                                                         "SamplingFrequency=8000\n"
                                                         "TuningAlgo=Cepstrum\n"
                                                         "MaxFrequency=700\n");
    const Outcome outcome =
        Parse({"--settings", ini, "--key-note", "G", "--window", "Hamming", "x.wav"});
    ASSERT_TRUE(outcome.parsed.options) << outcome.err;
    const SettingsValues& s = outcome.parsed.options->settings;
    EXPECT_EQ(s.TuningBasisFrequency, 415.0);
    EXPECT_EQ(s.TuningMode, "Just Intonation");
    EXPECT_EQ(s.KeyNote, "G");
    EXPECT_EQ(s.TuningAlgo, "Cepstrum");
    EXPECT_EQ(s.MaxFrequency, 700.0);
    EXPECT_EQ(s.Window, "Hamming");
    EXPECT_EQ(s.NumPointsPerFrame, 16384);
    EXPECT_EQ(s.ThresholdFactor, 0.02);
}

TEST_F(AnalyzeOptionsTest, PresetAppliesTheChosenEstimatorsPresetAndOptionsBesideItWin)
{
    const std::string ini = m_dir.WriteText("fit.ini", "[AlgorithmSettings]\n"
                                                       "TuningAlgo=Harmonic Fit\n"
                                                       "Window=Hamming\n"
                                                       "NumPointsPerFrame=1024\n");
    const AlgorithmValues& fit = *FindAlgorithmPreset("Harmonic Fit");
    const struct
    {
        std::vector<std::string> args;
        double maxFrequency;
        std::string window;
    } cases[] = {
        // The estimator from the command line, or else from the file, whose
        // own values the preset replaces; an option beside it wins.
        {{"--algorithm", "Harmonic Fit", "--preset"}, fit.MaxFrequency, fit.Window},
        {{"--settings", ini, "--preset"}, fit.MaxFrequency, fit.Window},
        {{"--preset", "--algorithm", "Harmonic Fit", "--max-frequency", "2000", "--window",
          "Hanning"},
         2000.0,
         "Hanning"},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> args = c.args;
        args.push_back("x.wav");
        const Outcome outcome = Parse(args);
        ASSERT_TRUE(outcome.parsed.options) << outcome.err;
        const SettingsValues& s = outcome.parsed.options->settings;
        EXPECT_EQ(s.TuningAlgo, "Harmonic Fit");
        EXPECT_EQ(s.NumPointsPerFrame, fit.NumPointsPerFrame);
        EXPECT_EQ(s.ThresholdFactor, fit.ThresholdFactor);
        EXPECT_EQ(s.MinFrequency, fit.MinFrequency);
        EXPECT_EQ(s.LPCutoffFrequency, fit.LPCutoffFrequency);
        EXPECT_EQ(s.MaxFrequency, c.maxFrequency);
        EXPECT_EQ(s.Window, c.window);
    }
    // Without it an estimator keeps the settings it finds.
    const Outcome plain = Parse({"--algorithm", "Harmonic Fit", "x.wav"});
    ASSERT_TRUE(plain.parsed.options);
    EXPECT_EQ(plain.parsed.options->settings.Window, NoFileDefaults().Window);
}

TEST_F(AnalyzeOptionsTest, BadValuesAreUsageErrorsThatSayWhy)
{
    const std::string badIni =
        m_dir.WriteText("bad.ini", "[AlgorithmSettings]\nTuningAlgo=Zero Crossings\n");
    const std::string oddIni = m_dir.WriteText("odd.ini", "[AlgorithmSettings]\n"
                                                          "NumPointsPerFrame=3000\n");
    const std::string scale = m_dir.WriteText("fifths.scl", "fifths\n2\n3/2\n2/1\n");
    const std::string badScale = m_dir.WriteText("bad.scl", "bad\nmany\n");
    const std::string badMapping = m_dir.WriteText("bad.kbm", "twelve\n");
    struct Case
    {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--frame-length", "-4096", "a.wav"}, "--frame-length: -4096 must be a power of two"},
        {{"--frame-length=0", "a.wav"}, "must be a power of two"},
        {{"--frame-length", "1000", "a.wav"}, "must be a power of two"},
        {{"--frame-length", "2097152", "a.wav"}, "must be a power of two from 1 to 1048576"},
        {{"--frame-length", "4k", "a.wav"}, "--frame-length"},
        {{"--reference", "abc", "a.wav"}, "--reference"},
        {{"--reference", "0", "a.wav"}, "not a frequency above 0 Hz"},
        {{"--level-threshold", "nan", "a.wav"}, "not a level"},
        {{"--threshold-factor", "1", "a.wav"}, "0 <= factor < 1"},
        {{"--threshold-factor", "-0.1", "a.wav"}, "0 <= factor < 1"},
        {{"--min-frequency", "-5", "a.wav"}, "--min-frequency"},
        {{"--min-frequency", "500", "--max-frequency", "400", "a.wav"}, "--max-frequency"},
        {{"--cutoff", "inf", "a.wav"}, "--cutoff"},
        {{"--algorithm", "autocorrelation", "a.wav"},
         R"(valid names: "Power Density Spectrum", "Cepstrum", "Autocorrelation")"},
        {{"--window", "Hann", "a.wav"}, R"("Rectangular", "Hanning", "Hamming", "Blackman")"},
        {{"--tuning-system", "Pythagorean", "a.wav"}, R"("Equal Temperament", "Just Intonation")"},
        {{"--key-note", "Bb", "a.wav"}, R"("A", "A#", "B")"},
        {{"--format", "xml", "a.wav"}, "--format"},
        {{"--settings", m_dir.Path("none.ini"), "a.wav"}, "--settings: no such file"},
        {{"--settings", badIni, "a.wav"}, "TuningAlgo in " + badIni + ": unknown name"},
        {{"--settings", oddIni, "a.wav"}, "NumPointsPerFrame in " + oddIni},
        {{"--frames", "4096", "a.wav"}, "--frames"},
        {{"--instrument", "Lute", "a.wav"}, "--instrument: unknown instrument \"Lute\""},
        {{"--strings", "E2 X9", "a.wav"}, "--strings: \"X9\" is not a note"},
        {{"--instrument", "Violin", "--strings", "G3 D4", "a.wav"},
         "--strings: needs --instrument"},
        {{"--transpose", "H", "a.wav"}, "--transpose: \"H\" is no transposition"},
        {{"--capo", "13", "a.wav"}, "--capo: 13 must be a fret"},
        {{"--note-names", "Dutch", "a.wav"}, "--note-names: unknown name \"Dutch\""},
        {{"--temperament", "Werckmeister", "a.wav"},
         R"(--temperament: unknown name "Werckmeister"; valid names: "Pythagorean")"},
        {{"--temperament", "Scala Scale", "a.wav"},
         "--temperament: \"Scala Scale\" needs a Scala file"},
        {{"--stretch", "25", "a.wav"}, "--stretch: 25 must be from 0 to 20 cents an octave"},
        {{"--cents-decimals", "2", "a.wav"}, "--cents-decimals: 2 must be 0 (whole cents) or 1"},
        {{"--scala", m_dir.Path("none.scl"), "a.wav"},
         "--scala: cannot read " + m_dir.Path("none.scl")},
        {{"--scala", badScale, "a.wav"}, "--scala: " + badScale + ": line 2: \"many\" is not a"},
        {{"--scala", scale, "--kbm", badMapping, "a.wav"},
         "--kbm: " + badMapping + ": line 1: \"twelve\" is not a whole number"},
        {{"--kbm", badMapping, "a.wav"}, "--kbm: needs a Scala scale"},
        {{"--temperament", "Vallotti", "--scala", scale, "a.wav"}, "--scala: needs --temperament"},
        {{}, "FILE is required"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Outcome outcome = Parse(c.args);
        EXPECT_FALSE(outcome.parsed.options);
        EXPECT_EQ(outcome.parsed.exitStatus, kExitUsage);
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        EXPECT_NE(outcome.err.find("--help"), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.out, "");
    }

    // The option given on the command line replaces the bad value of the file.
    EXPECT_TRUE(Parse({"--settings", badIni, "--algorithm", "Cepstrum", "a.wav"}).parsed.options);
}

TEST_F(AnalyzeOptionsTest, HelpAndVersionGoToStandardOutputAndSucceed)
{
    const Outcome help = Parse({"--help"});
    EXPECT_FALSE(help.parsed.options);
    EXPECT_EQ(help.parsed.exitStatus, kExitOk);
    EXPECT_NE(help.out.find("Usage: quintavo-analyze [OPTIONS] FILE..."), std::string::npos);
    EXPECT_NE(help.out.find("--frame-length"), std::string::npos);
    // Every estimator is offered by the name the settings dialog shows.
    EXPECT_NE(help.out.find(R"("Autocorrelation", "Harmonic Fit")"), std::string::npos) << help.out;
    const Outcome fit = Parse({"--algorithm", "Harmonic Fit", "a.wav"});
    ASSERT_TRUE(fit.parsed.options) << fit.err;
    EXPECT_EQ(fit.parsed.options->settings.TuningAlgo, "Harmonic Fit");

    const Outcome version = Parse({"--version"});
    EXPECT_FALSE(version.parsed.options);
    EXPECT_EQ(version.parsed.exitStatus, kExitOk);
    EXPECT_EQ(version.out.rfind("quintavo-analyze ", 0), 0u) << version.out;
}
} // namespace
