#pragma once

#include <wx/control.h>

#include <vector>

// An LED dot-matrix text display: a field of cols x rows LEDs on a black
// background, showing a short text in a built-in 5x7 font. The control's
// size follows from the field: padding + (padding + LED size) per LED.
class wxLEDPanel : public wxControl
{
public:
    // Colour indices for SetLedColourIndex.
    enum
    {
        Red = 1,
        Green,
        Blue,
        Yellow,
        Magenta,
        Cyan,
        Grey
    };

    wxLEDPanel() = default;
    wxLEDPanel(wxWindow* parent, wxWindowID id, const wxSize& ledSize, const wxSize& fieldSize,
               int padding = 0, const wxPoint& pos = wxDefaultPosition, long style = wxNO_BORDER,
               const wxValidator& validator = wxDefaultValidator);

    bool Create(wxWindow* parent, wxWindowID id, const wxSize& ledSize, const wxSize& fieldSize,
                int padding = 0, const wxPoint& pos = wxDefaultPosition, long style = wxNO_BORDER,
                const wxValidator& validator = wxDefaultValidator);

    // 1 red, 2 green, 3 blue, 4 yellow, 5 magenta, 6 cyan, 7 grey; other
    // values are ignored.
    void SetLedColourIndex(int index);
    void SetInactiveLedsVisible(bool visible);
    // `alignment` combines wxALIGN_LEFT/RIGHT/CENTER_HORIZONTAL with
    // wxALIGN_TOP/BOTTOM/CENTER_VERTICAL. Characters without a glyph show
    // as blanks.
    void SetDisplayText(const wxString& text,
                        int alignment = wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL);

    const wxString& GetDisplayText() const { return m_text; }
    wxColour GetLedColour() const;
    wxSize GetFieldSize() const { return m_fieldSize; }
    wxSize GetLedSize() const { return m_ledSize; }
    // A new LED size resizes the control (its best size follows the LEDs);
    // the parent's sizer has to lay out again to give it the room.
    void SetLedSize(const wxSize& ledSize);

    // A display only: keyboard focus on it would be lost on the user.
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

    // Draws the panel; the paint handler calls it on a buffered context,
    // tests on a memory DC.
    void Render(wxDC& dc) const;

    // Which LEDs the current text lights, row-major, cols x rows.
    std::vector<bool> LitLeds() const;

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);

    wxSize m_ledSize{4, 4};
    wxSize m_fieldSize{35, 9};
    int m_padding = 0;
    int m_colourIndex = Red;
    bool m_inactiveVisible = true;
    wxString m_text;
    int m_alignment = wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL;

    wxDECLARE_DYNAMIC_CLASS(wxLEDPanel);
};
