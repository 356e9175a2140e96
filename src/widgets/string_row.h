#pragma once

#include <wx/control.h>
#include <wx/event.h>
#include <wx/font.h>

#include <vector>

// What the string row shows for one reading, as the string detector found it.
struct StringRowReading
{
    // Index of the string that sounds; -1 for none.
    int sounding = -1;
    // Index of the string the tuner is locked to; -1 when unlocked.
    int locked = -1;
    // Cents from the sounding string's target: below zero it is flat.
    double cents = 0.0;
    // The locked string is not what sounds: the reading is too far from it.
    bool far = false;
    // No string is near the reading (unlocked).
    bool noString = false;
    // The last note, held after the sound stopped: shown dimmed.
    bool held = false;
    // Within this many cents either way the string counts as in tune.
    double inTuneCents = 1.0;
    // What `far` shows, already translated ("far from E2").
    wxString farText;
};

// Sent (to the row, then up to its parent) when the player picks a string to
// lock the tuner to: GetInt() is the string's index, or -1 to unlock.
wxDECLARE_EVENT(wxEVT_STRING_ROW_LOCK, wxCommandEvent);

// The open strings of an instrument side by side, lowest-sounding first, each
// over its string number (counted from the right: the last is string 1). The
// string that sounds lights up, green once in tune; under the row a line says
// which way to turn the peg. A click on a string locks the tuner to it, a
// click on the locked one unlocks. Drawn on black, like the LED panels, in
// fixed colours, so it reads the same whatever the desktop theme. Without
// strings (the chromatic tuner) it shows nothing and takes no room.
class StringRow : public wxControl
{
public:
    StringRow(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxString& name = "stringrow");

    // The string names in list order; forgets the reading (and the lock), as
    // they belonged to the strings before.
    void SetStrings(const std::vector<wxString>& labels);
    const std::vector<wxString>& GetStrings() const { return m_labels; }

    // Repaints only when what is shown changes: the cents matter only as far
    // as they decide between flat, sharp and in tune.
    void SetReading(const StringRowReading& reading);
    const StringRowReading& GetReading() const { return m_reading; }

    // Sizes the row in proportion to LED panels whose LEDs are `ledSize`
    // pixels, so it grows with them; the parent's sizer has to lay out again.
    void SetScale(int ledSize);
    int GetScale() const { return m_scale; }

    // Locks the string of that number (1 is the last label), or unlocks with
    // 0 or by the number of the string already locked, as a click on it
    // would; sends wxEVT_STRING_ROW_LOCK. False, and no event, for a number
    // the instrument does not have.
    bool LockFromKey(int stringNumber);

    // The index of the string whose cell holds `point` (client coordinates),
    // or -1.
    int CellAt(const wxPoint& point) const;
    // Where the string's cell is drawn; empty for an index out of range.
    wxRect CellRect(int index) const;
    // The line under the cells that tells which way to tune, and its text
    // ("Tune up", "Tune down", "In tune", the far text...; empty for none).
    wxRect StatusRect() const;
    wxString GetStatusText() const { return StatusText(m_look.status); }

    // Mouse only: the keys that lock strings belong to the window, so the
    // row never needs the focus (and Tab skips it).
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

    // Draws the row; the paint handler calls it on a buffered context, tests
    // on a memory DC.
    void Render(wxDC& dc) const;

protected:
    wxSize DoGetBestSize() const override;

private:
    // What a reading comes down to on screen.
    enum class Status
    {
        None,
        TuneUp,
        TuneDown,
        InTune,
        Far,
        NoString
    };
    struct Look
    {
        int sounding = -1;
        int locked = -1;
        Status status = Status::None;
        bool held = false;
        wxString farText;

        bool operator==(const Look& other) const;
    };

    Look LookOf(const StringRowReading& reading) const;
    void UpdateMetrics();
    // The width the cells are laid out in: the control's, never less than
    // its best width.
    int LayoutWidth() const;
    wxString StatusText(Status status) const;
    void RequestLock(int index);

    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);

    std::vector<wxString> m_labels;
    StringRowReading m_reading;
    Look m_look;
    int m_scale = 4;

    // Derived from the labels and the scale by UpdateMetrics.
    wxFont m_labelFont;
    wxFont m_numberFont;
    wxFont m_statusFont;
    wxSize m_cellSize;
    int m_gap = 0;
    int m_padding = 0;
    int m_statusHeight = 0;
    wxSize m_bestSize;
};
