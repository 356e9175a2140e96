#pragma once

#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <chrono>
#include <functional>

// The toolkit's real event loop for tests and the picture tools, which need
// no widget of the program's.
namespace WindowDriver
{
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
                   // Once only: a tick still queued when the loop is told to
                   // end would tell a loop that is no longer running.
                   if ((!done || met || Clock::now() >= limit) && loop.IsRunning())
                   {
                       check.Stop();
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
