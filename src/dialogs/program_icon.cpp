#include "dialogs/program_icon.h"

#include <wx/icon.h>
#include <wx/image.h>
#include <wx/mstream.h>

namespace
{
wxImage Decode(const ProgramIconPng& png)
{
    wxMemoryInputStream in(png.data, png.length);
    return wxImage(in, wxBITMAP_TYPE_PNG);
}
} // namespace

wxBitmap ProgramIcon(int size)
{
    // The sizes are in ascending order; the first at least as large is the
    // sharpest to scale down from.
    const ProgramIconPng* chosen = &kProgramIconPngs[kProgramIconPngCount - 1];
    for (std::size_t i = 0; i < kProgramIconPngCount; ++i)
    {
        if (kProgramIconPngs[i].size >= size)
        {
            chosen = &kProgramIconPngs[i];
            break;
        }
    }
    wxImage image = Decode(*chosen);
    if (chosen->size != size)
    {
        image.Rescale(size, size, wxIMAGE_QUALITY_HIGH);
    }
    return wxBitmap(image);
}

wxIconBundle ProgramIcons()
{
    wxIconBundle bundle;
    for (std::size_t i = 0; i < kProgramIconPngCount; ++i)
    {
        wxIcon icon;
        icon.CopyFromBitmap(wxBitmap(Decode(kProgramIconPngs[i])));
        bundle.AddIcon(icon);
    }
    return bundle;
}
