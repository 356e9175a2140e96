#include "widgets/history_view.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/log.h>
#include <wx/translation.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace
{
// Fixed colours on black, like the LED panels: the curve in the panels'
// yellow, the in-tune band a dark shade of their green, so the curve stands
// out on it; grid lines only just visible, the notes' names bright.
const wxColour kBackground(0, 0, 0);
const wxColour kGrid(70, 70, 70);
const wxColour kGridFaint(35, 35, 35);
const wxColour kOctaveLine(110, 110, 110);
const wxColour kBand(0, 70, 0);
const wxColour kCentreLine(0, 150, 0);
const wxColour kAxisText(150, 150, 150);
const wxColour kCurve(255, 255, 0);
const wxColour kNoteText(255, 255, 255);

constexpr int kCurveWidth = 2;
constexpr double kCentsRange = 50.0;
// Within this many cents a note counts as in tune.
constexpr double kBandCents = 5.0;
constexpr int kCentsGridStep = 10;
// A4 as a note number counted from C0.
constexpr int kA4NoteNumber = 57;

// Seconds between the time axis' ticks, the shortest whose labels fit.
constexpr int kTimeSteps[] = {1, 2, 5, 10, 15, 30};

// Keeping at most kMaxSpanSeconds at kMaxReadingsPerSecond, with room for
// the marks of the pauses between notes.
std::size_t Capacity()
{
    return static_cast<std::size_t>(HistoryView::kMaxSpanSeconds *
                                    HistoryView::kMaxReadingsPerSecond * 5.0 / 4.0);
}

// Copies a note's name into a sample, cut short (never inside a UTF-8
// character) if it is longer than anything the tuner names a note.
template <std::size_t N> void CopyNote(std::array<char, N>& to, const std::string& from)
{
    std::size_t length = std::min(from.size(), N - 1);
    while (length > 0 && length < from.size() &&
           (static_cast<unsigned char>(from[length]) & 0xC0) == 0x80)
    {
        --length;
    }
    std::memcpy(to.data(), from.data(), length);
    to[length] = '\0';
}

bool IsNatural(int noteNumber)
{
    switch (((noteNumber % 12) + 12) % 12)
    {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10:
        return false;
    default:
        return true;
    }
}

// Keeps pixel coordinates of far-off values (a locked string's cents can
// run to hundreds) from overflowing; the plot's clipping hides them anyway.
int ClampedPixel(double y, const wxRect& plot)
{
    const double margin = plot.GetHeight() + plot.GetWidth();
    return wxRound(std::clamp(y, plot.GetTop() - margin, plot.GetBottom() + margin));
}
// Draws the curve as filled pixel columns: in each column a solid span from
// the highest to the lowest point the curve passes there, kCurveWidth thick,
// and neighbouring columns alike as one rectangle. A minute of readings is a
// few thousand points, many to a column and crossing back and forth in a
// vibrato; stroked as a line, they cost the toolkit's stroker a good part of
// a core at the display's rate, while the spans are at most a fill per
// column whatever the readings (and one for a steady note).
class ColumnStroke
{
public:
    explicit ColumnStroke(wxDC& dc) : m_dc(dc) {}
    ~ColumnStroke() { Break(); }
    ColumnStroke(const ColumnStroke&) = delete;
    ColumnStroke& operator=(const ColumnStroke&) = delete;

    // Continues the curve to the point at `x` (at or right of the last one)
    // and `y`, in pixels; the first point after a break starts a new piece.
    void LineTo(double x, double y)
    {
        if (!m_started)
        {
            m_started = true;
            Cover(wxRound(x), y, y);
        }
        else
        {
            const double width = x - m_x;
            for (int column = wxRound(m_x); column <= wxRound(x); ++column)
            {
                // The part of the line inside this column (x from column
                // - 0.5 to column + 0.5).
                const double left = std::max(m_x, column - 0.5);
                const double right = std::min(x, column + 0.5);
                const auto yAt = [&](double at)
                { return width > 0.0 ? m_y + (y - m_y) * (at - m_x) / width : y; };
                Cover(column, width > 0.0 ? yAt(left) : m_y, yAt(right));
            }
        }
        m_x = x;
        m_y = y;
    }

    // Ends the piece: the next point is not joined to the last.
    void Break()
    {
        EndColumn();
        EndRun();
        m_started = false;
    }

private:
    void Cover(int column, double y0, double y1)
    {
        if (m_hasColumn && column != m_column)
        {
            EndColumn();
        }
        if (!m_hasColumn)
        {
            m_hasColumn = true;
            m_column = column;
            m_top = std::min(y0, y1);
            m_bottom = std::max(y0, y1);
            return;
        }
        m_top = std::min({m_top, y0, y1});
        m_bottom = std::max({m_bottom, y0, y1});
    }

    void EndColumn()
    {
        if (!m_hasColumn)
        {
            return;
        }
        m_hasColumn = false;
        // A level line at y covers the rows from y - 1 down to y.
        const int top = wxRound(m_top) - (kCurveWidth - 1);
        const int bottom = wxRound(m_bottom);
        if (m_hasRun && m_runRight + 1 == m_column && m_runTop == top && m_runBottom == bottom)
        {
            m_runRight = m_column;
            return;
        }
        EndRun();
        m_hasRun = true;
        m_runLeft = m_column;
        m_runRight = m_column;
        m_runTop = top;
        m_runBottom = bottom;
    }

    void EndRun()
    {
        if (!m_hasRun)
        {
            return;
        }
        m_hasRun = false;
        // Each column's span is kCurveWidth wide as well, so a steep stretch
        // is as thick as a level one.
        m_dc.DrawRectangle(m_runLeft, m_runTop, m_runRight - m_runLeft + kCurveWidth,
                           m_runBottom - m_runTop + 1);
    }

    wxDC& m_dc;
    bool m_started = false;
    double m_x = 0.0;
    double m_y = 0.0;
    // The column being covered.
    bool m_hasColumn = false;
    int m_column = 0;
    double m_top = 0.0;
    double m_bottom = 0.0;
    // The columns alike before it, not yet drawn.
    bool m_hasRun = false;
    int m_runLeft = 0;
    int m_runRight = 0;
    int m_runTop = 0;
    int m_runBottom = 0;
};
} // namespace

