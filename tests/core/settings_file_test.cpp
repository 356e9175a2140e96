#include "core/app_settings.h"
#include "core/setting_keys.h"
#include "core/settings_check.h"
#include "core/settings_defaults.h"
#include "core/settings_file.h"
#include "support/file_text.h"
#include "support/temp_config_dir.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/init.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <sys/resource.h>
#include <tuple>
#include <unistd.h>

namespace
{
void WriteAll(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

const char* const kDefaultFile = "[TunerSettings]\n"
                                 "TuningBasisFrequency=440\n"
                                 "TuningMode=Equal Temperament\n"
                                 "KeyNote=A\n"
                                 "[AlgorithmSettings]\n"
                                 "SamplingFrequency=44100\n"
                                 "NumPointsPerFrame=4096\n"
                                 "LevelThreshold=-60\n"
                                 "TuningAlgo=Autocorrelation\n"
                                 "Window=Hanning\n"
                                 "ThresholdFactor=0.01\n"
                                 "MinFrequency=60\n"
                                 "MaxFrequency=1000\n"
                                 "LPCutoffFrequency=600\n";

class SettingsFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_wx.IsOk());
        m_dir = GetSettingsDirectory();
    }

    // Paths and configuration files want wxWidgets' base initialised.
    wxInitializer m_wx;
    TempConfigDir m_config;
    std::string m_dir;
    AppSettings& m_settings = AppSettings::Instance();
};

TEST_F(SettingsFileTest, FirstStartCreatesTheDirectoryAndWritesTheNoFileDefaults)
{
    EXPECT_EQ(m_dir, m_config.SettingsDir());
    EXPECT_TRUE(wxDirExists(m_dir));

    m_settings.Assign(LoadSettingsFile(m_config.SettingsFile()));
    EXPECT_EQ(m_settings.TuningBasisFrequency, 440.0);
    EXPECT_EQ(m_settings.TuningMode, "Equal Temperament");
    EXPECT_EQ(m_settings.KeyNote, "A");
    EXPECT_EQ(m_settings.SamplingFrequency, 44100.0);
    EXPECT_EQ(m_settings.NumPointsPerFrame, 4096);
    EXPECT_EQ(m_settings.LevelThreshold, -60.0);
    EXPECT_EQ(m_settings.Window, "Hanning");
    EXPECT_EQ(m_settings.ThresholdFactor, 0.01);
    EXPECT_EQ(m_settings.MinFrequency, 60.0);
    EXPECT_EQ(m_settings.MaxFrequency, 1000.0);
    EXPECT_EQ(m_settings.TuningAlgo, "Autocorrelation");
    EXPECT_EQ(m_settings.LPCutoffFrequency, 600.0);

    ASSERT_TRUE(SaveSettingsFile(m_config.SettingsFile(), m_settings));
    EXPECT_EQ(ReadFileText(m_config.SettingsFile()), kDefaultFile);
}

TEST_F(SettingsFileTest, MissingKeysGetTheirOwnDefaults)
{
    WriteAll(m_config.SettingsFile(), "[TunerSettings]\nTuningBasisFrequency=442\n"
                                      "TuningMode=Just Intonation\nKeyNote=D\n");
    m_settings.Assign(LoadSettingsFile(m_config.SettingsFile()));
    EXPECT_EQ(m_settings.TuningBasisFrequency, 442.0);
    EXPECT_EQ(m_settings.TuningMode, "Just Intonation");
    EXPECT_EQ(m_settings.KeyNote, "D");
    EXPECT_EQ(m_settings.NumPointsPerFrame, 16384);
    EXPECT_EQ(m_settings.Window, "Blackman-Harris");
    EXPECT_EQ(m_settings.ThresholdFactor, 0.02);
    EXPECT_EQ(m_settings.SamplingFrequency, 44100.0);
    EXPECT_EQ(m_settings.TuningAlgo, "Autocorrelation");
}

TEST_F(SettingsFileTest, ValuesThatAreNotNumbersInFullGetTheKeyDefault)
{
    WriteAll(m_config.SettingsFile(), "[AlgorithmSettings]\nMinFrequency=abc\n"
                                      "MaxFrequency=900Hz\nNumPointsPerFrame=12.5\n"
                                      "LevelThreshold=-70\nSamplingFrequency=-5\n");
    m_settings.Assign(LoadSettingsFile(m_config.SettingsFile()));
    EXPECT_EQ(m_settings.MinFrequency, 60.0);
    EXPECT_EQ(m_settings.MaxFrequency, 1000.0);
    EXPECT_EQ(m_settings.NumPointsPerFrame, 16384);
    EXPECT_EQ(m_settings.LevelThreshold, -70.0);
    // No range checks on load: a negative rate is taken as it stands.
    EXPECT_EQ(m_settings.SamplingFrequency, -5.0);
}

