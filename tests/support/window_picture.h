#pragma once

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/utils.h>
#include <wx/window.h>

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

// Shows `window`, lets the toolkit map and paint it, and saves the `size`
// pixels from its top left corner on screen as a PNG at `path`. For the
// documentation's pictures; needs a display without a window manager (an
// Xvfb server will do), so that nothing covers or decorates the window.
inline bool SaveWindowPicture(wxWindow& window, const wxSize& size, const std::string& path)
{
    window.Show();
    window.Raise();
    for (int i = 0; i < 20; ++i)
    {
        wxTheApp->Yield(true);
        wxMilliSleep(25);
    }
    const wxRect area(window.GetScreenPosition(), size);
    wxBitmap picture(area.GetSize(), 24);
    {
        wxScreenDC screen;
        wxMemoryDC memory(picture);
        memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
    }
    std::printf("%s: %d x %d\n", path.c_str(), area.width, area.height);
    return picture.SaveFile(path, wxBITMAP_TYPE_PNG);
}
