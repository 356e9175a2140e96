#pragma once

#include <wx/filefn.h>
#include <wx/filename.h>

#include <cstdlib>
#include <string>

// Points $XDG_CONFIG_HOME at a fresh, not yet existing directory for the
// lifetime of the object, so tests never touch the real user settings.
class TempConfigDir
{
public:
    TempConfigDir()
    {
        const wxString base = wxFileName::CreateTempFileName("quintavo-test");
        wxRemoveFile(base);
        m_root = std::string(base.utf8_str());
        m_configHome = m_root + "/config";
        setenv("XDG_CONFIG_HOME", m_configHome.c_str(), 1);
    }
    ~TempConfigDir()
    {
        wxFileName::Rmdir(wxString::FromUTF8(m_root), wxPATH_RMDIR_RECURSIVE);
        unsetenv("XDG_CONFIG_HOME");
    }
    TempConfigDir(const TempConfigDir&) = delete;
    TempConfigDir& operator=(const TempConfigDir&) = delete;

    const std::string& ConfigHome() const { return m_configHome; }
    std::string SettingsDir() const { return m_configHome + "/Quintavo/"; }
    std::string SettingsFile() const { return SettingsDir() + "Quintavo.ini"; }

private:
    std::string m_root;
    std::string m_configHome;
};
