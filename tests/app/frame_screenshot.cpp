// Opens the main window with the start-up settings and saves a picture of
// it, for the documentation. Usage: frame_screenshot <file.png>
// Run it under the theme and in the language to be shown
// (GTK_THEME=Adwaita:dark, LANGUAGE=de); it needs a
// display where nothing covers the window (a private Xvfb server with its
// window manager, as scripts/display.sh starts them): the picture shows the
// window as the desktop does, title bar included, at its first start. It
// uses a settings directory of its own, so the user's settings and window
// size are neither read nor written.
#include "app/quintavo_frame.h"
#include "app/translations.h"
#include "support/temp_config_dir.h"
#include "support/window_picture.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <file.png>\n", argv[0]);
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

    auto* frame = new QuintavoFrame(nullptr);
    // From the top of the menu bar to the bottom of the status bar.
    const bool ok = SaveWindowPicture(*frame, frame->GetSize(), out);
    delete frame;
    return ok ? 0 : 1;
}
