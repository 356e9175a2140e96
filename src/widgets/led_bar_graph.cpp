#include "widgets/led_bar_graph.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>
#include <vector>

wxIMPLEMENT_DYNAMIC_CLASS(wxLedBarGraph, wxControl);

namespace
{
const wxColour kBlack(0, 0, 0);
const wxColour kRed(255, 0, 0);
const wxColour kGreen(0, 255, 0);
const wxColour kYellow(255, 255, 0);

constexpr double kUnlit = 0.15;
constexpr double kLit = 0.7;
constexpr double kFull = 1.0;

wxColour Dimmed(const wxColour& colour, double factor)
{
    return wxColour(static_cast<unsigned char>(colour.Red() * factor),
                    static_cast<unsigned char>(colour.Green() * factor),
                    static_cast<unsigned char>(colour.Blue() * factor), wxALPHA_OPAQUE);
}

struct Zones
{
    int greenFrom;
    int greenTo;
    int yellowAbove;
    int yellowBelow;

    const wxColour& ColourOf(int i) const
    {
        if (greenFrom <= i && i <= greenTo)
        {
            return kGreen;
        }
        if (yellowAbove < i && i < yellowBelow)
        {
            return kYellow;
        }
        return kRed;
    }
};

Zones ZonesFor(int mode, int g)
{
    const int h = g / 2;
    switch (mode)
    {
    case wxLEDBAR_CENTER_ZERO:
        return {h - g / 8, h + g / 8, h - (g / 8) * 3, h + (g / 8) * 3};
    case wxLEDBAR_FROM_START:
        return {-1, g / 4, g / 4 - 1, (g / 4) * 3};
    case wxLEDBAR_FROM_END:
        return {(g / 4) * 3, g, g / 4 - 1, (g / 4) * 3};
    default:
        return {0, 0, -1, 1};
    }
}

struct CellState
{
    bool lit = false;
    bool atEnd = false;
    // How far a lit cell glows, 0 (unlit) to 1 (fully lit).
    double glow = 1.0;
};

// Which cells are lit for the normalised value v (-1 at the minimum, +1 at
// the maximum). Values beyond the range light the same cells as the range
// end; v is clamped before it becomes a cell index so that a huge or
// infinite value cannot overflow the integer conversion.
CellState StateOf(int mode, int i, int g, double v)
{
    const int h = g / 2;
    CellState s;
    if (std::isnan(v))
    {
        return s;
    }
    const double c = std::clamp(v, -1.0, 1.0);
    switch (mode)
    {
    case wxLEDBAR_CENTER_ZERO:
        if (v < 0)
        {
            const int u = static_cast<int>(h - std::abs(c) * h);
            s.lit = u <= i && i <= h;
            s.atEnd = v <= -1;
        }
        else if (v == 0)
        {
            s.lit = i == h;
            s.atEnd = true;
        }
        else
        {
            const int t = static_cast<int>(h + (std::abs(c) * h + 1));
            s.lit = h <= i && i <= t;
            s.atEnd = v >= 1;
        }
        break;
    case wxLEDBAR_FROM_START:
        if (v <= -1)
        {
            s.lit = i == 0;
            s.atEnd = i == 0;
        }
        else if (v >= 1)
        {
            s.lit = true;
            s.atEnd = i == g - 1;
        }
        else
        {
            s.lit = i <= static_cast<int>(g - (h - c * h));
        }
        break;
    case wxLEDBAR_FROM_END:
        if (v <= -1)
        {
            s.lit = i == g - 1;
            s.atEnd = i == g - 1;
        }
        else if (v >= 1)
        {
            s.lit = true;
            s.atEnd = i == 0;
        }
        else
        {
            s.lit = i >= static_cast<int>(h - c * h);
        }
        break;
    default:
        break;
    }
    return s;
}
// The centre-zero bar with the value's position between cells: the cells
// from the centre out to the value are lit, and the one the value is inside
// glows by how far the value has come into it. A cell lit without
// interpolation is exactly one with some glow, so both agree on which cells
// show anything.
CellState Interpolated(const CellState& plain, int mode, int i, int g, double v)
{
    const int h = g / 2;
    if (mode != wxLEDBAR_CENTER_ZERO || std::isnan(v) || v == 0 || i == h)
    {
        return plain;
    }
    const int k = v > 0 ? i - h : h - i; // cells out from the centre on the value's side
    if (k < 1)
    {
        return plain;
    }
    CellState s = plain;
    const double reached = std::min(std::abs(v), 1.0) * h;
    s.glow = std::clamp(reached - (k - 1), 0.0, 1.0);
    s.lit = s.glow > 0.0;
    return s;
}
} // namespace