TEST_F(SettingsFileTest, AudioSectionIsWrittenOnlyWhenItDiffersAndReadsBack)
{
    // Default audio settings leave the file exactly as older versions wrote
    // it (the first-start test above); a changed one adds the section, which
    // older versions ignore.
    m_settings.Assign(NoFileDefaults());
    m_settings.InputDevice = "USB Audio: Line In";
    m_settings.HopSamples = 1024;
    m_settings.Smoothing = 5;
    m_settings.HoldSeconds = 1.5;
    m_settings.LowPower = true;
    ASSERT_TRUE(SaveSettingsFile(m_config.SettingsFile(), m_settings));
    const std::string text = ReadFileText(m_config.SettingsFile());
    EXPECT_EQ(text, std::string(kDefaultFile) +
                        "[AudioSettings]\nInputDevice=USB Audio: Line In\nHopSamples=1024\n"
                        "Smoothing=5\nHoldSeconds=1.5\nLowPower=1\n");
    const SettingsValues loaded = LoadSettingsFile(m_config.SettingsFile());
    EXPECT_TRUE(static_cast<const AudioValues&>(loaded) == static_cast<AudioValues&>(m_settings));

    WriteAll(m_config.SettingsFile(), kDefaultFile);
    EXPECT_FALSE(LoadSettingsFile(m_config.SettingsFile()).LowPower);
}

TEST_F(SettingsFileTest, InstrumentSectionIsWrittenOnlyWhenItDiffersAndReadsBack)
{
    m_settings.Assign(NoFileDefaults());
    ASSERT_TRUE(SaveSettingsFile(m_config.SettingsFile(), m_settings));
    EXPECT_EQ(ReadFileText(m_config.SettingsFile()).find("[InstrumentSettings]"),
              std::string::npos);

    m_settings.Instrument = "Custom";
    m_settings.CustomStrings = "D2 A2 D3 G3 A3 D4";
    m_settings.Transposition = "Bb";
    m_settings.Capo = 2;
    m_settings.NoteNames = "German (H and B)";
    m_settings.InTuneCents = 2.5;
    m_settings.ReferenceVolume = 30;
    m_settings.ReferenceSound = "Soft";
    m_settings.OutputDevice = "USB Audio: Out";
    ASSERT_TRUE(SaveSettingsFile(m_config.SettingsFile(), m_settings));
    const std::string text = ReadFileText(m_config.SettingsFile());
    EXPECT_EQ(text, std::string(kDefaultFile) +
                        "[InstrumentSettings]\nInstrument=Custom\nCustomStrings=D2 A2 D3 G3 A3 D4\n"
                        "Transposition=Bb\nCapo=2\nNoteNames=German (H and B)\nInTuneCents=2.5\n"
                        "ReferenceVolume=30\nReferenceSound=Soft\nOutputDevice=USB Audio: Out\n");
    const LoadedSettings loaded = LoadUsableSettings(m_config.SettingsFile());
    EXPECT_TRUE(loaded.replaced.empty());
    EXPECT_TRUE(static_cast<const InstrumentValues&>(loaded.values) ==
                static_cast<InstrumentValues&>(m_settings));
}

TEST_F(SettingsFileTest, TemperamentSectionIsWrittenOnlyWhenItDiffersAndReadsBack)
{
    // The first start shows whole cents and writes no such section.
    m_settings.Assign(NoFileDefaults());
    EXPECT_EQ(m_settings.CentsDecimals, 0);
    EXPECT_TRUE(m_settings.Temperament.empty());
    ASSERT_TRUE(SaveSettingsFile(m_config.SettingsFile(), m_settings));
    EXPECT_EQ(ReadFileText(m_config.SettingsFile()), kDefaultFile);

    m_settings.Temperament = "Scala Scale";
    m_settings.StretchCents = 1.5;
    m_settings.ScalaFile = "/home/me/scales/31-edo.scl";
    m_settings.ScalaMappingFile = "/home/me/scales/31-edo.kbm";
    m_settings.CentsDecimals = 1;
    ASSERT_TRUE(SaveSettingsFile(m_config.SettingsFile(), m_settings));
    // TuningMode stays what older versions read.
    EXPECT_EQ(ReadFileText(m_config.SettingsFile()),
              std::string(kDefaultFile) +
                  "[TemperamentSettings]\nTemperament=Scala Scale\nStretchCents=1.5\n"
                  "ScalaFile=/home/me/scales/31-edo.scl\n"
                  "ScalaMappingFile=/home/me/scales/31-edo.kbm\nCentsDecimals=1\n");
    const LoadedSettings loaded = LoadUsableSettings(m_config.SettingsFile());
    EXPECT_TRUE(loaded.replaced.empty());
    EXPECT_TRUE(static_cast<const TemperamentValues&>(loaded.values) ==
                static_cast<TemperamentValues&>(m_settings));
}

