#include "widgets/string_row.h"

#include <wx/dcbuffer.h>
#include <wx/translation.h>

#include <algorithm>
#include <cmath>

wxDEFINE_EVENT(wxEVT_STRING_ROW_LOCK, wxCommandEvent);

namespace
{
// Fixed colours on black, like the LED panels: the sounding string lights in
// the panels' yellow, in tune in their green. The lock is cyan, a colour no
// other state uses, so it shows on a lit cell as well as on a dark one.
const wxColour kBackground(0, 0, 0);
const wxColour kCell(48, 48, 48);
const wxColour kLabel(220, 220, 220);
const wxColour kNumber(150, 150, 150);
const wxColour kSounding(255, 255, 0);
const wxColour kInTune(0, 255, 0);
const wxColour kOnLit(0, 0, 0);
const wxColour kLock(0, 255, 255);
// Pure red text is hard to read on black; a lighter red still says "wrong".
const wxColour kFar(255, 96, 96);
const wxColour kNoString(160, 160, 160);

// A held note is the last one heard, not what sounds now: its colours at
// half strength, so it is never taken for a live reading.
wxColour Dimmed(const wxColour& colour)
{
    return wxColour(colour.Red() / 2, colour.Green() / 2, colour.Blue() / 2);
}

wxFont FontOfHeight(int pixels, bool bold)
{
    wxFontInfo info(wxSize(0, pixels));
    info.Family(wxFONTFAMILY_SWISS);
    if (bold)
    {
        info.Bold();
    }
    return wxFont(info);
}

wxString NumberText(std::size_t index, std::size_t count)
{
    return wxString::Format("%zu", count - index);
}
} // namespace

bool StringRow::Look::operator==(const Look& other) const
{
    return sounding == other.sounding && locked == other.locked && status == other.status &&
           held == other.held && farText == other.farText;
}

StringRow::StringRow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxString& name)
{
    // Painting covers every pixel, so the toolkit need not clear first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, id, pos, wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, name);
    SetBackgroundColour(kBackground);
    // TRANSLATORS: tooltip of the row of an instrument's strings.
    SetToolTip(_("Click a string to lock the tuner to it; click it again to unlock"));
    UpdateMetrics();
    Bind(wxEVT_PAINT, &StringRow::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &StringRow::OnLeftDown, this);
    Bind(wxEVT_MOTION, &StringRow::OnMotion, this);
}

void StringRow::SetStrings(const std::vector<wxString>& labels)
{
    m_labels = labels;
    m_reading = StringRowReading{};
    m_look = LookOf(m_reading);
    UpdateMetrics();
    Refresh();
}

void StringRow::SetReading(const StringRowReading& reading)
{
    m_reading = reading;
    const Look look = LookOf(reading);
    // Readings arrive many times a second with new cents each time; most
    // change nothing that is drawn.
    if (look == m_look)
    {
        return;
    }
    m_look = look;
    Refresh(false);
}

void StringRow::SetScale(int ledSize)
{
    const int scale = std::max(1, ledSize);
    if (scale == m_scale)
    {
        return;
    }
    m_scale = scale;
    UpdateMetrics();
    Refresh();
}

bool StringRow::LockFromKey(int stringNumber)
{
    const int count = static_cast<int>(m_labels.size());
    if (stringNumber < 0 || stringNumber > count || count == 0)
    {
        return false;
    }
    if (stringNumber == 0)
    {
        RequestLock(-1);
        return true;
    }
    const int index = count - stringNumber;
    RequestLock(index == m_look.locked ? -1 : index);
    return true;
}

void StringRow::RequestLock(int index)
{
    // Shown at once: the parent hands the lock to the detector, and the next
    // reading confirms it, but while nothing is measured none comes.
    m_reading.locked = index;
    m_look = LookOf(m_reading);
    Refresh(false);

    wxCommandEvent event(wxEVT_STRING_ROW_LOCK, GetId());
    event.SetEventObject(this);
    event.SetInt(index);
    ProcessWindowEvent(event);
}

StringRow::Look StringRow::LookOf(const StringRowReading& reading) const
{
    const int count = static_cast<int>(m_labels.size());
    const auto valid = [count](int index) { return index >= 0 && index < count; };
    Look look;
    look.locked = valid(reading.locked) ? reading.locked : -1;
    look.held = reading.held;
    if (reading.far)
    {
        // The locked string is not what sounds: lighting it would say the
        // player is on it.
        look.status = Status::Far;
        look.farText = reading.farText;
    }
    else if (reading.noString)
    {
        look.status = Status::NoString;
    }
    else if (valid(reading.sounding) && std::isfinite(reading.cents))
    {
        look.sounding = reading.sounding;
        if (std::abs(reading.cents) <= reading.inTuneCents)
        {
            look.status = Status::InTune;
        }
        else
        {
            look.status = reading.cents < 0 ? Status::TuneUp : Status::TuneDown;
        }
    }
    return look;
}