HistoryView::HistoryView(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                         const wxString& name)
    : m_samples(Capacity())
{
    // Painting covers every pixel, so the toolkit need not clear first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, wxDefaultValidator,
           name);
    SetBackgroundColour(kBackground);
    UpdateMetrics();
    Bind(wxEVT_PAINT, &HistoryView::OnPaint, this);
}

void HistoryView::AddReading(const Reading& reading)
{
    // The ring is kept in time order, so the visible stretch can be found by
    // bisection; an idle reading has no time at all.
    if (!(reading.timeSeconds > 0.0) || !std::isfinite(reading.timeSeconds) ||
        (m_count > 0 && reading.timeSeconds < At(m_count - 1).time))
    {
        return;
    }
    const bool sounding = reading.HasNote() && !reading.held && std::isfinite(reading.cents) &&
                          std::isfinite(reading.frequencyHz);
    // One mark is enough for a pause however long it lasts; it then takes
    // no room from the readings.
    if (!sounding && (m_count == 0 || At(m_count - 1).pause))
    {
        return;
    }

    std::size_t slot = 0;
    if (m_count < m_samples.size())
    {
        slot = (m_first + m_count) % m_samples.size();
        ++m_count;
    }
    else
    {
        slot = m_first;
        m_first = (m_first + 1) % m_samples.size();
    }
    Sample& sample = m_samples[slot];
    sample.time = reading.timeSeconds;
    sample.pause = !sounding;
    if (!sounding)
    {
        return;
    }
    sample.cents = reading.cents;
    sample.frequencyHz = reading.frequencyHz;
    CopyNote(sample.note, reading.noteText);

    // The target is a note of the tuner's scale: the nearest equal-tempered
    // A from it is the A4 the note lines are drawn from, so they follow a
    // tuner set to A4 = 442 Hz.
    if (reading.targetHz > 0.0 && std::isfinite(reading.targetHz))
    {
        const double semitones = std::round(12.0 * std::log2(reading.targetHz / 440.0));
        m_referenceHz = reading.targetHz * std::exp2(-semitones / 12.0);
    }
}