// What is left of a file's text once a key's line is replaced by `line` (or
// added to the section's end when the file has no such key).
std::string WithLine(const std::string& section, const std::string& key, const std::string& line)
{
    std::string text = std::string(kDefaultFile) +
                       "[AudioSettings]\n[InstrumentSettings]\n[TemperamentSettings]\n";
    const std::string header = "[" + section + "]\n";
    const std::size_t sectionStart = text.find(header) + header.size();
    const std::size_t keyStart = text.find(key + "=", sectionStart);
    if (keyStart != std::string::npos && text.find('[', sectionStart) > keyStart)
    {
        text.replace(keyStart, text.find('\n', keyStart) + 1 - keyStart, line + "\n");
    }
    else
    {
        text.insert(sectionStart, line + "\n");
    }
    return text;
}

// Every key of every section, given a value that cannot be read or used:
// each is named once, gets its default and is not written back. The cases
// must cover the whole table of keys, so a new key without one fails here.
TEST_F(SettingsFileTest, EveryKeyWithABadValueIsNamedReplacedAndNotWrittenBack)
{
    const std::string megabyte(1 << 20, 'x');
    const std::pair<const char*, std::string> cases[] = {
        {"TuningBasisFrequency", "-440"},
        {"TuningBasisFrequency", "442.5.1"},
        {"TuningMode", "Equal"},
        {"KeyNote", "H"},
        {"SamplingFrequency", "0"},
        {"NumPointsPerFrame", "4097"},
        {"NumPointsPerFrame", "4096,0"},
        {"LevelThreshold", "nan"},
        {"TuningAlgo", "YIN"},
        {"Window", "Kaiser"},
        {"ThresholdFactor", "1"},
        {"MinFrequency", "abc"},
        {"MaxFrequency", "inf"},
        {"LPCutoffFrequency", "1e308"},
        {"InputDevice", megabyte},
        {"InputDevice", std::string(300, 'd')},
        {"InputDevice", "Line\x01In"},
        {"HopSamples", "1"},
        {"HopSamples", "-512"},
        {"HopSamples", "256"},
        {"HopSamples", "3000"},
        {"HopSamples", "1073741824"},
        {"Smoothing", "16"},
        {"Smoothing", "2e9"},
        {"Smoothing", "-1"},
        {"HoldSeconds", "nan"},
        {"HoldSeconds", "-1"},
        {"HoldSeconds", "inf"},
        {"HoldSeconds", "1e308"},
        {"HoldSeconds", "30.5"},
        {"LowPower", "maybe"},
        {"LowPower", "2"},
        {"Instrument", "Lute"},
        // A custom instrument without usable strings is no instrument.
        {"Instrument", "Custom"},
        {"CustomStrings", "E2 X9"},
        {"CustomStrings", megabyte},
        {"Transposition", "H"},
        {"Transposition", "25"},
        {"Capo", "13"},
        {"Capo", "-1"},
        {"NoteNames", "Dutch"},
        {"InTuneCents", "0"},
        {"InTuneCents", "nan"},
        {"ReferenceVolume", "101"},
        {"ReferenceSound", "Square"},
        {"OutputDevice", "Line\x02Out"},
        {"Temperament", "Werckmeister"},
        // A Scala scale without its file is no tuning.
        {"Temperament", "Scala Scale"},
        {"StretchCents", "-1"},
        {"StretchCents", "20.5"},
        {"ScalaFile", std::string(5000, 's')},
        {"ScalaMappingFile", "a\x03.kbm"},
        {"CentsDecimals", "2"},
        {"CentsDecimals", "-1"},
    };
    std::set<std::string> covered;
    const SettingsValues& defaults = MissingKeyDefaults();
    for (const SettingSection& section : SettingSections())
    {
        for (const SettingKey& key : section.keys)
        {
            for (const auto& [name, bad] : cases)
            {
                if (name != std::string(key.name))
                {
                    continue;
                }
                SCOPED_TRACE(std::string(name) + "=" + bad.substr(0, 40));
                covered.insert(name);
                WriteAll(m_config.SettingsFile(),
                         WithLine(section.name, name, std::string(name) + "=" + bad));
                const LoadedSettings loaded = LoadUsableSettings(m_config.SettingsFile());
                EXPECT_EQ(loaded.replaced, std::vector<std::string>{name});
                EXPECT_EQ(key.write(loaded.values), key.write(defaults));
                EXPECT_TRUE(CheckSettings(loaded.values).empty());

                ASSERT_TRUE(SaveSettingsFile(m_config.SettingsFile(), loaded.values));
                EXPECT_EQ(ReadFileText(m_config.SettingsFile()).find(name + ("=" + bad + "\n")),
                          std::string::npos);
            }
        }
    }
    for (const SettingSection& section : SettingSections())
    {
        for (const SettingKey& key : section.keys)
        {
            EXPECT_EQ(covered.count(key.name), 1u) << "no bad value tried for " << key.name;
        }
    }
}

