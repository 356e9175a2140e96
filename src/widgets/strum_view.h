#pragma once

#include <wx/control.h>
#include <wx/string.h>

#include <vector>

class wxDC;

// What one column of the strum view shows: one string of the instrument.
struct StrumColumn
{
    // The string's note as the tuner names it.
    wxString name;
    // The string sounds in this reading.
    bool sounding = false;
    // The string's last good reading, kept after the strum has decayed:
    // shown greyed, never as if it sounded now.
    bool held = false;
    // Cents from the string's target; below zero it is flat.
    double cents = 0.0;

    bool operator==(const StrumColumn& other) const
    {
        return name == other.name && sounding == other.sounding && held == other.held &&
               cents == other.cents;
    }
};

// Every string of an instrument at once, for tuning from one strum: a
// column per string, lowest-sounding first, each with a needle on a scale
// of -50 to +50 cents, the cents to a tenth under it and the string's name
// at its foot. A string in tune is green, one out of tune the panels'
// amber; a string that does not sound is an empty grey column, and a held
// reading is drawn grey. Drawn on black in fixed colours, like the LED
// panels, so it reads the same under any desktop theme.
class StrumView : public wxControl
{
public:
    StrumView(wxWindow* parent, wxWindowID id, const wxString& name = "strum");

    // One column per string, in the instrument's order; repaints only when
    // something shown changes.
    void SetColumns(const std::vector<StrumColumn>& columns);
    const std::vector<StrumColumn>& GetColumns() const { return m_columns; }
    // Within this many cents either way a string counts as in tune.
    void SetInTuneCents(double cents);

    // Where column `index` of `count` lies at `size`, and the height its
    // needle stands at for `cents` (clamped to the scale).
    static wxRect ColumnRect(int index, int count, const wxSize& size);
    static int NeedleY(double cents, const wxRect& column);
    // The cents as the column writes them: one decimal, signed.
    static wxString CentsText(double cents);

    void Draw(wxDC& dc, const wxSize& size) const;

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);

    std::vector<StrumColumn> m_columns;
    double m_inTuneCents = 1.0;
};
