#pragma once

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "support/event_loop.h"

#include <cstdio>
#include <string>

// The toolkit of a picture-making program, up for the lifetime of the object:
// started on the display in $DISPLAY (the program's own arguments are not
// the toolkit's to parse), with the image handlers for PNG.
class PictureToolkit
{
public:
    explicit PictureToolkit(char* program)
    {
        int argc = 1;
        char* argv[] = {program, nullptr};
        wxApp::SetInstance(new wxApp);
        m_started = wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
        if (!m_started)
        {
            std::fprintf(stderr, "wxWidgets could not start (is DISPLAY set?)\n");
            return;
        }
        wxInitAllImageHandlers();
    }
    ~PictureToolkit()
    {
        if (m_started)
        {
            wxTheApp->OnExit();
            wxEntryCleanup();
        }
    }
    PictureToolkit(const PictureToolkit&) = delete;
    PictureToolkit& operator=(const PictureToolkit&) = delete;

    bool Started() const { return m_started; }

private:
    bool m_started = false;
};

// Shows `window`, lets the window manager place and decorate it and the
// toolkit paint it, and saves a PNG at `path` of the window as the desktop
// shows it: a top-level window with its title bar and borders, any other
// window the `size` pixels from its top left corner. Nothing may cover the
// window (a private Xvfb server with its window manager will do).
inline bool SaveWindowPicture(wxWindow& window, const wxSize& size, const std::string& path)
{
    wxRect area(window.GetScreenPosition(), size);
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(&window))
    {
        // In the screen's top left corner, so no part of it is off screen.
        top->Move(0, 0);
        WindowDriver::ShowAndSettle(*top);
        top->Raise();
        WindowDriver::RunLoop(1.0);
        // The outer rectangle, decorations included, once they are known.
        area = top->GetRect();
    }
    else
    {
        window.Show();
        window.Raise();
        for (int i = 0; i < 20; ++i)
        {
            wxTheApp->Yield(true);
            wxMilliSleep(25);
        }
        area = wxRect(window.GetScreenPosition(), size);
    }
    wxBitmap picture(area.GetSize(), 24);
    {
        wxScreenDC screen;
        wxMemoryDC memory(picture);
        memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
    }
    std::printf("%s: %d x %d\n", path.c_str(), area.width, area.height);
    return picture.SaveFile(path, wxBITMAP_TYPE_PNG);
}
