#include "analyze/pitch_plot.h"

#include "analyze/valid_utf8.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>

namespace
{
struct SurfaceDeleter
{
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter
{
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;

// The frequency area spans at least an octave, so a steady note is a line
// between labelled neighbours rather than a wobble blown up to full height,
// and at least this many semitones above and below the highest and lowest
// pitch.
constexpr double kMinOctaves = 1.0;
constexpr double kMarginSemitones = 2.0;
// Without any pitch the area shows the octaves around A4.
constexpr double kEmptyLow = 220.0;
constexpr double kEmptyHigh = 880.0;
// A note's deviation is within +-50 cents, but a string's may be more.
constexpr double kCentsLimit = 50.0;
// The band a note counts as in tune.
constexpr double kInTuneCents = 5.0;
// The level strip reaches from 0 dB down to below the threshold.
constexpr double kLevelFloorDb = -80.0;
constexpr double kLevelLowestDb = -200.0;
// Labels closer than this would run into each other.
constexpr double kLabelSpacing = 15.0;
constexpr double kFontSize = 12.0;
constexpr double kTitleSize = 18.0;
constexpr const char* kFont = "DejaVu Sans";

bool Voiced(const PlotFrame& frame)
{
    return frame.frequency && std::isfinite(*frame.frequency) && *frame.frequency > 0.0;
}

// Two frames in a row the curve does not join: on the cents scale a new
// note, as the jump from one note's deviation to the next one's means
// nothing; on the frequency scale a jump of more than a semitone, a change
// of note or a single frame that found a harmonic at an onset, which a line
// would turn into a tall spike. A glide moves far less from frame to frame.
bool Leap(const PlotFrame& from, const PlotFrame& to, bool cents)
{
    if (cents)
    {
        return from.note != to.note;
    }
    return std::abs(std::log2(*to.frequency / *from.frequency)) > 1.0 / 12.0;
}

enum class Align
{
    Left,
    Centre,
    Right
};

// Text whose reference point is `x` (as aligned) and the middle of a capital
// at `y`, so labels sit on their lines whatever their letters.
void ShowText(cairo_t* cr, double x, double y, const std::string& text, Align align)
{
    const std::string valid = ValidUtf8(text);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, valid.c_str(), &extents);
    double left = x;
    if (align == Align::Centre)
    {
        left = x - extents.x_advance / 2.0;
    }
    else if (align == Align::Right)
    {
        left = x - extents.x_advance;
    }
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    cairo_move_to(cr, left, y + font.ascent * 0.35);
    cairo_show_text(cr, valid.c_str());
}

// An axis title written upwards, centred on (x, y).
void ShowUpwardText(cairo_t* cr, double x, double y, const std::string& text)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, -M_PI / 2.0);
    ShowText(cr, 0.0, 0.0, text, Align::Centre);
    cairo_restore(cr);
}

void SetGrey(cairo_t* cr, double grey)
{
    cairo_set_source_rgb(cr, grey, grey, grey);
}

void HorizontalLine(cairo_t* cr, double y)
{
    cairo_move_to(cr, PlotAxes::kLeft, y);
    cairo_line_to(cr, PlotAxes::kRight, y);
    cairo_stroke(cr);
}

// 1, 2 or 5 times a power of ten, so that about `count` steps fill `span`.
double NiceStep(double span, int count)
{
    const double raw = span / count;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0})
    {
        if (factor * magnitude >= raw)
        {
            return factor * magnitude;
        }
    }
    return 10.0 * magnitude;
}

std::string Number(double value, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string Lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

cairo_status_t WriteToStream(void* closure, const unsigned char* data, unsigned int length)
{
    auto* out = static_cast<std::ofstream*>(closure);
    out->write(reinterpret_cast<const char*>(data), length);
    return *out ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}
} // namespace

// Under LeakSanitizer (the sanitizer builds of the tests): cairo 1.16 loses
// a few fontconfig patterns the first time it resolves each toy font, about
// a kilobyte once per process however many plots are drawn. Not ours to
// free, and no handle reaches them; a report would fail every run that
// draws a plot. The stacks end inside the libraries, so they are named.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
// And without the list of suppressions used on stderr, which the program's
// own messages share.
extern "C" __attribute__((used)) const char* __lsan_default_options()
{
    return "print_suppressions=0";
}

std::optional<PlotFileType> PlotFileTypeOf(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
    {
        return std::nullopt;
    }
    const std::string extension = Lowercase(path.substr(dot));
    if (extension == ".png")
    {
        return PlotFileType::Png;
    }
    if (extension == ".svg")
    {
        return PlotFileType::Svg;
    }
    if (extension == ".pdf")
    {
        return PlotFileType::Pdf;
    }
    return std::nullopt;
}