// What anyone would type by hand reads as meant and is written back in the
// file's own form: a decimal comma, and a switch as a word.
TEST_F(SettingsFileTest, HandTypedValuesReadAsMeantAndAreWrittenInTheFilesForm)
{
    WriteAll(m_config.SettingsFile(),
             "[TunerSettings]\nTuningBasisFrequency=442,5\n[AlgorithmSettings]\n"
             "LevelThreshold=-62,5\n[AudioSettings]\nHoldSeconds=1,5\nLowPower=true\n");
    const LoadedSettings loaded = LoadUsableSettings(m_config.SettingsFile());
    EXPECT_TRUE(loaded.replaced.empty());
    EXPECT_EQ(loaded.values.TuningBasisFrequency, 442.5);
    EXPECT_EQ(loaded.values.LevelThreshold, -62.5);
    EXPECT_EQ(loaded.values.HoldSeconds, 1.5);
    EXPECT_TRUE(loaded.values.LowPower);

    ASSERT_TRUE(SaveSettingsFile(m_config.SettingsFile(), loaded.values));
    const std::string text = ReadFileText(m_config.SettingsFile());
    for (const char* line : {"TuningBasisFrequency=442.5\n", "LevelThreshold=-62.5\n",
                             "HoldSeconds=1.5\n", "LowPower=1\n"})
    {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }

    for (const auto& [word, on] :
         std::initializer_list<std::pair<const char*, bool>>{{"yes", true},
                                                             {"On", true},
                                                             {"1", true},
                                                             {"false", false},
                                                             {"NO", false},
                                                             {"off", false},
                                                             {"0", false}})
    {
        WriteAll(m_config.SettingsFile(), std::string("[AudioSettings]\nLowPower=") + word + "\n");
        const LoadedSettings switched = LoadUsableSettings(m_config.SettingsFile());
        EXPECT_TRUE(switched.replaced.empty()) << word;
        EXPECT_EQ(switched.values.LowPower, on) << word;
    }
}

// The fields as one comparable value, for checking a whole record at once.
auto Fields(const SettingsValues& v)
{
    return std::tie(v.TuningBasisFrequency, v.TuningMode, v.KeyNote, v.SamplingFrequency,
                    v.NumPointsPerFrame, v.LevelThreshold, v.TuningAlgo, v.Window,
                    v.ThresholdFactor, v.MinFrequency, v.MaxFrequency, v.LPCutoffFrequency);
}

