#include "app/window_geometry.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/toplevel.h>

#include <memory>

namespace
{
const char* const kGroup = "/Window/";

std::unique_ptr<wxFileConfig> OpenFile(const std::string& path)
{
    return std::make_unique<wxFileConfig>(wxEmptyString, wxEmptyString,
                                          wxString::FromUTF8(path.c_str()), wxEmptyString,
                                          wxCONFIG_USE_LOCAL_FILE);
}

// Stores the fields the toolkit asks for under one group of the file.
class FileSerializer : public wxTopLevelWindow::GeometrySerializer
{
public:
    explicit FileSerializer(wxFileConfig& config) : m_config(config) {}

    bool SaveField(const wxString& name, int value) const override
    {
        return m_config.Write(kGroup + name, value);
    }
    bool RestoreField(const wxString& name, int* value) override
    {
        return m_config.Read(kGroup + name, value);
    }

private:
    wxFileConfig& m_config;
};
} // namespace

namespace WindowGeometry
{
bool Restore(wxTopLevelWindow& window, const std::string& path)
{
    if (!wxFileName::FileExists(wxString::FromUTF8(path.c_str())))
    {
        return false;
    }
    const std::unique_ptr<wxFileConfig> config = OpenFile(path);
    FileSerializer serializer(*config);
    return window.RestoreToGeometry(serializer);
}

void Save(const wxTopLevelWindow& window, const std::string& path)
{
    const std::unique_ptr<wxFileConfig> config = OpenFile(path);
    FileSerializer serializer(*config);
    if (window.SaveGeometry(serializer))
    {
        config->Flush();
    }
}
} // namespace WindowGeometry