PlotAxes::PlotAxes(const PitchPlotSetup& setup, const std::vector<PlotFrame>& frames)
    : m_scale(setup.scale)
{
    // The last frame is shown as long as the ones before it.
    if (frames.size() >= 2)
    {
        const double last = frames.back().timeSeconds;
        m_endSeconds = last + (last - frames[frames.size() - 2].timeSeconds);
    }
    if (!(m_endSeconds > 0.0))
    {
        m_endSeconds = 1.0;
    }

    m_levelLow = std::max(std::min(kLevelFloorDb, setup.levelThresholdDb - 10.0), kLevelLowestDb);

    if (m_scale == PlotScale::Cents)
    {
        double limit = kCentsLimit;
        for (const PlotFrame& frame : frames)
        {
            if (Voiced(frame))
            {
                limit = std::max(limit, 10.0 * std::ceil(std::abs(frame.cents) / 10.0));
            }
        }
        m_low = -limit;
        m_high = limit;
        return;
    }

    double lowest = std::numeric_limits<double>::infinity();
    double highest = 0.0;
    for (const PlotFrame& frame : frames)
    {
        if (Voiced(frame))
        {
            lowest = std::min(lowest, *frame.frequency);
            highest = std::max(highest, *frame.frequency);
        }
    }
    if (highest == 0.0)
    {
        m_low = kEmptyLow;
        m_high = kEmptyHigh;
        return;
    }
    const double margin = std::exp2(kMarginSemitones / 12.0);
    m_low = lowest / margin;
    m_high = highest * margin;
    const double octaves = std::log2(m_high / m_low);
    if (octaves < kMinOctaves)
    {
        const double widen = std::exp2((kMinOctaves - octaves) / 2.0);
        m_low /= widen;
        m_high *= widen;
    }
}

double PlotAxes::X(double seconds) const
{
    return kLeft + seconds / m_endSeconds * (kRight - kLeft);
}

double PlotAxes::Y(double value) const
{
    const double share = m_scale == PlotScale::Frequency
                             ? std::log(value / m_low) / std::log(m_high / m_low)
                             : (value - m_low) / (m_high - m_low);
    return kBottom - share * (kBottom - kTop);
}

double PlotAxes::LevelY(double db) const
{
    // NaN and digital silence (minus infinity) lie on the floor.
    const double shown = std::isnan(db) ? m_levelLow : std::clamp(db, m_levelLow, 0.0);
    return kLevelBottom - (shown - m_levelLow) / (0.0 - m_levelLow) * (kLevelBottom - kLevelTop);
}

PitchPlot::PitchPlot(PitchPlotSetup setup, std::vector<PlotFrame> frames)
    : m_setup(std::move(setup)), m_frames(std::move(frames)), m_axes(m_setup, m_frames)
{
}

void PitchPlot::Draw(cairo_t* cr) const
{
    cairo_save(cr);
    SetGrey(cr, 1.0);
    cairo_paint(cr);
    cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kFontSize);
    cairo_set_line_width(cr, 1.0);

    DrawPitchGrid(cr);
    DrawTimeAxis(cr);
    DrawLevelStrip(cr);
    DrawCurve(cr);
    if (m_setup.scale == PlotScale::Cents)
    {
        DrawCentsNoteNames(cr);
    }

    // Frames around both areas, over the grid's ends.
    SetGrey(cr, 0.3);
    cairo_rectangle(cr, PlotAxes::kLeft, PlotAxes::kTop, PlotAxes::kRight - PlotAxes::kLeft,
                    PlotAxes::kBottom - PlotAxes::kTop);
    cairo_rectangle(cr, PlotAxes::kLeft, PlotAxes::kLevelTop, PlotAxes::kRight - PlotAxes::kLeft,
                    PlotAxes::kLevelBottom - PlotAxes::kLevelTop);
    cairo_stroke(cr);

    SetGrey(cr, 0.0);
    cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, kTitleSize);
    ShowText(cr, kWidth / 2.0, 28.0, m_setup.title, Align::Centre);
    cairo_restore(cr);
}

void PitchPlot::DrawPitchGrid(cairo_t* cr) const
{
    if (m_setup.scale == PlotScale::Frequency)
    {
        DrawNoteLines(cr);
        SetGrey(cr, 0.0);
        ShowUpwardText(cr, 18.0, (PlotAxes::kTop + PlotAxes::kBottom) / 2.0, "note");
        ShowUpwardText(cr, kWidth - 16.0, (PlotAxes::kTop + PlotAxes::kBottom) / 2.0,
                       "frequency (Hz, log scale)");
    }
    else
    {
        DrawCentsGrid(cr);
        SetGrey(cr, 0.0);
        ShowUpwardText(cr, 18.0, (PlotAxes::kTop + PlotAxes::kBottom) / 2.0, "cents from the note");
    }
}

