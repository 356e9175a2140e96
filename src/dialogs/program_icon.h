#pragma once

#include <wx/bitmap.h>
#include <wx/iconbndl.h>

#include <cstddef>

// The program's one icon: the SVG the desktop's launcher shows, rendered at
// build time at the sizes of the hicolor theme. The window's icon and the
// About dialog's logo come from here, so all three are the same picture.
struct ProgramIconPng
{
    int size;
    const unsigned char* data;
    std::size_t length;
};
extern const ProgramIconPng kProgramIconPngs[];
extern const std::size_t kProgramIconPngCount;

// The icon at `size` pixels square (one of the rendered sizes; the nearest
// larger one scaled down otherwise).
wxBitmap ProgramIcon(int size);

// Every rendered size, for the window manager to pick from.
wxIconBundle ProgramIcons();