wxString StringRow::StatusText(Status status) const
{
    switch (status)
    {
    case Status::TuneUp:
        // TRANSLATORS: the string sounds flat; turn its peg to raise it.
        return _("Tune up");
    case Status::TuneDown:
        // TRANSLATORS: the string sounds sharp; turn its peg to lower it.
        return _("Tune down");
    case Status::InTune:
        return _("In tune");
    case Status::Far:
        return m_look.farText;
    case Status::NoString:
        // TRANSLATORS: the note heard is not near any string of the instrument.
        return _("No string near this note");
    case Status::None:
        break;
    }
    return wxString();
}

void StringRow::UpdateMetrics()
{
    // Text heights in proportion to the panels' LEDs (a 7-row glyph is 7 LEDs
    // high): a string name about half a panel glyph, the string number and
    // the status line smaller; never too small to read.
    const int s = m_scale;
    m_labelFont = FontOfHeight(std::max(10, 4 * s), true);
    m_numberFont = FontOfHeight(std::max(8, 11 * s / 4), false);
    m_statusFont = FontOfHeight(std::max(9, 7 * s / 2), true);
    m_gap = std::max(2, s);
    m_padding = std::max(2, s / 2);

    const auto extent = [this](const wxString& text, const wxFont& font)
    {
        int width = 0;
        int height = 0;
        GetTextExtent(text, &width, &height, nullptr, nullptr, &font);
        return wxSize(width, height);
    };

    const std::size_t count = m_labels.size();
    if (count == 0)
    {
        m_cellSize = wxSize(0, 0);
        m_statusHeight = 0;
        m_bestSize = wxSize(0, 0);
    }
    else
    {
        // All cells as wide as the widest name, so the strings stand evenly
        // spaced like on the instrument.
        int textWidth = 0;
        for (std::size_t i = 0; i < count; ++i)
        {
            textWidth = std::max({textWidth, extent(m_labels[i], m_labelFont).GetWidth(),
                                  extent(NumberText(i, count), m_numberFont).GetWidth()});
        }
        const int labelHeight = extent("Mg", m_labelFont).GetHeight();
        const int numberHeight = extent("0", m_numberFont).GetHeight();
        m_cellSize = wxSize(textWidth + 2 * m_padding, labelHeight + numberHeight + 2 * m_padding);

        // The status line fits its own texts (the far text is the caller's
        // and is shortened if it must be), with room for the arrow.
        m_statusHeight = extent("Mg", m_statusFont).GetHeight();
        int statusWidth = 0;
        for (Status status : {Status::TuneUp, Status::TuneDown, Status::InTune, Status::NoString})
        {
            statusWidth =
                std::max(statusWidth, extent(StatusText(status), m_statusFont).GetWidth());
        }
        statusWidth += m_statusHeight + m_gap;

        const int rowWidth = m_gap + static_cast<int>(count) * (m_cellSize.GetWidth() + m_gap);
        m_bestSize = wxSize(std::max(rowWidth, statusWidth + 2 * m_gap),
                            3 * m_gap + m_cellSize.GetHeight() + m_statusHeight + m_gap);
    }
    InvalidateBestSize();
    SetInitialSize(m_bestSize);
}

wxSize StringRow::DoGetBestSize() const
{
    return m_bestSize;
}

int StringRow::LayoutWidth() const
{
    return std::max(m_bestSize.GetWidth(), GetClientSize().GetWidth());
}

wxRect StringRow::CellRect(int index) const
{
    const int count = static_cast<int>(m_labels.size());
    if (index < 0 || index >= count)
    {
        return wxRect();
    }
    const int rowWidth = m_gap + count * (m_cellSize.GetWidth() + m_gap);
    const int left = (LayoutWidth() - rowWidth) / 2 + m_gap;
    return wxRect(wxPoint(left + index * (m_cellSize.GetWidth() + m_gap), m_gap), m_cellSize);
}

wxRect StringRow::StatusRect() const
{
    if (m_labels.empty())
    {
        return wxRect();
    }
    return wxRect(m_gap, 3 * m_gap + m_cellSize.GetHeight(), LayoutWidth() - 2 * m_gap,
                  m_statusHeight);
}

int StringRow::CellAt(const wxPoint& point) const
{
    for (int i = 0; i < static_cast<int>(m_labels.size()); ++i)
    {
        if (CellRect(i).Contains(point))
        {
            return i;
        }
    }
    return -1;
}

