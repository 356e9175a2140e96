#pragma once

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

// Runs the real event loop until `done` holds, checked every millisecond,
// or until the time is up; true when `done` held. Without `done` nothing but
// the program itself runs in the loop, so its CPU use can be measured.
inline bool RunLoop(double seconds, const std::function<bool()>& done = nullptr)
{
    using Clock = std::chrono::steady_clock;
    wxEventLoop loop;
    wxTimer check;
    bool met = false;
    const auto limit = Clock::now() + std::chrono::duration<double>(seconds);
    check.Bind(wxEVT_TIMER,
               [&](wxTimerEvent&)
               {
                   met = done && done();
                   if (!done || met || Clock::now() >= limit)
                   {
                       loop.Exit();
                   }
               });
    if (done)
    {
        check.Start(1);
    }
    else
    {
        check.StartOnce(static_cast<int>(seconds * 1000));
    }
    loop.Run();
    return met;
}

// Shows a top-level window and lets the window manager place, decorate and
// size it: true once it is on screen and its size has not changed for 0.3 s.
inline bool ShowAndSettle(wxTopLevelWindow& window)
{
    window.Show();
    wxSize last;
    int steady = 0;
    return RunLoop(10.0,
                   [&]
                   {
                       const wxSize now = window.GetSize();
                       steady = window.IsShownOnScreen() && now == last ? steady + 1 : 0;
                       last = now;
                       return steady >= 300;
                   });
}
} // namespace WindowDriver