void PitchPlot::DrawNoteLines(cairo_t* cr) const
{
    // Every semitone gets a line while they are apart enough to see; the
    // labels skip notes evenly (every 2nd, 3rd, ... semitone counted from C)
    // when the plot spans so many octaves that they would overlap.
    const double semitone =
        (PlotAxes::kBottom - PlotAxes::kTop) / (12.0 * std::log2(m_axes.High() / m_axes.Low()));
    int every = 12;
    for (const int step : {1, 2, 3, 4, 6, 12})
    {
        if (step * semitone >= kLabelSpacing)
        {
            every = step;
            break;
        }
    }
    for (const PlotNoteLine& line : m_setup.noteLines)
    {
        if (line.frequency < m_axes.Low() || line.frequency > m_axes.High())
        {
            continue;
        }
        const double y = m_axes.Y(line.frequency);
        const bool labelled = ((line.number % every) + every) % every == 0;
        if (!labelled && semitone < 4.0)
        {
            continue;
        }
        SetGrey(cr, labelled ? 0.78 : 0.9);
        HorizontalLine(cr, y);
        if (labelled)
        {
            SetGrey(cr, 0.15);
            ShowText(cr, PlotAxes::kLeft - 8.0, y, line.name, Align::Right);
            ShowText(cr, PlotAxes::kRight + 8.0, y,
                     Number(line.frequency, line.frequency < 1000.0 ? 1 : 0), Align::Left);
        }
    }
}

void PitchPlot::DrawCentsGrid(cairo_t* cr) const
{
    cairo_set_source_rgb(cr, 0.85, 0.95, 0.85);
    cairo_rectangle(cr, PlotAxes::kLeft, m_axes.Y(kInTuneCents), PlotAxes::kRight - PlotAxes::kLeft,
                    m_axes.Y(-kInTuneCents) - m_axes.Y(kInTuneCents));
    cairo_fill(cr);

    const double step = m_axes.High() > 100.0 ? 20.0 : 10.0;
    for (double cents = m_axes.Low(); cents <= m_axes.High() + 0.5; cents += step)
    {
        const double y = m_axes.Y(cents);
        SetGrey(cr, cents == 0.0 ? 0.55 : 0.85);
        HorizontalLine(cr, y);
        SetGrey(cr, 0.15);
        ShowText(cr, PlotAxes::kLeft - 8.0, y, (cents > 0.0 ? "+" : "") + Number(cents, 0),
                 Align::Right);
    }
}

void PitchPlot::DrawTimeAxis(cairo_t* cr) const
{
    const double step = NiceStep(m_axes.EndSeconds(), 12);
    const int decimals = step < 1.0 ? static_cast<int>(std::ceil(-std::log10(step) - 1e-9)) : 0;
    for (int i = 0;; ++i)
    {
        const double seconds = i * step;
        if (seconds > m_axes.EndSeconds() + 1e-9)
        {
            break;
        }
        const double x = m_axes.X(seconds);
        SetGrey(cr, 0.92);
        for (const auto& [top, bottom] :
             {std::array<double, 2>{PlotAxes::kTop, PlotAxes::kBottom},
              std::array<double, 2>{PlotAxes::kLevelTop, PlotAxes::kLevelBottom}})
        {
            cairo_move_to(cr, x, top);
            cairo_line_to(cr, x, bottom);
        }
        cairo_stroke(cr);
        SetGrey(cr, 0.3);
        cairo_move_to(cr, x, PlotAxes::kLevelBottom);
        cairo_line_to(cr, x, PlotAxes::kLevelBottom + 5.0);
        cairo_stroke(cr);
        SetGrey(cr, 0.15);
        ShowText(cr, x, PlotAxes::kLevelBottom + 16.0, Number(seconds, decimals), Align::Centre);
    }
    SetGrey(cr, 0.0);
    ShowText(cr, (PlotAxes::kLeft + PlotAxes::kRight) / 2.0, PlotAxes::kLevelBottom + 38.0,
             "time (s)", Align::Centre);
}