void StringRow::Render(wxDC& dc) const
{
    const wxSize area(std::max(m_bestSize.GetWidth(), dc.GetSize().GetWidth()),
                      std::max(m_bestSize.GetHeight(), dc.GetSize().GetHeight()));
    dc.SetPen(*wxTRANSPARENT_PEN);
    if (m_labels.empty())
    {
        // Nothing to show: whatever room the row is given looks like the
        // window around it.
        const wxColour around = GetParent() ? GetParent()->GetBackgroundColour() : kBackground;
        dc.SetBrush(wxBrush(around));
        dc.DrawRectangle(wxPoint(0, 0), area);
        return;
    }
    dc.SetBrush(wxBrush(kBackground));
    dc.DrawRectangle(wxPoint(0, 0), area);

    const auto shade = [this](const wxColour& colour)
    { return m_look.held ? Dimmed(colour) : colour; };
    const wxColour lit = shade(m_look.status == Status::InTune ? kInTune : kSounding);
    const wxString soundingLabel = m_look.sounding >= 0 ? m_labels[m_look.sounding] : wxString();
    const std::size_t count = m_labels.size();

    for (std::size_t i = 0; i < count; ++i)
    {
        const wxRect cell = CellRect(static_cast<int>(i));
        // Strings of the same name (a 12-string's unison pairs) sound alike,
        // so all of them light.
        const bool isLit = m_look.sounding >= 0 && m_labels[i] == soundingLabel;

        if (static_cast<int>(i) == m_look.locked)
        {
            // A frame around the cell, in the gap between the cells.
            const int t = std::max(2, m_scale / 2);
            dc.SetBrush(wxBrush(kLock));
            dc.DrawRectangle(cell.GetLeft() - t, cell.GetTop() - t, cell.GetWidth() + 2 * t, t);
            dc.DrawRectangle(cell.GetLeft() - t, cell.GetBottom() + 1, cell.GetWidth() + 2 * t, t);
            dc.DrawRectangle(cell.GetLeft() - t, cell.GetTop(), t, cell.GetHeight());
            dc.DrawRectangle(cell.GetRight() + 1, cell.GetTop(), t, cell.GetHeight());
        }

        dc.SetBrush(wxBrush(isLit ? lit : kCell));
        dc.DrawRectangle(cell);

        dc.SetFont(m_labelFont);
        dc.SetTextForeground(isLit ? kOnLit : kLabel);
        const wxSize label = dc.GetTextExtent(m_labels[i]);
        dc.DrawText(m_labels[i], cell.GetLeft() + (cell.GetWidth() - label.GetWidth()) / 2,
                    cell.GetTop() + m_padding);

        const wxString number = NumberText(i, count);
        dc.SetFont(m_numberFont);
        dc.SetTextForeground(isLit ? kOnLit : kNumber);
        const wxSize numberSize = dc.GetTextExtent(number);
        dc.DrawText(number, cell.GetLeft() + (cell.GetWidth() - numberSize.GetWidth()) / 2,
                    cell.GetBottom() + 1 - m_padding - numberSize.GetHeight());
    }

    const wxString text = StatusText(m_look.status);
    if (text.empty())
    {
        return;
    }
    wxColour colour = kSounding;
    switch (m_look.status)
    {
    case Status::InTune:
        colour = kInTune;
        break;
    case Status::Far:
        colour = kFar;
        break;
    case Status::NoString:
        colour = kNoString;
        break;
    default:
        break;
    }
    colour = shade(colour);

    const wxRect line = StatusRect();
    const bool arrow = m_look.status == Status::TuneUp || m_look.status == Status::TuneDown;
    const int arrowWidth = arrow ? m_statusHeight * 2 / 3 : 0;
    const int arrowGap = arrow ? m_gap : 0;
    dc.SetFont(m_statusFont);
    const wxString shown =
        wxControl::Ellipsize(text, dc, wxELLIPSIZE_END, line.GetWidth() - arrowWidth - arrowGap);
    const wxSize textSize = dc.GetTextExtent(shown);
    const int left =
        line.GetLeft() + (line.GetWidth() - arrowWidth - arrowGap - textSize.GetWidth()) / 2;
    if (arrow)
    {
        // Which way the pitch has to go, for a glance that does not read.
        const int top = line.GetTop() + (line.GetHeight() - arrowWidth) / 2;
        const int bottom = top + arrowWidth;
        const int middle = left + arrowWidth / 2;
        const bool up = m_look.status == Status::TuneUp;
        const wxPoint points[] = {{left, up ? bottom : top},
                                  {left + arrowWidth, up ? bottom : top},
                                  {middle, up ? top : bottom}};
        dc.SetBrush(wxBrush(colour));
        dc.DrawPolygon(3, points);
    }
    dc.SetTextForeground(colour);
    dc.DrawText(shown, left + arrowWidth + arrowGap,
                line.GetTop() + (line.GetHeight() - textSize.GetHeight()) / 2);
}

void StringRow::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Render(dc);
}

void StringRow::OnLeftDown(wxMouseEvent& event)
{
    const int index = CellAt(event.GetPosition());
    if (index < 0)
    {
        event.Skip();
        return;
    }
    RequestLock(index == m_look.locked ? -1 : index);
}

void StringRow::OnMotion(wxMouseEvent& event)
{
    // The hand says the strings can be clicked.
    const bool overCell = CellAt(event.GetPosition()) >= 0;
    if (overCell != GetCursor().IsOk())
    {
        SetCursor(overCell ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
    }
    event.Skip();
}
