#pragma once

#include "measure/reading.h"
#include "tuning/note_names.h"

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/font.h>

#include <array>
#include <cstddef>
#include <vector>

// What the history's vertical axis shows.
enum class HistoryScale
{
    // Cents from the nearest note, -50 to +50: how well each note is played.
    Cents,
    // The pitch itself on a log-frequency axis with a line for every note:
    // where a singer's voice goes, across notes.
    Frequency
};

// The pitch of the last seconds as a curve against time, for practising
// intonation: cents from the note (or the frequency) of every reading, the
// note's name written where it changes, a band for the notes played in tune,
// and gaps where the sound paused. The right edge is "now" as the window
// last set it, so the curve scrolls while measuring and stands still when
// the window stops setting it. Drawn on black in fixed colours, like the LED
// panels, so it reads the same whatever the desktop theme.
class HistoryView : public wxControl
{
public:
    static constexpr double kMinSpanSeconds = 5.0;
    static constexpr double kMaxSpanSeconds = 60.0;
    static constexpr double kDefaultSpanSeconds = 10.0;
    // Readings further apart than this are not joined: the sound paused in
    // between even if no silent reading came to say so.
    static constexpr double kMaxJoinSeconds = 0.25;
    // The fastest the tuner reads, for the longest span: the history keeps
    // that many readings in memory it takes once.
    static constexpr double kMaxReadingsPerSecond = 200.0;

    HistoryView(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, const wxString& name = "history");

    // Keeps a sounding reading's pitch; a silent or held one marks a pause.
    // Readings older than the newest kept, and idle ones (never measured),
    // are ignored. Does not repaint: SetNow does, at the display's pace.
    void AddReading(const Reading& reading);
    // Forgets every reading.
    void Clear();

    // The time at the right edge, on the readings' clock (seconds); repaints.
    void SetNow(double seconds);
    double GetNow() const { return m_now; }

    // How many seconds the view spans, kept within kMinSpanSeconds to
    // kMaxSpanSeconds; anything but a number is ignored.
    void SetSpanSeconds(double seconds);
    double GetSpanSeconds() const { return m_spanSeconds; }

    void SetScale(HistoryScale scale);
    HistoryScale GetScale() const { return m_scale; }

    // How the frequency scale names the lines of the natural notes, as the
    // tuner names notes: the style and the transposition in semitones
    // (written = concert + transposition).
    void SetNoteNames(NoteNameStyle style, int transposition);

    // Where the plot is drawn in a picture of `size`, axes' labels outside.
    wxRect PlotRect(const wxSize& size) const;
    // The pixel of a reading at `timeSeconds` with `cents` on the cents scale,
    // or with `frequencyHz` on the frequency scale as it is for the readings
    // now in view, in a picture of `size`.
    wxPoint PointForCents(double timeSeconds, double cents, const wxSize& size) const;
    wxPoint PointForFrequency(double timeSeconds, double frequencyHz, const wxSize& size) const;

    // A display only: keyboard focus on it would be lost on the user.
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

    // Draws the view as a picture of `size`; the paint handler calls it for
    // the client area, SaveAsPng and tests on a memory DC.
    void Render(wxDC& dc, const wxSize& size) const;
    // Writes the view as a PNG picture of `size`; false if it could not
    // (an unwritable path), and nothing is reported to the user.
    bool SaveAsPng(const wxString& path, const wxSize& size) const;

protected:
    wxSize DoGetBestSize() const override;

private:
    // One kept reading, or a pause. The note is kept in place, not as a
    // string, so that keeping a reading never allocates.
    struct Sample
    {
        double time = 0.0;
        double cents = 0.0;
        double frequencyHz = 0.0;
        bool pause = true;
        std::array<char, 24> note{};
    };
    // The lines and curve of the frequency scale span whole semitones from
    // the reference A4: these are the lowest and highest, counted from it.
    struct SemitoneRange
    {
        int low = 0;
        int high = 12;
    };

    // A note's name, where it is written.
    struct NoteLabel
    {
        const Sample* sample = nullptr;
        wxPoint at;
    };
    // What the grid and the axes are drawn from.
    struct GridKey
    {
        wxSize size;
        HistoryScale scale = HistoryScale::Cents;
        SemitoneRange range;
        double spanSeconds = 0.0;
        double referenceHz = 0.0;
        NoteNameStyle style = NoteNameStyle::EnglishSharps;
        int transposition = 0;

        bool operator==(const GridKey& other) const;
    };

    const Sample& At(std::size_t index) const;
    // The index of the first kept sample at or after `time`.
    std::size_t FirstAtOrAfter(double time) const;
    SemitoneRange VisibleRange() const;

    double XFor(double timeSeconds, const wxRect& plot) const;
    int YForCents(double cents, const wxRect& plot) const;
    int YForFrequency(double frequencyHz, const SemitoneRange& range, const wxRect& plot) const;

    void UpdateMetrics();
    void DrawCentsGrid(wxDC& dc, const wxRect& plot) const;
    void DrawFrequencyGrid(wxDC& dc, const wxRect& plot, const SemitoneRange& range) const;
    void DrawTimeAxis(wxDC& dc, const wxRect& plot) const;
    void DrawCurve(wxDC& dc, const wxRect& plot, const SemitoneRange& range) const;

    void OnPaint(wxPaintEvent& event);

    // The ring of kept samples: allocated once, the oldest overwritten.
    std::vector<Sample> m_samples;
    std::size_t m_first = 0;
    std::size_t m_count = 0;
    // The pitch of A4 the readings' notes are tuned to.
    double m_referenceHz = 440.0;

    double m_now = 0.0;
    double m_spanSeconds = kDefaultSpanSeconds;
    HistoryScale m_scale = HistoryScale::Cents;
    NoteNameStyle m_noteStyle = NoteNameStyle::EnglishSharps;
    int m_transposition = 0;

    wxFont m_font;
    int m_textHeight = 0;
    int m_labelWidth = 0;
    int m_timeLabelWidth = 0;
    int m_padding = 0;
    // The grid and the axes as last drawn, and what they were drawn from.
    mutable wxBitmap m_grid;
    mutable GridKey m_gridKey;
    // The names of one painting, kept from paint to paint so that painting
    // does not allocate.
    mutable std::vector<NoteLabel> m_labels;
};
