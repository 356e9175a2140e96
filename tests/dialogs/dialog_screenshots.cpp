// Opens each dialog with the start-up settings and saves a picture of it, for
// the documentation. Usage: dialog_screenshots tuner|algorithm|instrument|about <file.png>
// Needs a display (an Xvfb server will do) and no window manager: the
// pictures show the client area only.
#include "core/app_settings.h"
#include "core/settings_defaults.h"
#include "dialogs/about_dialog.h"
#include "dialogs/algorithm_settings.h"
#include "dialogs/instrument_settings.h"
#include "dialogs/tuner_settings.h"
#include "support/window_picture.h"

#include <wx/translation.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
void SetStartupDefaults()
{
    AppSettings::Instance().Assign(NoFileDefaults());
}

// The dialog with the window manager's frame around it.
bool Save(wxDialog& dialog, const std::string& path)
{
    const bool saved = SaveWindowPicture(dialog, dialog.GetSize(), path);
    dialog.Hide();
    return saved;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s tuner|algorithm|instrument|about <file.png>\n", argv[0]);
        return 2;
    }
    const std::string out = argv[2];
    const PictureToolkit toolkit(argv[0]);
    if (!toolkit.Started())
    {
        return 2;
    }
    // In a language of the build's catalogues when LANGUAGE names one.
    if (const char* language = std::getenv("LANGUAGE"))
    {
        wxFileTranslationsLoader::AddCatalogLookupPathPrefix(QUINTAVO_LOCALE_BUILD_DIR);
        auto* translations = new wxTranslations;
        wxTranslations::Set(translations);
        translations->SetLanguage(language);
        translations->AddCatalog("quintavo");
    }
    SetStartupDefaults();

    // One dialog per run: the screen grab of a later dialog in the same
    // process came out stale.
    bool ok = false;
    const std::string which = argv[1];
    if (which == "tuner")
    {
        TunerSettings dialog(nullptr);
        ok = Save(dialog, out);
    }
    else if (which == "algorithm")
    {
        AlgorithmSettings dialog(nullptr);
        ok = Save(dialog, out);
    }
    else if (which == "instrument")
    {
        InstrumentSettings dialog(nullptr, std::vector<std::string>{"pulse", "default"});
        ok = Save(dialog, out);
    }
    else if (which == "about")
    {
        AboutDialog dialog(nullptr);
        ok = Save(dialog, out);
    }
    return ok ? 0 : 1;
}