// Hand-edited files the configuration parser objects to: it used to print
// an assertion with a call stack on stderr for them (a dialog box in the
// program). They load quietly; every key that can be read is, a repeated
// section adds to the first, and the rest get their defaults.
TEST_F(SettingsFileTest, MalformedFilesLoadQuietlyWithTheKeysThatCanBeRead)
{
    struct Case
    {
        const char* name;
        const char* text;
        std::function<void(SettingsValues&)> expect;
    };
    const Case cases[] = {
        {"repeated section",
         "[TunerSettings]\nTuningBasisFrequency=442\n[AlgorithmSettings]\nLevelThreshold=-50\n"
         "[TunerSettings]\nKeyNote=D\n",
         [](SettingsValues& v)
         {
             v.TuningBasisFrequency = 442.0;
             v.LevelThreshold = -50.0;
             v.KeyNote = "D";
         }},
        {"repeated section and key: the last value wins",
         "[TunerSettings]\nKeyNote=D\n[TunerSettings]\nKeyNote=E\nKeyNote=F\n",
         [](SettingsValues& v) { v.KeyNote = "F"; }},
        {"repeated section with a subsection between",
         "[AlgorithmSettings]\nMinFrequency=70\n[AlgorithmSettings/Extra]\nX=1\n"
         "[AlgorithmSettings]\nMaxFrequency=900\n",
         [](SettingsValues& v)
         {
             v.MinFrequency = 70.0;
             v.MaxFrequency = 900.0;
         }},
        {"empty key", "[TunerSettings]\n=5\nTuningBasisFrequency=443\n",
         [](SettingsValues& v) { v.TuningBasisFrequency = 443.0; }},
        {"blank key before the root section",
         "  = x\n[TunerSettings]\nTuningMode=Just Intonation\n",
         [](SettingsValues& v) { v.TuningMode = "Just Intonation"; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteAll(m_config.SettingsFile(), c.text);
        testing::internal::CaptureStderr();
        const SettingsValues loaded = LoadSettingsFile(m_config.SettingsFile());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        SettingsValues expected = MissingKeyDefaults();
        c.expect(expected);
        EXPECT_EQ(Fields(loaded), Fields(expected));
    }
}

TEST_F(SettingsFileTest, NumbersAreWrittenBackWithSixSignificantDigits)
{
    m_settings.Assign(NoFileDefaults());
    m_settings.TuningBasisFrequency = 440.123456789;
    ASSERT_TRUE(SaveSettingsFile(m_config.SettingsFile(), m_settings));
    EXPECT_NE(ReadFileText(m_config.SettingsFile()).find("TuningBasisFrequency=440.123\n"),
              std::string::npos);
}

TEST_F(SettingsFileTest, EnvironmentReferencesInStringsAreExpanded)
{
    setenv("QUINTAVO_TEST_KEY", "F#", 1);
    WriteAll(m_config.SettingsFile(), "[TunerSettings]\nKeyNote=$QUINTAVO_TEST_KEY\n");
    m_settings.Assign(LoadSettingsFile(m_config.SettingsFile()));
    EXPECT_EQ(m_settings.KeyNote, "F#");
    unsetenv("QUINTAVO_TEST_KEY");
}

TEST_F(SettingsFileTest, OldLayoutFileBesideTheDirectoryIsRemovedAndIgnored)
{
    const std::string old = m_config.ConfigHome() + "/Quintavo.ini";
    WriteAll(old, "[TunerSettings]\nTuningBasisFrequency=415\n");
    EXPECT_EQ(GetSettingsDirectory(), m_dir);
    EXPECT_FALSE(wxFileExists(old));

    m_settings.Assign(LoadSettingsFile(m_config.SettingsFile()));
    EXPECT_EQ(m_settings.TuningBasisFrequency, 440.0);
}

TEST_F(SettingsFileTest, SaveReplacesTheFileInsteadOfRewritingItInPlace)
{
    // A second name for the old file still shows the old text afterwards:
    // the new settings went to a new file that was renamed over the old.
    WriteAll(m_config.SettingsFile(), "[TunerSettings]\nTuningBasisFrequency=415\n");
    const std::string alias = m_dir + "alias.ini";
    ASSERT_EQ(link(m_config.SettingsFile().c_str(), alias.c_str()), 0);

    m_settings.Assign(NoFileDefaults());
    ASSERT_TRUE(SaveSettingsFile(m_config.SettingsFile(), m_settings));
    EXPECT_EQ(ReadFileText(m_config.SettingsFile()), kDefaultFile);
    EXPECT_EQ(ReadFileText(alias), "[TunerSettings]\nTuningBasisFrequency=415\n");
}

TEST_F(SettingsFileTest, FailedSaveLeavesThePreviousFileIntact)
{
    const std::string previous = "[TunerSettings]\nTuningBasisFrequency=415\n";
    WriteAll(m_config.SettingsFile(), previous);
    m_settings.Assign(NoFileDefaults());

    // A file-size limit makes every write past a few bytes fail, as on a
    // full disk; this also works for root, who ignores file permissions.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit tiny = saved;
    tiny.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &tiny);
    const bool saved_ok = SaveSettingsFile(m_config.SettingsFile(), m_settings);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved_ok);
    EXPECT_EQ(ReadFileText(m_config.SettingsFile()), previous);

    // A directory that does not exist cannot take the file either.
    EXPECT_FALSE(SaveSettingsFile(m_dir + "missing/Quintavo.ini", m_settings));
}
} // namespace