void HistoryView::Clear()
{
    m_first = 0;
    m_count = 0;
    Refresh(false);
}

void HistoryView::SetNow(double seconds)
{
    if (!std::isfinite(seconds))
    {
        return;
    }
    m_now = seconds;
    Refresh(false);
}

void HistoryView::SetSpanSeconds(double seconds)
{
    if (!std::isfinite(seconds))
    {
        return;
    }
    m_spanSeconds = std::clamp(seconds, kMinSpanSeconds, kMaxSpanSeconds);
    Refresh(false);
}

void HistoryView::SetScale(HistoryScale scale)
{
    m_scale = scale;
    Refresh(false);
}

void HistoryView::SetNoteNames(NoteNameStyle style, int transposition)
{
    m_noteStyle = style;
    m_transposition = transposition;
    UpdateMetrics();
    Refresh(false);
}

const HistoryView::Sample& HistoryView::At(std::size_t index) const
{
    return m_samples[(m_first + index) % m_samples.size()];
}

std::size_t HistoryView::FirstAtOrAfter(double time) const
{
    std::size_t low = 0;
    std::size_t high = m_count;
    while (low < high)
    {
        const std::size_t middle = low + (high - low) / 2;
        if (At(middle).time < time)
        {
            low = middle + 1;
        }
        else
        {
            high = middle;
        }
    }
    return low;
}

HistoryView::SemitoneRange HistoryView::VisibleRange() const
{
    double lowest = 0.0;
    double highest = 0.0;
    for (std::size_t i = FirstAtOrAfter(m_now - m_spanSeconds); i < m_count; ++i)
    {
        const Sample& sample = At(i);
        if (sample.time > m_now)
        {
            break;
        }
        if (sample.pause)
        {
            continue;
        }
        lowest = lowest > 0.0 ? std::min(lowest, sample.frequencyHz) : sample.frequencyHz;
        highest = std::max(highest, sample.frequencyHz);
    }
    if (!(lowest > 0.0))
    {
        // Nothing to follow: the octave from middle C.
        return SemitoneRange{-9, 3};
    }
    // Whole semitones with one to spare either side, so the curve never
    // runs along the edge, and at least an octave, so a steady note does
    // not fill the view with a few lines far apart.
    SemitoneRange range;
    range.low = static_cast<int>(std::floor(12.0 * std::log2(lowest / m_referenceHz))) - 1;
    range.high = static_cast<int>(std::ceil(12.0 * std::log2(highest / m_referenceHz))) + 1;
    const int missing = 12 - (range.high - range.low);
    if (missing > 0)
    {
        range.low -= missing / 2;
        range.high += missing - missing / 2;
    }
    return range;
}

void HistoryView::UpdateMetrics()
{
    m_font = GetFont();
    const auto extent = [this](const wxString& text)
    {
        int width = 0;
        int height = 0;
        GetTextExtent(text, &width, &height, nullptr, nullptr, &m_font);
        return wxSize(width, height);
    };
    m_textHeight = extent("Mg").GetHeight();
    m_padding = std::max(3, m_textHeight / 4);

    // The vertical axis' labels: the cents, or the names of notes (octave 8
    // is as wide as any the tuner reads).
    m_labelWidth = std::max(extent("+50").GetWidth(), extent("-50").GetWidth());
    for (int pitchClass = 0; pitchClass < 12; ++pitchClass)
    {
        const wxString name = wxString::FromUTF8(NoteText(12 * 8 + pitchClass, m_noteStyle));
        m_labelWidth = std::max(m_labelWidth, extent(name).GetWidth());
    }
    // TRANSLATORS: label of the history's time axis at its right end: the
    // time of the newest reading.
    const wxString now = _("now");
    // TRANSLATORS: label of the history's time axis: this many seconds ago
    // (the number is negative).
    const wxString longest = wxString::Format(_("%d s"), -60);
    m_timeLabelWidth = std::max(extent(now).GetWidth(), extent(longest).GetWidth());
    InvalidateBestSize();
}

