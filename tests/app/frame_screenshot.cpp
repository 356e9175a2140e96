// Opens the main window with the start-up settings and saves a picture of
// it, for the documentation. Usage:
//   frame_screenshot <file.png> [<settings.ini> [<tones> [<window.ini>]]]
// With a settings file the window starts from it; with tones as well, they
// play into the sound server's null sink (tests/support/sound_server.sh
// must be running) and the window measures them before the picture is
// taken. <tones> is one frequency in Hz, or steps "Hz:seconds,..." played
// one after the other (0 Hz: silence), or a 44.1 kHz mono WAV file played
// over and over (a strum). A window file chooses the views.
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
#include <sstream>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 5)
    {
        std::fprintf(stderr, "usage: %s <file.png> [<settings.ini> [<tones> [<window.ini>]]]\n",
                     argv[0]);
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
        if (!wxCopyFile(argv[2], config.SettingsFile()) ||
            (argc == 5 && !wxCopyFile(argv[4], config.SettingsDir() + "Quintavo-window.ini")))
        {
            return 2;
        }
    }
    // The steps to play: (Hz, seconds); one tone alone plays to the end.
    std::vector<std::pair<double, double>> steps;
    std::string soundFile;
    if (argc >= 4 && wxFileName(argv[3]).GetExt().Lower() == "wav")
    {
        soundFile = argv[3];
    }
    else if (argc >= 4)
    {
        std::stringstream list(argv[3]);
        std::string step;
        while (std::getline(list, step, ','))
        {
            const std::size_t colon = step.find(':');
            steps.emplace_back(std::atof(step.substr(0, colon).c_str()),
                               colon == std::string::npos ? 0.0
                                                          : std::atof(step.c_str() + colon + 1));
        }
    }

    auto* frame = new QuintavoFrame(nullptr);
    std::unique_ptr<ServerPlayer> tone;
    if (!steps.empty() || !soundFile.empty())
    {
        WindowDriver::ShowAndSettle(*frame);
        // Digital silence first: a null sink renders its first blocks late.
        tone = std::make_unique<TonePlayer>(440.0, 0.0);
        WindowDriver::RunLoop(2.0);
        WindowDriver::Click(frame, "ID_BUTTON_Start");
        if (!soundFile.empty())
        {
            tone = std::make_unique<FilePlayer>(soundFile);
            WindowDriver::RunLoop(3.0);
        }
        for (const auto& [hz, seconds] : steps)
        {
            tone.reset();
            tone = std::make_unique<TonePlayer>(hz > 0.0 ? hz : 440.0, hz > 0.0 ? 0.5 : 0.0);
            WindowDriver::RunLoop(seconds);
        }
        // Then a few readings, so smoothing and the string row have settled.
        WindowDriver::RunLoop(10.0, [frame] { return WindowDriver::Note(frame) != "---"; });
        WindowDriver::RunLoop(1.5);
    }
    // From the top of the menu bar to the bottom of the status bar.
    const bool ok = SaveWindowPicture(*frame, frame->GetSize(), out);
    delete frame;
    return ok ? 0 : 1;
}
