#include "core/settings_file.h"

#include "core/number_text.h"
#include "core/settings_defaults.h"

#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/sstream.h>
#include <wx/stdpaths.h>
#include <wx/wfstream.h>

#include <memory>

namespace
{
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
const char* const InputDevice = "/AudioSettings/InputDevice";
const char* const HopSamples = "/AudioSettings/HopSamples";
const char* const Smoothing = "/AudioSettings/Smoothing";
const char* const HoldSeconds = "/AudioSettings/HoldSeconds";
const char* const LowPower = "/AudioSettings/LowPower";
} // namespace Key

// The configuration parser asserts on two kinds of hand-edited text that it
// otherwise reads well: a [section] given a second time and an entry without
// a name ("=5"). After either it carries on: a repeated section's entries
// join the first one's (a key given twice keeps its last value) and a
// nameless entry is kept where no key reaches it. But a failed assertion
// prints a call stack on stderr, or opens a dialog box in the program. To
// clean the text beforehand we would have to follow the parser's own rules
// for section names (escapes, nested paths, "." and ".."), so assertions are
// switched off for the parse alone instead. The switch is process-wide, so
// settings are only loaded on the main thread before measuring starts.
class AssertionsOff
{
public:
    AssertionsOff() : m_previous(wxSetAssertHandler(nullptr)) {}
    ~AssertionsOff() { wxSetAssertHandler(m_previous); }
    AssertionsOff(const AssertionsOff&) = delete;
    AssertionsOff& operator=(const AssertionsOff&) = delete;

private:
    const wxAssertHandler_t m_previous;
};

std::unique_ptr<const wxFileConfig> ParseSettingsText(wxInputStream& in)
{
    const AssertionsOff quiet;
    return std::make_unique<const wxFileConfig>(in, wxConvAuto());
}

// Strings pass through the configuration library's expansion of
// environment-variable references.
std::string ReadString(const wxFileConfig& config, const char* key, const std::string& fallback)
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

    const wxString oldFile = base + sep + kSettingsFileName;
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

SettingsValues LoadSettingsFile(const std::string& path)
{
    wxLogNull quiet;
    const wxString file = wxString::FromUTF8(path);
    if (!wxFileExists(file))
    {
        return NoFileDefaults();
    }

    wxFileInputStream in(file);
    if (!in.IsOk())
    {
        return NoFileDefaults();
    }
    const std::unique_ptr<const wxFileConfig> parsed = ParseSettingsText(in);
    const wxFileConfig& config = *parsed;

    const SettingsValues& fallback = MissingKeyDefaults();
    SettingsValues values;
    values.TuningBasisFrequency =
        ReadDouble(config, Key::TuningBasisFrequency, fallback.TuningBasisFrequency);
    values.TuningMode = ReadString(config, Key::TuningMode, fallback.TuningMode);
    values.KeyNote = ReadString(config, Key::KeyNote, fallback.KeyNote);
    values.TuningAlgo = ReadString(config, Key::TuningAlgo, fallback.TuningAlgo);
    values.SamplingFrequency =
        ReadDouble(config, Key::SamplingFrequency, fallback.SamplingFrequency);
    values.NumPointsPerFrame = ReadInt(config, Key::NumPointsPerFrame, fallback.NumPointsPerFrame);
    values.LevelThreshold = ReadDouble(config, Key::LevelThreshold, fallback.LevelThreshold);
    values.Window = ReadString(config, Key::Window, fallback.Window);
    values.ThresholdFactor = ReadDouble(config, Key::ThresholdFactor, fallback.ThresholdFactor);
    values.MinFrequency = ReadDouble(config, Key::MinFrequency, fallback.MinFrequency);
    values.MaxFrequency = ReadDouble(config, Key::MaxFrequency, fallback.MaxFrequency);
    values.LPCutoffFrequency =
        ReadDouble(config, Key::LPCutoffFrequency, fallback.LPCutoffFrequency);
    values.InputDevice = ReadString(config, Key::InputDevice, fallback.InputDevice);
    values.HopSamples = ReadInt(config, Key::HopSamples, fallback.HopSamples);
    values.Smoothing = ReadInt(config, Key::Smoothing, fallback.Smoothing);
    values.HoldSeconds = ReadDouble(config, Key::HoldSeconds, fallback.HoldSeconds);
    values.LowPower = ReadInt(config, Key::LowPower, fallback.LowPower ? 1 : 0) != 0;
    return values;
}

bool SaveSettingsFile(const std::string& path, const SettingsValues& settings)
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
    // The newer section only when it says something: a file of the default
    // settings stays exactly what it has always been.
    if (!(static_cast<const AudioValues&>(settings) == AudioValues()))
    {
        WriteString(config, Key::InputDevice, settings.InputDevice);
        config.Write(Key::HopSamples, static_cast<long>(settings.HopSamples));
        config.Write(Key::Smoothing, static_cast<long>(settings.Smoothing));
        WriteNumber(config, Key::HoldSeconds, settings.HoldSeconds);
        config.Write(Key::LowPower, settings.LowPower ? 1L : 0L);
    }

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
