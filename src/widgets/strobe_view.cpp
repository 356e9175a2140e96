#include "widgets/strobe_view.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/translation.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace
{
const wxColour kBackground(0, 0, 0);
// The LED panels' amber for a sounding note; grey when nothing sounds.
const wxColour kLit(255, 176, 0);
const wxColour kGrey(110, 110, 110);
const wxColour kLabel(230, 230, 230);

// Stripes of the top band across the view: wide enough to follow by eye,
// and enough of them that a slow drift shows at once.
constexpr int kTopStripes = 6;
constexpr int kMargin = 4;
constexpr int kGap = 4;
// About 60 redraws a second at most: as smooth as a display shows. A slow
// drift is redrawn as often as it moves a pixel, but at least ten times a
// second, so the pattern answers a change of pitch at once.
constexpr int kFastestFrameMilliseconds = 16;
constexpr int kSlowestFrameMilliseconds = 100;
// A reading older than this is not moved on any further: a stalled input
// must not spin the pattern on a drift nobody measures any more.
constexpr double kLongestGlide = 0.5;

int LabelWidth(const wxSize& size)
{
    return std::clamp(size.GetWidth() / 6, 40, 110);
}

wxColour Scaled(const wxColour& colour, double factor)
{
    const auto part = [&](unsigned char c) { return static_cast<unsigned char>(c * factor); };
    return wxColour(part(colour.Red()), part(colour.Green()), part(colour.Blue()));
}
} // namespace

StrobeView::StrobeView(wxWindow* parent, wxWindowID id, const wxString& name) : m_timer(this)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, name);
    SetBackgroundColour(kBackground);
    // TRANSLATORS: tooltip of the strobe view.
    SetToolTip(_("Still when in tune; drifts right when sharp, left when flat"));
    Bind(wxEVT_PAINT, &StrobeView::OnPaint, this);
    Bind(wxEVT_TIMER, &StrobeView::OnTimer, this);
}

StrobeView::~StrobeView()
{
    m_timer.Stop();
}

double StrobeView::Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void StrobeView::SetReading(const Reading& reading)
{
    const bool live = reading.strobe.valid && reading.HasNote() && !reading.held;
    if (!live)
    {
        FreezeAt(reading.timeSeconds > 0.0 ? reading.timeSeconds : m_shownAt);
        return;
    }
    const wxString note = wxString::FromUTF8(reading.noteText);
    if (!m_live || note != m_note)
    {
        // Colour or name change at once, whether the stripes move or not.
        Refresh(false);
    }
    m_bands = reading.strobe;
    m_anchor = reading.timeSeconds;
    m_note = note;
    m_live = true;
    if (!m_timer.IsRunning())
    {
        m_shownAt = Now();
    }
    PaceTimer();
}

void StrobeView::PaceTimer()
{
    if (!m_live || !IsShownOnScreen())
    {
        m_timer.Stop();
        return;
    }
    // The stripes of every band move at the same speed in pixels.
    const double pixelsPerSecond = std::abs(m_bands.driftHz) * StripePeriod(0, GetClientSize());
    const int interval = static_cast<int>(std::clamp(
        1000.0 / std::max(pixelsPerSecond, 1e-3), static_cast<double>(kFastestFrameMilliseconds),
        static_cast<double>(kSlowestFrameMilliseconds)));
    // Restarted only for a real change of pace: a restart delays the next
    // frame.
    if (!m_timer.IsRunning() || std::abs(interval - m_timer.GetInterval()) * 5 > interval)
    {
        m_timer.Start(interval);
    }
}

void StrobeView::Freeze()
{
    FreezeAt(m_shownAt);
}

void StrobeView::FreezeAt(double seconds)
{
    if (!m_live)
    {
        return;
    }
    // The pattern stands where it was at that moment, whenever it is drawn
    // from now on.
    for (int band = 0; band < StrobeBands::kCount; ++band)
    {
        m_bands.phase[static_cast<std::size_t>(band)] = PhaseAt(band, seconds);
    }
    m_bands.driftHz = 0.0;
    m_live = false;
    m_shownAt = seconds;
    m_timer.Stop();
    Refresh(false);
}

double StrobeView::PhaseAt(int band, double seconds) const
{
    const double glide = std::clamp(seconds - m_anchor, 0.0, kLongestGlide);
    return m_bands.phase[static_cast<std::size_t>(band)] +
           StrobeBands::kHarmonics[static_cast<std::size_t>(band)] * m_bands.driftHz * glide;
}

double StrobeView::StripePeriod(int band, const wxSize& size)
{
    const double width = size.GetWidth() - LabelWidth(size) - kMargin;
    return width / (kTopStripes * StrobeBands::kHarmonics[static_cast<std::size_t>(band)]);
}

