#include "app/translations.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>
#include <wx/uilocale.h>

namespace
{
constexpr const char* kDomain = "quintavo";
// Build-tree programs sit one to three directories below the build root,
// where the catalogues are compiled to.
constexpr int kBuildTreeLevels = 3;

void AddLookupPaths()
{
    const wxFileName binary(wxStandardPaths::Get().GetExecutablePath());
    wxFileName installed(binary.GetPath() + wxFILE_SEP_PATH + QUINTAVO_LOCALE_FROM_BIN, "");
    installed.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(installed.GetPath());

    wxFileName dir(binary.GetPath(), "");
    for (int level = 0; level <= kBuildTreeLevels && dir.GetDirCount() > 0; ++level)
    {
        const wxString candidate = dir.GetPath() + wxFILE_SEP_PATH + "locale";
        if (wxFileName::DirExists(candidate))
        {
            wxFileTranslationsLoader::AddCatalogLookupPathPrefix(candidate);
        }
        dir.RemoveLastDir();
    }
}
} // namespace

wxString UseUserLanguage()
{
    // Dates, sorting and the toolkit's own menus follow the user's locale;
    // the program's numbers do not depend on it (they are formatted and read
    // locale-independently).
    wxUILocale::UseDefault();
    AddLookupPaths();

    auto* translations = new wxTranslations;
    wxTranslations::Set(translations);
    translations->AddStdCatalog();
    if (!translations->AddCatalog(kDomain, wxLANGUAGE_ENGLISH_US))
    {
        return wxString();
    }
    const wxString language = translations->GetBestTranslation(kDomain, wxLANGUAGE_ENGLISH_US);
    return language.StartsWith("en") ? wxString() : language;
}