wxLedBarGraph::wxLedBarGraph(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size, long style, const wxValidator& validator)
{
    Create(parent, id, pos, size, style, validator);
}

bool wxLedBarGraph::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                           long style, const wxValidator& validator)
{
    // Painting covers every pixel, so the toolkit need not clear first;
    // together with the buffered paint context this keeps the bar from
    // flickering at the measurement rate.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxControl::Create(parent, id, pos, size, style, validator, "control"))
    {
        return false;
    }
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    Bind(wxEVT_PAINT, &wxLedBarGraph::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, &wxLedBarGraph::OnEraseBackground, this);
    Bind(wxEVT_SIZE, &wxLedBarGraph::OnSize, this);
    UpdateLayout();
    return true;
}

void wxLedBarGraph::SetMaxValue(double value)
{
    m_max = value;
    UpdateNormalised();
}

void wxLedBarGraph::SetMinValue(double value)
{
    m_min = value;
    UpdateNormalised();
}

void wxLedBarGraph::SetValue(double value)
{
    m_value = value;
    UpdateNormalised();
}

void wxLedBarGraph::SetInterpolated(bool interpolated)
{
    if (interpolated == m_interpolated)
    {
        return;
    }
    m_interpolated = interpolated;
    if (GetHandle())
    {
        Refresh(false);
    }
}

void wxLedBarGraph::SetLedCount(int count)
{
    m_ledCount = count;
    UpdateLayout();
}

void wxLedBarGraph::SetLedSize(int size)
{
    m_ledSize = size;
    UpdateLayout();
}

void wxLedBarGraph::SetAutoLedCount(int autoCount)
{
    m_autoLedCount = autoCount;
    UpdateLayout();
}

void wxLedBarGraph::SetBarMode(int mode)
{
    m_barMode = mode;
    UpdateLayout();
}

void wxLedBarGraph::SetOrientation(int orientation)
{
    m_orientation = orientation;
    // The best size swaps its sides with the orientation.
    InvalidateBestSize();
    UpdateLayout();
}

wxSize wxLedBarGraph::DoGetBestSize() const
{
    return m_orientation == 1 ? wxSize(155, 25) : wxSize(25, 155);
}

void wxLedBarGraph::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Render(dc, GetClientSize(), GetUpdateRegion().GetBox());
}

void wxLedBarGraph::OnEraseBackground(wxEraseEvent&)
{
    // Nothing: the paint handler covers the whole window.
}

void wxLedBarGraph::OnSize(wxSizeEvent&)
{
    UpdateLayout();
}

void wxLedBarGraph::UpdateLayout()
{
    if (!GetHandle())
    {
        return;
    }
    const wxSize client = GetClientSize();
    const int length = std::max(0, m_orientation == 1 ? client.GetWidth() : client.GetHeight());

    if (m_autoLedCount != 0)
    {
        // A cell size below 1 cannot be laid out: show no cells at all
        // rather than divide by it.
        m_ledCount = m_ledSize > 0 ? length / m_ledSize : 0;
        if (m_ledCount % 2 != 0)
        {
            m_ledCount -= 1;
        }
    }
    else
    {
        if (m_ledCount <= 0)
        {
            return;
        }
        m_ledSize = length / m_ledCount;
        if (m_ledSize <= 5)
        {
            return;
        }
    }
    m_offset = (length - m_ledCount * m_ledSize) / 2;
    Refresh(true);
}