int StrobeView::BandMiddle(int band, const wxSize& size)
{
    const int height =
        (size.GetHeight() - 2 * kMargin - (StrobeBands::kCount - 1) * kGap) / StrobeBands::kCount;
    return kMargin + band * (height + kGap) + height / 2;
}

void StrobeView::Draw(wxDC& dc, const wxSize& size, double seconds) const
{
    dc.SetBackground(wxBrush(kBackground));
    dc.Clear();
    dc.SetPen(*wxTRANSPARENT_PEN);
    const int left = LabelWidth(size);
    const int right = size.GetWidth() - kMargin;
    const int height =
        (size.GetHeight() - 2 * kMargin - (StrobeBands::kCount - 1) * kGap) / StrobeBands::kCount;
    if (height <= 0 || right <= left)
    {
        return;
    }
    for (int band = 0; band < StrobeBands::kCount; ++band)
    {
        const double period = StripePeriod(band, size);
        const int top = BandMiddle(band, size) - height / 2;
        // A harmonic the sound lacks shows faint rather than not at all, so
        // the rings keep their place.
        const double strength = m_bands.strength[static_cast<std::size_t>(band)];
        const wxColour lit = m_live ? Scaled(kLit, 0.3 + 0.7 * strength) : kGrey;
        dc.SetBrush(wxBrush(Scaled(lit, 0.18)));
        dc.DrawRectangle(left, top, right - left, height);
        dc.SetBrush(wxBrush(lit));
        dc.SetClippingRegion(left, top, right - left, height);
        const double phase = PhaseAt(band, seconds);
        const double offset = (phase - std::floor(phase)) * period;
        for (double x = left + offset - period; x < right; x += period)
        {
            const int from = static_cast<int>(std::lround(x));
            const int to = static_cast<int>(std::lround(x + period / 2.0));
            dc.DrawRectangle(from, top, to - from, height);
        }
        dc.DestroyClippingRegion();
    }
    if (!m_note.empty())
    {
        const wxBitmap& label = Label(size);
        dc.DrawBitmap(label, std::max(kMargin, (left - label.GetWidth()) / 2),
                      (size.GetHeight() - label.GetHeight()) / 2);
    }
}

const wxBitmap& StrobeView::Label(const wxSize& size) const
{
    // Laying text out costs more than all the stripes; the name changes
    // seldom, the stripes sixty times a second.
    const int height = std::clamp(size.GetHeight() / 4, 8, 48);
    if (m_label.IsOk() && m_labelText == m_note && m_labelLive == m_live && m_labelHeight == height)
    {
        return m_label;
    }
    wxFontInfo info(wxSize(0, height));
    info.Family(wxFONTFAMILY_SWISS).Bold();
    const wxFont font(info);
    wxMemoryDC measure;
    measure.SetFont(font);
    const wxSize text = measure.GetTextExtent(m_note);
    m_label = wxBitmap(std::max(text.GetWidth(), 1), std::max(text.GetHeight(), 1));
    {
        wxMemoryDC dc(m_label);
        dc.SetBackground(wxBrush(kBackground));
        dc.Clear();
        dc.SetFont(font);
        dc.SetTextForeground(m_live ? kLabel : kGrey);
        dc.DrawText(m_note, 0, 0);
    }
    m_labelText = m_note;
    m_labelLive = m_live;
    m_labelHeight = height;
    return m_label;
}

std::array<int, StrobeBands::kCount> StrobeView::Offsets(const wxSize& size, double seconds) const
{
    std::array<int, StrobeBands::kCount> offsets{};
    for (int band = 0; band < StrobeBands::kCount; ++band)
    {
        const double phase = PhaseAt(band, seconds);
        offsets[static_cast<std::size_t>(band)] =
            static_cast<int>(std::lround((phase - std::floor(phase)) * StripePeriod(band, size)));
    }
    return offsets;
}

wxSize StrobeView::DoGetBestSize() const
{
    return FromDIP(wxSize(420, 110));
}

void StrobeView::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    m_paintedOffsets = Offsets(GetClientSize(), m_shownAt);
    Draw(dc, GetClientSize(), m_shownAt);
}

void StrobeView::OnTimer(wxTimerEvent&)
{
    if (!m_live || !IsShownOnScreen())
    {
        m_timer.Stop();
        return;
    }
    m_shownAt = Now();
    // Near in tune the stripes move less than a pixel a frame: only the
    // frames that move them are drawn.
    if (Offsets(GetClientSize(), m_shownAt) != m_paintedOffsets)
    {
        Refresh(false);
    }
}
