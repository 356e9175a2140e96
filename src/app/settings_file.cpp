#include "settings_file.h"

#include "app_settings.h"
#include "number_text.h"

#include <analysis_names.h>
#include <tuning_names.h>

#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/sstream.h>
#include <wx/stdpaths.h>
#include <wx/wfstream.h>

namespace
{
const char* const kFileName = "Quintavo.ini";

namespace Key
{
const char* const TuningBasisFrequency = "/TunerSettings/TuningBasisFrequency";
const char* const TuningMode = "/TunerSettings/TuningMode";
const char* const KeyNote = "/TunerSettings/KeyNote";
const char* const SamplingFrequency = "/AlgorithmSettings/SamplingFrequency";
const char* const NumPointsPerFrame = "/AlgorithmSettings/NumPointsPerFrame";
const char* const LevelThreshold = "/AlgorithmSettings/LevelThreshold";
const char* const TuningAlgo = "/AlgorithmSettings/TuningAlgo";
const char* const Window = "/AlgorithmSettings/Window";
const char* const ThresholdFactor = "/AlgorithmSettings/ThresholdFactor";
const char* const MinFrequency = "/AlgorithmSettings/MinFrequency";
const char* const MaxFrequency = "/AlgorithmSettings/MaxFrequency";
const char* const LPCutoffFrequency = "/AlgorithmSettings/LPCutoffFrequency";
} // namespace Key

// Strings pass through the configuration library's expansion of
// environment-variable references.
std::string ReadString(const wxFileConfig& config, const char* key, const char* fallback)
{
    wxString value;
    if (!config.Read(key, &value))
    {
        return fallback;
    }
    return std::string(value.utf8_str());
}

// A number in full, or the key's own default when the key is missing or its
// text is not a number of that kind.
template <typename T>
T ReadNumber(const wxFileConfig& config, const char* key, T fallback,
             bool (*parse)(const std::string&, T&))
{
    wxString text;
    T value = fallback;
    if (config.Read(key, &text) && parse(std::string(text.utf8_str()), value))
    {
        return value;
    }
    return fallback;
}

double ReadDouble(const wxFileConfig& config, const char* key, double fallback)
{
    return ReadNumber(config, key, fallback, &ParseWholeDouble);
}

int ReadInt(const wxFileConfig& config, const char* key, int fallback)
{
    return ReadNumber(config, key, fallback, &ParseWholeInt32);
}

void WriteNumber(wxFileConfig& config, const char* key, double value)
{
    config.Write(key, wxString::FromUTF8(FormatNumber(value)));
}

void WriteString(wxFileConfig& config, const char* key, const std::string& value)
{
    config.Write(key, wxString::FromUTF8(value));
}
} // namespace

std::string GetSettingsDirectory()
{
    // Failures here are not reported: without a directory the settings
    // simply are not kept. wxLogNull keeps the toolkit from popping up its
    // own error boxes.
    wxLogNull quiet;
    wxStandardPaths& paths = wxStandardPaths::Get();
    paths.SetFileLayout(wxStandardPaths::FileLayout_XDG);
    const wxString base = paths.GetUserConfigDir();
    const wxString sep = wxFileName::GetPathSeparator();

    const wxString oldFile = base + sep + kFileName;
    if (wxFileExists(oldFile))
    {
        wxRemoveFile(oldFile);
    }

    const wxString dir = base + sep + "Quintavo";
    if (!wxDirExists(dir))
    {
        // The whole path, not just the last level: on a fresh account even
        // ~/.config may not exist yet, and the settings would be lost.
        wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    }
    return std::string((dir + sep).utf8_str());
}

void ApplyNoFileDefaults(AppSettings& settings)
{
    settings.TuningBasisFrequency = 440.0;
    settings.TuningMode = TuningNames::kEqualTemperament;
    settings.KeyNote = "A";
    settings.SamplingFrequency = 44100.0;
    settings.NumPointsPerFrame = 4096;
    settings.LevelThreshold = -60.0;

    wxMutexLocker lock(settings.m_mutex);
    settings.Window = AnalysisNames::kHanning;
    settings.ThresholdFactor = 0.01;
    settings.MinFrequency = 60.0;
    settings.MaxFrequency = 1000.0;
    settings.TuningAlgo = AnalysisNames::kAutocorrelation;
    settings.LPCutoffFrequency = 600.0;
}