wxSize HistoryView::DoGetBestSize() const
{
    // Room for a label every ten cents and for a few seconds' labels.
    return wxSize(std::max(30 * m_textHeight, 6 * (m_timeLabelWidth + 2 * m_padding)),
                  14 * m_textHeight);
}

wxRect HistoryView::PlotRect(const wxSize& size) const
{
    const int left = m_labelWidth + 2 * m_padding;
    const int top = m_padding + m_textHeight / 2;
    const int right = m_padding;
    const int bottom = m_padding + m_textHeight + 2 * m_padding;
    return wxRect(left, top, std::max(1, size.GetWidth() - left - right),
                  std::max(1, size.GetHeight() - top - bottom));
}

double HistoryView::XFor(double timeSeconds, const wxRect& plot) const
{
    const double fromRight = (m_now - timeSeconds) / m_spanSeconds;
    return plot.GetLeft() + (1.0 - fromRight) * (plot.GetWidth() - 1);
}

int HistoryView::YForCents(double cents, const wxRect& plot) const
{
    const double fromTop = (kCentsRange - cents) / (2.0 * kCentsRange);
    return ClampedPixel(plot.GetTop() + fromTop * (plot.GetHeight() - 1), plot);
}

int HistoryView::YForFrequency(double frequencyHz, const SemitoneRange& range,
                               const wxRect& plot) const
{
    const double semitones = 12.0 * std::log2(frequencyHz / m_referenceHz);
    const double fromBottom = (semitones - range.low) / (range.high - range.low);
    return ClampedPixel(plot.GetTop() + (1.0 - fromBottom) * (plot.GetHeight() - 1), plot);
}

wxPoint HistoryView::PointForCents(double timeSeconds, double cents, const wxSize& size) const
{
    const wxRect plot = PlotRect(size);
    return wxPoint(wxRound(XFor(timeSeconds, plot)), YForCents(cents, plot));
}

wxPoint HistoryView::PointForFrequency(double timeSeconds, double frequencyHz,
                                       const wxSize& size) const
{
    const wxRect plot = PlotRect(size);
    return wxPoint(wxRound(XFor(timeSeconds, plot)),
                   YForFrequency(frequencyHz, VisibleRange(), plot));
}

bool HistoryView::GridKey::operator==(const GridKey& other) const
{
    return size == other.size && scale == other.scale && range.low == other.range.low &&
           range.high == other.range.high && spanSeconds == other.spanSeconds &&
           referenceHz == other.referenceHz && style == other.style &&
           transposition == other.transposition;
}

void HistoryView::Render(wxDC& dc, const wxSize& size) const
{
    if (size.GetWidth() <= 0 || size.GetHeight() <= 0)
    {
        return;
    }
    const wxRect plot = PlotRect(size);
    const SemitoneRange range =
        m_scale == HistoryScale::Frequency ? VisibleRange() : SemitoneRange{};

    // The grid and the axes stand still while the curve scrolls (the time
    // axis counts back from now): they are drawn once into a picture, and
    // only again when what they show changes. Their labels would otherwise
    // cost more than the curve, many times a second.
    const GridKey key{size,          m_scale,     range,          m_spanSeconds,
                      m_referenceHz, m_noteStyle, m_transposition};
    if (!m_grid.IsOk() || !(key == m_gridKey))
    {
        m_grid.Create(size, 24);
        wxMemoryDC gridDc(m_grid);
        gridDc.SetBackground(wxBrush(kBackground));
        gridDc.Clear();
        gridDc.SetFont(m_font);
        gridDc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        if (m_scale == HistoryScale::Frequency)
        {
            DrawFrequencyGrid(gridDc, plot, range);
        }
        else
        {
            DrawCentsGrid(gridDc, plot);
        }
        DrawTimeAxis(gridDc, plot);
        m_gridKey = key;
    }
    dc.DrawBitmap(m_grid, 0, 0);

    dc.SetFont(m_font);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    wxDCClipper clip(dc, plot);
    DrawCurve(dc, plot, range);
}