void PitchPlot::DrawLevelStrip(cairo_t* cr) const
{
    // The level of each frame, held until the next one starts.
    if (!m_frames.empty())
    {
        cairo_move_to(cr, m_axes.X(m_frames.front().timeSeconds), PlotAxes::kLevelBottom);
        for (std::size_t i = 0; i < m_frames.size(); ++i)
        {
            const double end =
                i + 1 < m_frames.size() ? m_frames[i + 1].timeSeconds : m_axes.EndSeconds();
            const double y = m_axes.LevelY(m_frames[i].levelDb);
            cairo_line_to(cr, m_axes.X(m_frames[i].timeSeconds), y);
            cairo_line_to(cr, m_axes.X(end), y);
        }
        cairo_line_to(cr, m_axes.X(m_axes.EndSeconds()), PlotAxes::kLevelBottom);
        cairo_close_path(cr);
        SetGrey(cr, 0.72);
        cairo_fill(cr);
    }

    const double threshold = m_setup.levelThresholdDb;
    if (threshold > m_axes.LevelLow() && threshold < 0.0)
    {
        const double dash = 4.0;
        cairo_set_dash(cr, &dash, 1, 0.0);
        cairo_set_source_rgb(cr, 0.85, 0.4, 0.05);
        HorizontalLine(cr, m_axes.LevelY(threshold));
        cairo_set_dash(cr, nullptr, 0, 0.0);
    }

    SetGrey(cr, 0.15);
    ShowText(cr, PlotAxes::kLeft - 8.0, PlotAxes::kLevelTop + 4.0, "0 dB", Align::Right);
    ShowText(cr, PlotAxes::kLeft - 8.0, PlotAxes::kLevelBottom - 4.0,
             Number(m_axes.LevelLow(), 0) + " dB", Align::Right);
    SetGrey(cr, 0.0);
    ShowUpwardText(cr, 18.0, (PlotAxes::kLevelTop + PlotAxes::kLevelBottom) / 2.0, "level");
}

void PitchPlot::DrawCurve(cairo_t* cr) const
{
    cairo_save(cr);
    cairo_rectangle(cr, PlotAxes::kLeft, PlotAxes::kTop, PlotAxes::kRight - PlotAxes::kLeft,
                    PlotAxes::kBottom - PlotAxes::kTop);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, kCurveColour.red, kCurveColour.green, kCurveColour.blue);
    cairo_set_line_width(cr, 2.5);
    // A frame alone between gaps becomes a dot: a round cap on a segment of
    // no length.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);

    const bool cents = m_setup.scale == PlotScale::Cents;
    const PlotFrame* previous = nullptr;
    for (const PlotFrame& frame : m_frames)
    {
        if (!Voiced(frame))
        {
            previous = nullptr;
            continue;
        }
        const double x = m_axes.X(frame.timeSeconds);
        const double y = m_axes.Y(cents ? frame.cents : *frame.frequency);
        if (previous == nullptr || Leap(*previous, frame, cents))
        {
            cairo_move_to(cr, x, y);
        }
        cairo_line_to(cr, x, y);
        previous = &frame;
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

void PitchPlot::DrawCentsNoteNames(cairo_t* cr) const
{
    // The cents alone do not say which note they belong to: its name is
    // written above the line where it starts, unless the last name is still
    // in the way.
    SetGrey(cr, 0.1);
    double freeFrom = 0.0;
    const PlotFrame* previous = nullptr;
    for (const PlotFrame& frame : m_frames)
    {
        if (!Voiced(frame))
        {
            previous = nullptr;
            continue;
        }
        const bool starts = previous == nullptr || previous->note != frame.note;
        previous = &frame;
        const double x = m_axes.X(frame.timeSeconds);
        if (!starts || x < freeFrom)
        {
            continue;
        }
        const double y = std::max(m_axes.Y(frame.cents) - 14.0, PlotAxes::kTop + 10.0);
        ShowText(cr, x, y, frame.note, Align::Left);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, ValidUtf8(frame.note).c_str(), &extents);
        freeFrom = x + extents.x_advance + 8.0;
    }
}

std::string PitchPlot::Write(const std::string& path) const
{
    const std::optional<PlotFileType> type = PlotFileTypeOf(path);
    if (!type)
    {
        return "the plot's file name must end in .png, .svg or .pdf";
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
    {
        return std::strerror(errno);
    }

    SurfacePtr surface;
    switch (*type)
    {
    case PlotFileType::Png:
        surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight));
        break;
    case PlotFileType::Svg:
        surface.reset(cairo_svg_surface_create_for_stream(WriteToStream, &out, kWidth, kHeight));
        break;
    case PlotFileType::Pdf:
        surface.reset(cairo_pdf_surface_create_for_stream(WriteToStream, &out, kWidth, kHeight));
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE,
                                       ValidUtf8(m_setup.title).c_str());
        break;
    }
    {
        const ContextPtr cr(cairo_create(surface.get()));
        Draw(cr.get());
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
        {
            return cairo_status_to_string(cairo_status(cr.get()));
        }
    }
    cairo_status_t status = CAIRO_STATUS_SUCCESS;
    if (*type == PlotFileType::Png)
    {
        status = cairo_surface_write_to_png_stream(surface.get(), WriteToStream, &out);
    }
    else
    {
        // The vector surfaces write their last bytes when finished.
        cairo_surface_finish(surface.get());
        status = cairo_surface_status(surface.get());
    }
    if (status != CAIRO_STATUS_SUCCESS)
    {
        return cairo_status_to_string(status);
    }
    out.close();
    return out ? std::string() : std::strerror(errno);
}
