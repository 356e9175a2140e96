#include "widgets/strum_view.h"

#include "core/shown_number.h"

#include <wx/dcbuffer.h>
#include <wx/translation.h>

#include <algorithm>
#include <cmath>

namespace
{
const wxColour kBackground(0, 0, 0);
const wxColour kScale(70, 70, 70);
const wxColour kCentre(140, 140, 140);
const wxColour kOutOfTune(255, 176, 0);
const wxColour kInTune(0, 230, 0);
const wxColour kHeld(120, 120, 120);
const wxColour kSilent(40, 40, 40);
const wxColour kName(220, 220, 220);

constexpr double kScaleCents = 50.0;
constexpr int kMargin = 6;
constexpr int kGap = 6;
// The rows for the cents above the scale and the name below it.
constexpr double kTextShare = 0.14;

wxFont FontOfHeight(int pixels)
{
    wxFontInfo info(wxSize(0, std::max(pixels, 6)));
    info.Family(wxFONTFAMILY_SWISS).Bold();
    return wxFont(info);
}
} // namespace

StrumView::StrumView(wxWindow* parent, wxWindowID id, const wxString& name)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, name);
    SetBackgroundColour(kBackground);
    // TRANSLATORS: tooltip of the strum view.
    SetToolTip(_("Strum the open strings: each column shows its string's cents"));
    Bind(wxEVT_PAINT, &StrumView::OnPaint, this);
}

void StrumView::SetColumns(const std::vector<StrumColumn>& columns)
{
    if (columns != m_columns)
    {
        m_columns = columns;
        Refresh(false);
    }
}

void StrumView::SetInTuneCents(double cents)
{
    if (std::isfinite(cents) && cents >= 0.0 && cents != m_inTuneCents)
    {
        m_inTuneCents = cents;
        Refresh(false);
    }
}

wxRect StrumView::ColumnRect(int index, int count, const wxSize& size)
{
    const int columns = std::max(count, 1);
    const int width = (size.GetWidth() - 2 * kMargin - (columns - 1) * kGap) / columns;
    return wxRect(kMargin + index * (width + kGap), kMargin, std::max(width, 1),
                  std::max(size.GetHeight() - 2 * kMargin, 1));
}

namespace
{
// The scale's part of a column: below the cents, above the name.
wxRect ScaleRect(const wxRect& column)
{
    const int text = static_cast<int>(column.GetHeight() * kTextShare);
    return wxRect(column.GetX(), column.GetY() + text, column.GetWidth(),
                  std::max(column.GetHeight() - 2 * text, 1));
}
} // namespace

int StrumView::NeedleY(double cents, const wxRect& column)
{
    const wxRect scale = ScaleRect(column);
    const double clamped =
        std::clamp(std::isfinite(cents) ? cents : 0.0, -kScaleCents, kScaleCents);
    // Sharp is up, as on the deviation bar's right and a needle's upswing.
    const double share = (kScaleCents - clamped) / (2.0 * kScaleCents);
    return scale.GetY() + static_cast<int>(std::lround(share * (scale.GetHeight() - 1)));
}

wxString StrumView::CentsText(double cents)
{
    if (!std::isfinite(cents))
    {
        return "---";
    }
    // Rounded to the tenth, in the language's number format; a tenth that
    // rounds to zero carries no sign.
    const double tenths = std::round(cents * 10.0) / 10.0;
    if (tenths == 0.0)
    {
        return ShownFixed(0.0, 1);
    }
    return (tenths > 0.0 ? "+" : "") + ShownFixed(tenths, 1);
}

void StrumView::Draw(wxDC& dc, const wxSize& size) const
{
    dc.SetBackground(wxBrush(kBackground));
    dc.Clear();
    const int count = static_cast<int>(m_columns.size());
    for (int i = 0; i < count; ++i)
    {
        const StrumColumn& c = m_columns[static_cast<std::size_t>(i)];
        const wxRect column = ColumnRect(i, count, size);
        const wxRect scale = ScaleRect(column);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(c.sounding || c.held ? kScale : kSilent));
        dc.DrawRectangle(scale);
        // The in-tune band, and the centre line.
        const int top = NeedleY(m_inTuneCents, column);
        const int bottom = NeedleY(-m_inTuneCents, column);
        dc.SetBrush(wxBrush(wxColour(0, 70, 0)));
        dc.DrawRectangle(scale.GetX(), top, scale.GetWidth(), std::max(bottom - top, 1));
        dc.SetPen(wxPen(kCentre));
        dc.DrawLine(scale.GetX(), NeedleY(0.0, column), scale.GetRight() + 1, NeedleY(0.0, column));

        const int textHeight = static_cast<int>(column.GetHeight() * kTextShare * 0.8);
        dc.SetFont(FontOfHeight(textHeight));
        wxColour colour = kHeld;
        if (c.sounding && !c.held)
        {
            colour = std::abs(c.cents) <= m_inTuneCents ? kInTune : kOutOfTune;
        }
        if (c.sounding || c.held)
        {
            const int needle = std::max(3, scale.GetHeight() / 40);
            const int y = NeedleY(c.cents, column);
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(colour));
            dc.DrawRectangle(scale.GetX() + 2, y - needle / 2, scale.GetWidth() - 4, needle);
            const wxString cents = CentsText(c.cents);
            dc.SetTextForeground(colour);
            const wxSize extent = dc.GetTextExtent(cents);
            dc.DrawText(cents, column.GetX() + (column.GetWidth() - extent.GetWidth()) / 2,
                        column.GetY() + (scale.GetY() - column.GetY() - extent.GetHeight()) / 2);
        }
        dc.SetTextForeground(c.sounding && !c.held ? kName : kHeld);
        const wxSize extent = dc.GetTextExtent(c.name);
        dc.DrawText(c.name, column.GetX() + (column.GetWidth() - extent.GetWidth()) / 2,
                    scale.GetBottom() +
                        (column.GetBottom() - scale.GetBottom() - extent.GetHeight()) / 2);
    }
}

wxSize StrumView::DoGetBestSize() const
{
    const int columns = std::max(static_cast<int>(m_columns.size()), 6);
    return FromDIP(wxSize(columns * 70, 240));
}

void StrumView::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Draw(dc, GetClientSize());
}