void wxLedBarGraph::UpdateNormalised()
{
    const double half = (m_max - m_min) * 0.5;
    const double previous = m_normalised;
    std::vector<wxColour> before;
    if (GetHandle())
    {
        for (int i = 0; i < m_ledCount; ++i)
        {
            before.push_back(CellColour(i));
        }
    }
    m_normalised = (m_value - m_min - half) / half;
    const bool same =
        m_normalised == previous || (std::isnan(m_normalised) && std::isnan(previous));
    if (same || !GetHandle())
    {
        return;
    }
    // Values arrive many times a second and mostly move the bar by a cell or
    // none (a steady note, a slowly falling level): only the cells that look
    // different now are repainted, and nothing when none does.
    const wxSize client = GetClientSize();
    for (int i = 0; i < m_ledCount; ++i)
    {
        if (CellColour(i) != before[static_cast<std::size_t>(i)])
        {
            RefreshRect(CellRect(i, client), false);
        }
    }
}

wxColour wxLedBarGraph::CellColour(int i) const
{
    const int g = m_ledCount;
    CellState s = StateOf(m_barMode, i, g, m_normalised);
    if (m_interpolated)
    {
        s = Interpolated(s, m_barMode, i, g, m_normalised);
    }
    double factor = kUnlit;
    if (s.lit)
    {
        const bool fullEnd = s.atEnd && (i == 0 || i == g - 1);
        const bool centre = m_barMode == wxLEDBAR_CENTER_ZERO && i == g / 2;
        factor = kUnlit + ((fullEnd || centre ? kFull : kLit) - kUnlit) * s.glow;
    }
    return Dimmed(ZonesFor(m_barMode, g).ColourOf(i), factor);
}

wxBrush wxLedBarGraph::BrushFor(const wxColour& colour) const
{
    // A bar has at most nine cell colours (three zones, three brightnesses);
    // making a brush for every cell on every paint was most of its cost.
    const wxUint32 key = colour.GetRGB();
    for (const auto& entry : m_brushes)
    {
        if (entry.first == key)
        {
            return entry.second;
        }
    }
    m_brushes.emplace_back(key, wxBrush(colour, wxBRUSHSTYLE_SOLID));
    return m_brushes.back().second;
}

wxRect wxLedBarGraph::CellRect(int i, const wxSize& clientSize) const
{
    const int p = m_offset + i * m_ledSize;
    return m_orientation == 1 ? wxRect(p, 0, m_ledSize, clientSize.GetHeight())
                              : wxRect(0, p, clientSize.GetWidth(), m_ledSize);
}

void wxLedBarGraph::Render(wxDC& dc, const wxSize& clientSize) const
{
    Render(dc, clientSize, wxRect(wxPoint(0, 0), clientSize));
}

void wxLedBarGraph::Render(wxDC& dc, const wxSize& clientSize, const wxRect& area) const
{
    const int w = clientSize.GetWidth();
    const int ht = clientSize.GetHeight();
    const bool horizontal = m_orientation == 1;
    const int g = m_ledCount;

    dc.SetPen(*wxBLACK_PEN);
    const wxBrush black = BrushFor(kBlack);
    dc.SetBrush(black);
    if (horizontal)
    {
        dc.DrawRectangle(0, 0, m_offset, ht);
    }
    else
    {
        dc.DrawRectangle(0, 0, w, m_offset);
    }

    for (int i = 0; i < g; ++i)
    {
        const wxRect cell = CellRect(i, clientSize);
        if (!cell.Intersects(area))
        {
            continue; // not in what is being repainted
        }
        dc.SetBrush(BrushFor(CellColour(i)));
        dc.DrawRectangle(cell);
    }

    const int p = m_offset + g * m_ledSize;
    dc.SetBrush(black);
    if (horizontal)
    {
        dc.DrawRectangle(p, 0, w - p, ht);
    }
    else
    {
        dc.DrawRectangle(0, p, w, ht - p);
    }
}
