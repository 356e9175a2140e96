#include "widgets/readout.h"

#include <wx/dcbuffer.h>

wxReadout::wxReadout(wxWindow* parent, wxWindowID id, const wxString& label, const wxString& widest,
                     const wxString& name)
    : m_text(label)
{
    // Painting covers every pixel, so the toolkit need not clear first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, name);
    const wxSize text = GetTextExtent(widest);
    const wxSize line = GetTextExtent("Mg");
    m_bestSize = wxSize(text.GetWidth() + 4, line.GetHeight() + 2);
    SetInitialSize(m_bestSize);
    Bind(wxEVT_PAINT, &wxReadout::OnPaint, this);
}

void wxReadout::SetLabel(const wxString& label)
{
    if (label == m_text)
    {
        return;
    }
    m_text = label;
    Refresh(false);
}

void wxReadout::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Render(dc, GetClientSize());
}

void wxReadout::Render(wxDC& dc, const wxSize& clientSize) const
{
    // The background of whatever the readout sits on, so it looks like a
    // label.
    const wxColour background =
        GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour();
    dc.SetPen(wxPen(background));
    dc.SetBrush(wxBrush(background));
    dc.DrawRectangle(wxPoint(0, 0), clientSize);
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    const wxSize text = dc.GetTextExtent(m_text);
    dc.DrawText(m_text, (clientSize.GetWidth() - text.GetWidth()) / 2,
                (clientSize.GetHeight() - text.GetHeight()) / 2);
}
