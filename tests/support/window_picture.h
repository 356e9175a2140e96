#pragma once

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <cstdio>
#include <string>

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