void HistoryView::DrawCentsGrid(wxDC& dc, const wxRect& plot) const
{
    const int bandTop = YForCents(kBandCents, plot);
    const int bandBottom = YForCents(-kBandCents, plot);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(kBand));
    dc.DrawRectangle(plot.GetLeft(), bandTop, plot.GetWidth(), bandBottom - bandTop + 1);

    dc.SetTextForeground(kAxisText);
    // Labels go top to bottom; one that would overlap the last is left out.
    int nextLabel = INT_MIN;
    for (int cents = static_cast<int>(kCentsRange); cents >= -kCentsRange; cents -= kCentsGridStep)
    {
        const int y = YForCents(cents, plot);
        dc.SetPen(wxPen(cents == 0 ? kCentreLine : kGrid));
        dc.DrawLine(plot.GetLeft(), y, plot.GetRight() + 1, y);
        if (y < nextLabel)
        {
            continue;
        }
        const wxString text =
            cents > 0 ? wxString::Format("+%d", cents) : wxString::Format("%d", cents);
        const wxSize extent = dc.GetTextExtent(text);
        dc.DrawText(text, plot.GetLeft() - m_padding - extent.GetWidth(),
                    y - extent.GetHeight() / 2);
        nextLabel = y + m_textHeight;
    }
}

void HistoryView::DrawFrequencyGrid(wxDC& dc, const wxRect& plot, const SemitoneRange& range) const
{
    dc.SetTextForeground(kAxisText);
    // Labels go top to bottom; one that would overlap the last is left out.
    int nextLabel = INT_MIN;
    for (int semitone = range.high; semitone >= range.low; --semitone)
    {
        // Named as the tuner shows notes: written = concert + transposition.
        const int written = kA4NoteNumber + semitone + m_transposition;
        const bool natural = IsNatural(written);
        const int y = YForFrequency(m_referenceHz * std::exp2(semitone / 12.0), range, plot);
        dc.SetPen(
            wxPen(!natural ? kGridFaint : ((written % 12 + 12) % 12 == 0 ? kOctaveLine : kGrid)));
        dc.DrawLine(plot.GetLeft(), y, plot.GetRight() + 1, y);
        if (!natural || y < nextLabel)
        {
            continue;
        }
        const wxString text = wxString::FromUTF8(NoteText(written, m_noteStyle));
        const wxSize extent = dc.GetTextExtent(text);
        dc.DrawText(text, plot.GetLeft() - m_padding - extent.GetWidth(),
                    y - extent.GetHeight() / 2);
        nextLabel = y + m_textHeight;
    }
}

void HistoryView::DrawTimeAxis(wxDC& dc, const wxRect& plot) const
{
    const int axis = plot.GetBottom() + 1;
    dc.SetPen(wxPen(kGrid));
    dc.DrawLine(plot.GetLeft(), axis, plot.GetRight() + 1, axis);

    // Ticks stand still at whole seconds before now, so the labels can be
    // read while the curve moves past them.
    const double pixelsPerSecond = (plot.GetWidth() - 1) / m_spanSeconds;
    int step = kTimeSteps[std::size(kTimeSteps) - 1];
    for (int candidate : kTimeSteps)
    {
        if (candidate * pixelsPerSecond >= m_timeLabelWidth + 2 * m_padding)
        {
            step = candidate;
            break;
        }
    }
    dc.SetTextForeground(kAxisText);
    int freeRight = INT_MAX;
    for (int ago = 0; ago <= m_spanSeconds + 1e-9; ago += step)
    {
        const int x = wxRound(XFor(m_now - ago, plot));
        dc.DrawLine(x, axis, x, axis + m_padding);
        const wxString text = ago == 0 ? _("now") : wxString::Format(_("%d s"), -ago);
        const wxSize extent = dc.GetTextExtent(text);
        // Centred on their ticks, but "now" ends at the right edge and the
        // oldest starts at the left one, clear of the cents' labels.
        const int left = ago == 0 ? x - extent.GetWidth() + 1
                                  : std::max(plot.GetLeft(), x - extent.GetWidth() / 2);
        // Those two can run into their neighbours: from now backwards, a
        // label with no room is left out.
        if (left + extent.GetWidth() + m_padding > freeRight)
        {
            continue;
        }
        dc.DrawText(text, left, axis + m_padding + m_padding / 2);
        freeRight = left;
    }
}

