#pragma once

#include <string>

class wxTopLevelWindow;

// The main window's size, position and maximised state, kept in a small
// file of their own beside the settings file: the settings file keeps
// exactly its keys, and a window that was never moved leaves it untouched.
// Uses the toolkit's own geometry serialisation, so what is restored is
// checked against the displays there are now.
namespace WindowGeometry
{
// The file name inside the settings directory.
inline constexpr const char* kFileName = "Quintavo-window.ini";

// False when the file holds no geometry (first start): the window keeps its
// fitted size.
bool Restore(wxTopLevelWindow& window, const std::string& path);
void Save(const wxTopLevelWindow& window, const std::string& path);
} // namespace WindowGeometry
