#pragma once

#include "app/view_choice.h"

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
// Writes the window's state (maximised or not) with `normal` as its size and
// position: the rectangle it had when last neither maximised nor minimised,
// which un-maximising after the next start gives back. The toolkit knows
// only the maximised size while the window is maximised. The views shown
// are kept with it.
void Save(const wxTopLevelWindow& window, const wxRect& normal, const std::string& path,
          const ViewChoice& views = ViewChoice());
// The views the file keeps; the panels alone without a file.
ViewChoice ReadViews(const std::string& path);

// Keeps the rectangle a window last had while neither maximised nor
// minimised (feed it every size and move event).
class NormalRect
{
public:
    void Update(const wxTopLevelWindow& window);
    // A maximise just happened: a size event the window manager sent with the
    // new size before the state said maximised is undone.
    void Maximised(const wxTopLevelWindow& window);
    const wxRect& Get() const { return m_rect; }

private:
    wxRect m_rect;
    wxRect m_before;
};
} // namespace WindowGeometry
