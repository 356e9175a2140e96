#include "widgets/led_panel.h"

#include "widgets/led_font.h"

#include <wx/dcbuffer.h>

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(wxLEDPanel, wxControl);

namespace
{
wxColour ColourForIndex(int index)
{
    switch (index)
    {
    case wxLEDPanel::Green:
        return wxColour(0, 255, 0);
    case wxLEDPanel::Blue:
        return wxColour(0, 96, 255);
    case wxLEDPanel::Yellow:
        return wxColour(255, 255, 0);
    case wxLEDPanel::Magenta:
        return wxColour(255, 0, 255);
    case wxLEDPanel::Cyan:
        return wxColour(0, 255, 255);
    case wxLEDPanel::Grey:
        return wxColour(160, 160, 160);
    default:
        return wxColour(255, 0, 0);
    }
}
} // namespace

wxLEDPanel::wxLEDPanel(wxWindow* parent, wxWindowID id, const wxSize& ledSize,
                       const wxSize& fieldSize, int padding, const wxPoint& pos, long style,
                       const wxValidator& validator)
{
    Create(parent, id, ledSize, fieldSize, padding, pos, style, validator);
}

bool wxLEDPanel::Create(wxWindow* parent, wxWindowID id, const wxSize& ledSize,
                        const wxSize& fieldSize, int padding, const wxPoint& pos, long style,
                        const wxValidator& validator)
{
    m_ledSize = wxSize(std::max(1, ledSize.GetWidth()), std::max(1, ledSize.GetHeight()));
    m_fieldSize = wxSize(std::max(0, fieldSize.GetWidth()), std::max(0, fieldSize.GetHeight()));
    m_padding = std::max(0, padding);

    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxControl::Create(parent, id, pos, DoGetBestSize(), style, validator, "ledpanel"))
    {
        return false;
    }
    SetBackgroundColour(*wxBLACK);
    SetInitialSize(DoGetBestSize());
    Bind(wxEVT_PAINT, &wxLEDPanel::OnPaint, this);
    return true;
}

void wxLEDPanel::SetLedColourIndex(int index)
{
    if (index < Red || index > Grey)
    {
        return;
    }
    m_colourIndex = index;
    Refresh(false);
}

void wxLEDPanel::SetInactiveLedsVisible(bool visible)
{
    m_inactiveVisible = visible;
    Refresh(false);
}

void wxLEDPanel::SetDisplayText(const wxString& text, int alignment)
{
    // The tuner sets the same note many times a second; only a change needs
    // a repaint.
    if (text == m_text && alignment == m_alignment)
    {
        return;
    }
    m_text = text;
    m_alignment = alignment;
    Refresh(false);
}

wxColour wxLEDPanel::GetLedColour() const
{
    return ColourForIndex(m_colourIndex);
}

void wxLEDPanel::SetLedSize(const wxSize& ledSize)
{
    const wxSize size(std::max(1, ledSize.GetWidth()), std::max(1, ledSize.GetHeight()));
    if (size == m_ledSize)
    {
        return;
    }
    m_ledSize = size;
    InvalidateBestSize();
    SetInitialSize(DoGetBestSize());
    Refresh();
}

wxSize wxLEDPanel::DoGetBestSize() const
{
    return wxSize(m_padding + (m_padding + m_ledSize.GetWidth()) * m_fieldSize.GetWidth(),
                  m_padding + (m_padding + m_ledSize.GetHeight()) * m_fieldSize.GetHeight());
}

std::vector<bool> wxLEDPanel::LitLeds() const
{
    const int cols = m_fieldSize.GetWidth();
    const int rows = m_fieldSize.GetHeight();
    std::vector<bool> lit(static_cast<std::size_t>(cols) * rows, false);

    const int count = static_cast<int>(m_text.length());
    if (count == 0)
    {
        return lit;
    }
    const int textWidth =
        count * (LedFont::kGlyphWidth + LedFont::kGlyphSpacing) - LedFont::kGlyphSpacing;
    const int textHeight = LedFont::kGlyphHeight;

    // Text wider or taller than the field is clipped at the field's edges.
    int x0 = 0;
    if (m_alignment & wxALIGN_CENTER_HORIZONTAL)
    {
        x0 = (cols - textWidth) / 2;
    }
    else if (m_alignment & wxALIGN_RIGHT)
    {
        x0 = cols - textWidth;
    }
    int y0 = 0;
    if (m_alignment & wxALIGN_CENTER_VERTICAL)
    {
        y0 = (rows - textHeight) / 2;
    }
    else if (m_alignment & wxALIGN_BOTTOM)
    {
        y0 = rows - textHeight;
    }

    for (int n = 0; n < count; ++n)
    {
        const wxUniChar ch = m_text[n];
        LedFont::Glyph glyph;
        if (!LedFont::Lookup(ch.GetValue(), glyph))
        {
            continue;
        }
        const int gx = x0 + n * (LedFont::kGlyphWidth + LedFont::kGlyphSpacing);
        for (int r = 0; r < LedFont::kGlyphHeight; ++r)
        {
            const int y = y0 + r;
            if (y < 0 || y >= rows)
            {
                continue;
            }
            for (int c = 0; c < LedFont::kGlyphWidth; ++c)
            {
                const int x = gx + c;
                if (x < 0 || x >= cols)
                {
                    continue;
                }
                if (glyph[r] & (0x10 >> c))
                {
                    lit[static_cast<std::size_t>(y) * cols + x] = true;
                }
            }
        }
    }
    return lit;
}

void wxLEDPanel::Render(wxDC& dc) const
{
    const wxSize size = DoGetBestSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.DrawRectangle(0, 0, std::max(size.GetWidth(), dc.GetSize().GetWidth()),
                     std::max(size.GetHeight(), dc.GetSize().GetHeight()));

    const wxColour on = GetLedColour();
    // Unlit LEDs, when shown, are a faint version of the lit colour.
    const wxColour off(on.Red() / 6, on.Green() / 6, on.Blue() / 6);
    const wxBrush onBrush(on);
    const wxBrush offBrush(off);

    // A one-pixel gap right and below each LED keeps neighbouring dots
    // apart even without padding, so the field reads as a dot matrix.
    const int lw = m_ledSize.GetWidth() > 2 ? m_ledSize.GetWidth() - 1 : m_ledSize.GetWidth();
    const int lh = m_ledSize.GetHeight() > 2 ? m_ledSize.GetHeight() - 1 : m_ledSize.GetHeight();

    const std::vector<bool> lit = LitLeds();
    const int cols = m_fieldSize.GetWidth();
    const int rows = m_fieldSize.GetHeight();
    for (int y = 0; y < rows; ++y)
    {
        for (int x = 0; x < cols; ++x)
        {
            const bool isLit = lit[static_cast<std::size_t>(y) * cols + x];
            if (!isLit && !m_inactiveVisible)
            {
                continue;
            }
            dc.SetBrush(isLit ? onBrush : offBrush);
            const int px = m_padding + x * (m_padding + m_ledSize.GetWidth());
            const int py = m_padding + y * (m_padding + m_ledSize.GetHeight());
            dc.DrawRectangle(px, py, lw, lh);
        }
    }
}

void wxLEDPanel::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Render(dc);
}
