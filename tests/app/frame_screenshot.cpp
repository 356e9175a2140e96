// Opens the main window with the start-up settings and saves a picture of
// it, for the documentation. Usage:
//   frame_screenshot <file.png> [<settings.ini> [<tone Hz>]]
// With a settings file the window starts from it; with a tone as well, the
// tone plays into the sound server's null sink (tests/support/sound_server.sh
// must be running) and the window measures it before the picture is taken.
// Run it under the theme and in the language to be shown
// (GTK_THEME=Adwaita:dark, LANGUAGE=de); it needs a
// display where nothing covers the window (a private Xvfb server with its
// window manager, as scripts/display.sh starts them): the picture shows the
// window as the desktop does, title bar included, at its first start. It
// uses a settings directory of its own, so the user's settings and window
// size are neither read nor written.
#include "app/quintavo_frame.h"
#include "app/translations.h"
#include "support/event_loop.h"
#include "support/temp_config_dir.h"
#include "support/tone_player.h"
#include "support/window_driver.h"
#include "support/window_picture.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4)
    {
        std::fprintf(stderr, "usage: %s <file.png> [<settings.ini> [<tone Hz>]]\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    TempConfigDir config;
    const PictureToolkit toolkit(argv[0]);
    if (!toolkit.Started())
    {
        return 2;
    }
    UseUserLanguage();

    if (argc >= 3)
    {
        wxFileName::Mkdir(config.SettingsDir(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        if (!wxCopyFile(argv[2], config.SettingsFile()))
        {
            return 2;
        }
    }
    std::unique_ptr<TonePlayer> tone;
    if (argc == 4)
    {
        tone = std::make_unique<TonePlayer>(std::atof(argv[3]));
    }

    auto* frame = new QuintavoFrame(nullptr);
    if (tone)
    {
        // A null sink renders its first blocks late; then a few readings,
        // so smoothing and the string row have settled.
        WindowDriver::ShowAndSettle(*frame);
        WindowDriver::RunLoop(2.0);
        WindowDriver::Click(frame, "ID_BUTTON_Start");
        WindowDriver::RunLoop(10.0, [frame] { return WindowDriver::Note(frame) != "---"; });
        WindowDriver::RunLoop(1.5);
    }
    // From the top of the menu bar to the bottom of the status bar.
    const bool ok = SaveWindowPicture(*frame, frame->GetSize(), out);
    delete frame;
    return ok ? 0 : 1;
}
