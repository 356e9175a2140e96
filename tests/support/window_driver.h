#pragma once

#include "support/event_loop.h"
#include "widgets/led_panel.h"

#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/timer.h>

#include <chrono>
#include <functional>

// Drives the real main window for tests and benchmarks: presses its buttons
// and chooses its menu items the way the user does, reads what it shows, and
// runs the toolkit's real event loop (painting included).
namespace WindowDriver
{
inline void Click(wxWindow* frame, const char* name)
{
    wxWindow* button = wxWindow::FindWindowByName(name, frame);
    wxCommandEvent click(wxEVT_COMMAND_BUTTON_CLICKED, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

// Sends the command of the menu item `item` of the menu `menu` (labels
// without their mnemonics, "Settings", "Tuner..."); false when there is none.
inline bool ChooseMenu(wxFrame* frame, const wxString& menu, const wxString& item)
{
    const int id = frame->GetMenuBar()->FindMenuItem(menu, item);
    if (id == wxNOT_FOUND)
    {
        return false;
    }
    wxCommandEvent event(wxEVT_COMMAND_MENU_SELECTED, id);
    frame->GetEventHandler()->ProcessEvent(event);
    return true;
}

// The key that Alt takes to a label ("S&top" gives 'T'), or 0 for none.
inline wxChar Mnemonic(const wxString& label)
{
    const int at = label.Find('&');
    return at == wxNOT_FOUND || static_cast<size_t>(at + 1) >= label.length()
               ? wxChar(0)
               : static_cast<wxChar>(wxToupper(label[static_cast<size_t>(at + 1)]));
}

// The note panel: the first LED panel in creation order.
inline wxLEDPanel* NotePanel(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren())
    {
        if (auto* panel = dynamic_cast<wxLEDPanel*>(child))
        {
            return panel;
        }
        if (wxLEDPanel* found = NotePanel(child))
        {
            return found;
        }
    }
    return nullptr;
}

inline wxString Note(wxWindow* frame)
{
    return NotePanel(frame)->GetDisplayText();
}

inline wxString Status(wxFrame* frame)
{
    return frame->GetStatusBar()->GetStatusText(1);
}

} // namespace WindowDriver
