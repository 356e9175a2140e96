#pragma once

#include <wx/gdicmn.h>

#include <string>

class wxTopLevelWindow;

// The main window's size, position and maximised state, kept in a small
// file of their own beside the settings file: the settings file keeps
// exactly its keys, and a window that was never moved leaves it untouched.
// Uses the toolkit's own geometry serialisation. The file is the user's to
// break: one larger than a few kilobytes is not read, values that are no
// whole numbers are ignored, and the stored rectangle is fitted into the
// work area of the screen it lies on (the main one when it lies on none).
namespace WindowGeometry
{
// The file name inside the settings directory.
inline constexpr const char* kFileName = "Quintavo-window.ini";

// `stored` moved and shrunk to lie inside `workArea`, but not below
// `minSize` where the work area has room for it.
wxRect FitToWorkArea(const wxRect& stored, const wxRect& workArea, const wxSize& minSize);

// False when the file holds no usable geometry (first start): the window
// keeps its fitted size.
bool Restore(wxTopLevelWindow& window, const std::string& path);
void Save(const wxTopLevelWindow& window, const std::string& path);
} // namespace WindowGeometry
