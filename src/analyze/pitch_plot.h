#pragma once

#include <cairo.h>

#include <optional>
#include <string>
#include <vector>

// One frame of a file as the per-frame report gives it.
struct PlotFrame
{
    double timeSeconds = 0.0;
    // Nothing for a frame without a fundamental (too quiet, or none found).
    std::optional<double> frequency;
    // Whole cents from `note`, as reported.
    int cents = 0;
    // Minus infinity for digital silence.
    double levelDb = 0.0;
    // "A4", or "---" without a note.
    std::string note;
};

// One note of the tuning: where its line is drawn and what it is called.
struct PlotNoteLine
{
    // The note's target in the chosen tuning system.
    double frequency = 0.0;
    std::string name;
    // Semitones from C0 (concert pitch); which lines get a label when they
    // are too close to label them all.
    int number = 0;
};

// The vertical axis: the frequency on a log scale with a line per note, or
// the deviation from the note read.
enum class PlotScale
{
    Frequency,
    Cents
};

enum class PlotFileType
{
    Png,
    Svg,
    Pdf
};

// The type a plot file's name asks for: ".png", ".svg" or ".pdf" in any
// case; nothing for any other name.
std::optional<PlotFileType> PlotFileTypeOf(const std::string& path);

struct PitchPlotSetup
{
    // Written above the plot: the analysed file's name.
    std::string title;
    PlotScale scale = PlotScale::Frequency;
    // The tuning's notes in ascending order; the ones within the plotted
    // range become lines.
    std::vector<PlotNoteLine> noteLines;
    // Drawn into the level strip, so it shows why a frame has no pitch.
    double levelThresholdDb = -60.0;
};

struct PlotColour
{
    double red;
    double green;
    double blue;
};

// Where values land in the drawing, in pixels (PNG) or points (SVG, PDF),
// from the top left corner. Made from the frames, so every plot shows its
// own data at a size that reads.
class PlotAxes
{
public:
    PlotAxes(const PitchPlotSetup& setup, const std::vector<PlotFrame>& frames);

    double X(double seconds) const;
    // A frequency in Hz on the frequency scale, cents on the cents scale.
    double Y(double value) const;
    // The level strip below the pitch.
    double LevelY(double db) const;

    PlotScale Scale() const { return m_scale; }
    // The time shown, from 0 s.
    double EndSeconds() const { return m_endSeconds; }
    // The values at the bottom and the top of the pitch area.
    double Low() const { return m_low; }
    double High() const { return m_high; }
    double LevelLow() const { return m_levelLow; }

    // The pitch area and the level strip share left and right.
    static constexpr double kLeft = 80.0;
    static constexpr double kRight = 1110.0;
    static constexpr double kTop = 56.0;
    static constexpr double kBottom = 450.0;
    static constexpr double kLevelTop = 470.0;
    static constexpr double kLevelBottom = 530.0;

private:
    PlotScale m_scale;
    double m_endSeconds = 1.0;
    double m_low = 0.0;
    double m_high = 0.0;
    double m_levelLow = -80.0;
};

// The pitch contour of one analysed file: the pitch against time, with gaps
// where a frame has no pitch, and the level in a strip below it.
class PitchPlot
{
public:
    static constexpr int kWidth = 1200;
    static constexpr int kHeight = 600;
    // The contour's colour, found nowhere else in the drawing.
    static constexpr PlotColour kCurveColour = {0.05, 0.30, 0.85};

    PitchPlot(PitchPlotSetup setup, std::vector<PlotFrame> frames);

    const PlotAxes& Axes() const { return m_axes; }

    // Draws the whole plot, kWidth x kHeight units from the context's origin.
    void Draw(cairo_t* cr) const;

    // Writes the plot to `path` in the type its name asks for (PlotFileTypeOf).
    // Returns why it could not, or an empty text.
    std::string Write(const std::string& path) const;

private:
    void DrawPitchGrid(cairo_t* cr) const;
    void DrawNoteLines(cairo_t* cr) const;
    void DrawCentsGrid(cairo_t* cr) const;
    void DrawTimeAxis(cairo_t* cr) const;
    void DrawLevelStrip(cairo_t* cr) const;
    void DrawCurve(cairo_t* cr) const;
    void DrawCentsNoteNames(cairo_t* cr) const;

    PitchPlotSetup m_setup;
    std::vector<PlotFrame> m_frames;
    PlotAxes m_axes;
};
