#include "core/settings_file.h"

#include "core/ini_text.h"
#include "core/setting_keys.h"
#include "core/settings_check.h"
#include "core/settings_defaults.h"

#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/sstream.h>
#include <wx/stdpaths.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace
{
// Far more than any settings file needs (a few hundred bytes), yet room for
// a hand-edited value of a megabyte, which is then named as replaced.
constexpr std::size_t kMaxSettingsFileBytes = 16u << 20;

wxString PathOf(const SettingSection& section, const SettingKey& key)
{
    return wxString::Format("/%s/%s", section.name, key.name);
}

void Remember(std::vector<std::string>& keys, const std::string& key)
{
    if (std::find(keys.begin(), keys.end(), key) == keys.end())
    {
        keys.push_back(key);
    }
}

// Every key from the file; a key that is missing gets its default, and one
// whose text is no value of its kind gets its default and is named in
// `unreadable`. Strings pass through the configuration library's expansion
// of environment-variable references.
SettingsValues ReadKeys(const wxFileConfig& config, std::vector<std::string>& unreadable)
{
    const SettingsValues& fallback = MissingKeyDefaults();
    SettingsValues values = fallback;
    for (const SettingSection& section : SettingSections())
    {
        for (const SettingKey& key : section.keys)
        {
            wxString text;
            if (config.Read(PathOf(section, key), &text) &&
                !key.read(std::string(text.utf8_str()), values))
            {
                key.copy(fallback, values);
                Remember(unreadable, key.name);
            }
        }
    }
    return values;
}

SettingsValues ReadFile(const std::string& path, std::vector<std::string>& unreadable)
{
    wxLogNull quiet;
    if (!wxFileExists(wxString::FromUTF8(path)))
    {
        return NoFileDefaults();
    }
    std::string text;
    if (!ReadSmallFile(path, kMaxSettingsFileBytes, text))
    {
        return NoFileDefaults();
    }
    return ReadKeys(*ParseIniText(text), unreadable);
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

bool CanKeepSettingsIn(const std::string& dir)
{
    // The one sure test is to make a file there: permissions alone do not
    // tell (root, read-only mounts, access lists).
    std::string probe = dir + ".probe-XXXXXX";
    const int fd = mkstemp(probe.data());
    if (fd < 0)
    {
        return false;
    }
    close(fd);
    unlink(probe.c_str());
    return true;
}

SettingsValues LoadSettingsFile(const std::string& path)
{
    std::vector<std::string> unreadable;
    return ReadFile(path, unreadable);
}

LoadedSettings LoadUsableSettings(const std::string& path)
{
    LoadedSettings loaded;
    loaded.values = ReadFile(path, loaded.replaced);
    for (const std::string& key : ResetUnusable(loaded.values, MissingKeyDefaults()))
    {
        Remember(loaded.replaced, key);
    }
    return loaded;
}

bool SaveSettingsFile(const std::string& path, const SettingsValues& settings)
{
    // Built from an empty stream, the configuration lives in memory only and
    // never looks for a file of its own.
    wxStringInputStream empty(wxEmptyString);
    wxFileConfig config(empty, wxConvAuto());

    for (const SettingSection& section : SettingSections())
    {
        if (!section.isWritten(settings))
        {
            continue;
        }
        for (const SettingKey& key : section.keys)
        {
            config.Write(PathOf(section, key), wxString::FromUTF8(key.write(settings)));
        }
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