void HistoryView::DrawCurve(wxDC& dc, const wxRect& plot, const SemitoneRange& range) const
{
    const bool cents = m_scale == HistoryScale::Cents;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(kCurve));
    ColumnStroke stroke(dc);

    dc.SetTextForeground(kNoteText);
    m_labels.clear();
    int labelsEnd = INT_MIN;
    const auto label = [&](const Sample& sample, const wxPoint& at)
    {
        // The first note is named at the left edge when it began before it;
        // a name too close to the one before is left out (a fast run or a
        // vibrato across two notes would otherwise be a row of names).
        const int x = std::max(at.x, plot.GetLeft() + m_padding);
        if (x < labelsEnd + 2 * m_textHeight)
        {
            return;
        }
        const wxString text = wxString::FromUTF8(sample.note.data());
        const wxSize extent = dc.GetTextExtent(text);
        const int above = at.y - m_padding - extent.GetHeight();
        m_labels.push_back(
            {&sample, wxPoint(x, above >= plot.GetTop() ? above : at.y + m_padding)});
        labelsEnd = x + extent.GetWidth();
    };

    // From the reading before the left edge, so the curve enters the view
    // rather than starting a little inside it.
    std::size_t index = FirstAtOrAfter(m_now - m_spanSeconds);
    if (index > 0)
    {
        --index;
    }
    const Sample* previous = nullptr;
    const char* lastNote = nullptr;
    for (; index < m_count; ++index)
    {
        const Sample& sample = At(index);
        if (sample.time > m_now)
        {
            break;
        }
        if (sample.pause)
        {
            stroke.Break();
            previous = nullptr;
            continue;
        }
        const bool newNote = lastNote == nullptr || std::strcmp(lastNote, sample.note.data()) != 0;
        // On the cents scale a new note starts from its own zero: a line
        // from +48 of one note to -48 of the next would be a jump nobody
        // played.
        const bool joined = previous != nullptr &&
                            sample.time - previous->time <= kMaxJoinSeconds && !(cents && newNote);
        if (!joined)
        {
            stroke.Break();
        }
        const double x = XFor(sample.time, plot);
        const int y =
            cents ? YForCents(sample.cents, plot) : YForFrequency(sample.frequencyHz, range, plot);
        stroke.LineTo(x, y);
        if (newNote)
        {
            label(sample, wxPoint(wxRound(x), y));
        }
        previous = &sample;
        lastNote = sample.note.data();
    }
    // The names go over the curve, on black, so they stay readable where
    // it passes (through a wide vibrato it fills the view).
    stroke.Break();
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    dc.SetTextBackground(kBackground);
    for (const NoteLabel& noteLabel : m_labels)
    {
        dc.DrawText(wxString::FromUTF8(noteLabel.sample->note.data()), noteLabel.at);
    }
}

bool HistoryView::SaveAsPng(const wxString& path, const wxSize& size) const
{
    if (size.GetWidth() <= 0 || size.GetHeight() <= 0)
    {
        return false;
    }
    // The caller says what went wrong in its own words; wxWidgets' message
    // would pop up besides, later and out of context.
    wxLogNull quiet;
    wxBitmap bitmap(size, 24);
    if (!bitmap.IsOk())
    {
        return false;
    }
    {
        wxMemoryDC dc(bitmap);
        Render(dc, size);
    }
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
    {
        wxImage::AddHandler(new wxPNGHandler);
    }
    return bitmap.ConvertToImage().SaveFile(path, wxBITMAP_TYPE_PNG);
}

void HistoryView::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Render(dc, GetClientSize());
}
