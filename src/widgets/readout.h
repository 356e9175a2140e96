#pragma once

#include <wx/control.h>

// A short text that changes often, such as the input level: it paints the
// text itself, centred, and a new text only repaints this control. (A static
// text asks the whole window to lay itself out again for every new label,
// which at a meter's rate costs far more than the drawing.) Setting the text
// it already shows does nothing.
class wxReadout : public wxControl
{
public:
    // `widest` is the longest text the readout must fit; it fixes the size.
    wxReadout(wxWindow* parent, wxWindowID id, const wxString& label, const wxString& widest,
              const wxString& name);

    void SetLabel(const wxString& label) override;
    wxString GetLabel() const override { return m_text; }

    // A display only: keyboard focus on it would be lost on the user.
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

    // Paints the readout for a client area of the given size; the paint
    // handler calls it, tests call it on a memory DC.
    void Render(wxDC& dc, const wxSize& clientSize) const;

protected:
    wxSize DoGetBestSize() const override { return m_bestSize; }

private:
    void OnPaint(wxPaintEvent& event);

    wxString m_text;
    wxSize m_bestSize;
};
