#pragma once

#include "measure/reading.h"

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/timer.h>

#include <array>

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
    // Redraws as often as the stripes move a pixel, within the display's
    // rate; stops without a note or while hidden.
    void PaceTimer();
    // Where each band's stripes start at `seconds` at `size`, in whole
    // pixels: a frame that would draw them where they are is skipped.
    std::array<int, StrobeBands::kCount> Offsets(const wxSize& size, double seconds) const;
    // The note's name, drawn once into a bitmap for as long as it stays.
    const wxBitmap& Label(const wxSize& size) const;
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
    std::array<int, StrobeBands::kCount> m_paintedOffsets{};
    mutable wxBitmap m_label;
    mutable wxString m_labelText;
    mutable bool m_labelLive = false;
    mutable int m_labelHeight = 0;
};
