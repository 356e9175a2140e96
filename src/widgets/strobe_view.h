#pragma once

#include "measure/reading.h"

#include <wx/control.h>
#include <wx/timer.h>

class wxDC;

// A strobe: three bands of stripes, for the target's fundamental, second and
// fourth harmonic, like the rings of a mechanical strobe disc. Each band
// stands at the phase the signal has against its reference (see
// StrobeMeter), so the pattern stands still when the note is in tune and
// drifts, the faster the further off, to the right when sharp and to the
// left when flat. Band k has k times as many stripes and turns k times as
// fast, so all three move together; one stripe of the top band is one turn:
// at A4, 1 cent sharp moves it one stripe in four seconds.
//
// Between two readings the pattern moves on at the measured drift, redrawn
// by a timer at the display's rate while a note sounds; without a note (too
// quiet, held, idle) the timer stops and the pattern stands, greyed.
// Drawn on black in fixed colours, like the LED panels.
class StrobeView : public wxControl
{
public:
    StrobeView(wxWindow* parent, wxWindowID id, const wxString& name = "strobe");
    ~StrobeView() override;

    // The latest reading: the bands' phases, the note, whether it sounds.
    void SetReading(const Reading& reading);
    // Nothing is measured: the pattern stands where it was, greyed.
    void Freeze();
    // Whether the pattern is moving (a note sounds).
    bool IsLive() const { return m_live; }

    // Where band `band`'s pattern stands at `seconds` (steady clock), in
    // turns: the measured phase moved on by the drift since it was measured.
    double PhaseAt(int band, double seconds) const;
    // The band's stripe period in pixels at `size`.
    static double StripePeriod(int band, const wxSize& size);
    // The vertical middle of band `band` at `size`.
    static int BandMiddle(int band, const wxSize& size);
    // Draws the view as it stands at `seconds` on any DC.
    void Draw(wxDC& dc, const wxSize& size, double seconds) const;

    // The steady clock in seconds, as readings carry their time.
    static double Now();

protected:
    wxSize DoGetBestSize() const override;

private:
    void FreezeAt(double seconds);
    void OnPaint(wxPaintEvent& event);
    void OnTimer(wxTimerEvent& event);

    StrobeBands m_bands;
    // Steady-clock time the bands' phases belong to.
    double m_anchor = 0.0;
    wxString m_note;
    bool m_live = false;
    // The time the pattern was last drawn for; frozen with it.
    double m_shownAt = 0.0;
    wxTimer m_timer;
};