void LoadSettingsFile(const std::string& path, AppSettings& settings)
{
    wxLogNull quiet;
    const wxString file = wxString::FromUTF8(path);
    if (!wxFileExists(file))
    {
        ApplyNoFileDefaults(settings);
        return;
    }

    wxFileInputStream in(file);
    if (!in.IsOk())
    {
        ApplyNoFileDefaults(settings);
        return;
    }
    const wxFileConfig config(in, wxConvAuto());

    const double basis = ReadDouble(config, Key::TuningBasisFrequency, 440.0);
    const std::string mode = ReadString(config, Key::TuningMode, TuningNames::kEqualTemperament);
    const std::string keyNote = ReadString(config, Key::KeyNote, "A");
    const std::string algo = ReadString(config, Key::TuningAlgo, AnalysisNames::kAutocorrelation);
    const double rate = ReadDouble(config, Key::SamplingFrequency, 44100.0);
    const int points = ReadInt(config, Key::NumPointsPerFrame, 16384);
    const double levelThreshold = ReadDouble(config, Key::LevelThreshold, -60.0);
    const std::string window = ReadString(config, Key::Window, AnalysisNames::kBlackmanHarris);
    const double thresholdFactor = ReadDouble(config, Key::ThresholdFactor, 0.02);
    const double minFrequency = ReadDouble(config, Key::MinFrequency, 60.0);
    const double maxFrequency = ReadDouble(config, Key::MaxFrequency, 1000.0);
    const double cutoff = ReadDouble(config, Key::LPCutoffFrequency, 600.0);

    settings.TuningBasisFrequency = basis;
    settings.TuningMode = mode;
    settings.KeyNote = keyNote;
    settings.SamplingFrequency = rate;
    settings.NumPointsPerFrame = points;
    settings.LevelThreshold = levelThreshold;

    wxMutexLocker lock(settings.m_mutex);
    settings.TuningAlgo = algo;
    settings.Window = window;
    settings.ThresholdFactor = thresholdFactor;
    settings.MinFrequency = minFrequency;
    settings.MaxFrequency = maxFrequency;
    settings.LPCutoffFrequency = cutoff;
}

bool SaveSettingsFile(const std::string& path, const AppSettings& settings)
{
    // Built from an empty stream, the configuration lives in memory only and
    // never looks for a file of its own.
    wxStringInputStream empty(wxEmptyString);
    wxFileConfig config(empty, wxConvAuto());

    WriteNumber(config, Key::TuningBasisFrequency, settings.TuningBasisFrequency);
    WriteString(config, Key::TuningMode, settings.TuningMode);
    WriteString(config, Key::KeyNote, settings.KeyNote);
    WriteNumber(config, Key::SamplingFrequency, settings.SamplingFrequency);
    config.Write(Key::NumPointsPerFrame, static_cast<long>(settings.NumPointsPerFrame));
    WriteNumber(config, Key::LevelThreshold, settings.LevelThreshold);
    WriteString(config, Key::TuningAlgo, settings.TuningAlgo);
    WriteString(config, Key::Window, settings.Window);
    WriteNumber(config, Key::ThresholdFactor, settings.ThresholdFactor);
    WriteNumber(config, Key::MinFrequency, settings.MinFrequency);
    WriteNumber(config, Key::MaxFrequency, settings.MaxFrequency);
    WriteNumber(config, Key::LPCutoffFrequency, settings.LPCutoffFrequency);

    wxLogNull quiet;
    wxTempFileOutputStream out(wxString::FromUTF8(path));
    if (!out.IsOk())
    {
        return false;
    }
    if (!config.Save(out, wxConvUTF8) || !out.IsOk())
    {
        out.Discard();
        return false;
    }
    return out.Commit();
}
