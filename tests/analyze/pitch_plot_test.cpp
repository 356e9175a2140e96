// The pitch plot of quintavo-analyze: the files it writes, and where its
// curve lands for a real analysis.
#include "analyze/analyze_options.h"
#include "analyze/analyze_run.h"
#include "analyze/pitch_plot.h"
#include "core/settings_defaults.h"
#include "support/audio_files.h"
#include "support/file_text.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <cairo.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int kPlotRate = 44100;

struct SurfaceDeleter
{
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// A PNG read back, asked whether a pixel has the curve's colour.
class Picture
{
public:
    explicit Picture(const std::string& path)
        : m_surface(cairo_image_surface_create_from_png(path.c_str()))
    {
    }

    bool Ok() const { return cairo_surface_status(m_surface.get()) == CAIRO_STATUS_SUCCESS; }
    int Width() const { return cairo_image_surface_get_width(m_surface.get()); }
    int Height() const { return cairo_image_surface_get_height(m_surface.get()); }

    bool IsCurve(int x, int y) const
    {
        const unsigned char* row =
            cairo_image_surface_get_data(m_surface.get()) +
            static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(m_surface.get());
        const std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(row)[x];
        const auto near = [](std::uint32_t channel, double wanted)
        { return std::abs(static_cast<double>(channel & 0xff) - 255.0 * wanted) < 40.0; };
        const PlotColour& curve = PitchPlot::kCurveColour;
        return near(pixel >> 16, curve.red) && near(pixel >> 8, curve.green) &&
               near(pixel, curve.blue);
    }

    // The curve in column `x` between two rows (either way round), or a
    // pixel beyond them, as antialiasing may draw it.
    bool CurveBetween(double x, double y1, double y2) const
    {
        const int column = static_cast<int>(std::lround(x));
        const int top = static_cast<int>(std::floor(std::min(y1, y2))) - 1;
        const int bottom = static_cast<int>(std::ceil(std::max(y1, y2))) + 1;
        for (int row = top; row <= bottom; ++row)
        {
            if (IsCurve(column, row))
            {
                return true;
            }
        }
        return false;
    }

    bool CurveInColumn(double x) const
    {
        for (int row = 0; row < Height(); ++row)
        {
            if (IsCurve(static_cast<int>(std::lround(x)), row))
            {
                return true;
            }
        }
        return false;
    }

private:
    SurfacePtr m_surface;
};

// The per-frame CSV of the report, back as the frames it describes.
std::vector<PlotFrame> FramesOfCsv(const std::string& csv)
{
    std::vector<PlotFrame> frames;
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line); // header: file,time_s,level_db,frequency_hz,note,cents
    while (std::getline(in, line))
    {
        std::vector<std::string> fields;
        std::istringstream row(line);
        for (std::string field; std::getline(row, field, ',');)
        {
            fields.push_back(field);
        }
        PlotFrame frame;
        frame.timeSeconds = std::stod(fields.at(1));
        frame.levelDb = std::stod(fields.at(2));
        if (!fields.at(3).empty())
        {
            frame.frequency = std::stod(fields.at(3));
        }
        frame.note = fields.at(4);
        frame.cents = std::stoi(fields.at(5));
        frames.push_back(frame);
    }
    return frames;
}

std::vector<PlotFrame> SomeFrames()
{
    std::vector<PlotFrame> frames;
    for (int i = 0; i < 30; ++i)
    {
        PlotFrame frame;
        frame.timeSeconds = 0.1 * i;
        frame.levelDb = i < 5 ? -90.0 : -10.0 - i;
        if (i >= 5)
        {
            frame.frequency = i < 20 ? 440.0 : 523.0;
            frame.note = i < 20 ? "A4" : "C5";
            frame.cents = i < 20 ? 0 : -8;
        }
        else
        {
            frame.note = "---";
        }
        frames.push_back(frame);
    }
    return frames;
}

TEST(PitchPlotTest, TheFileTypeComesFromTheExtension)
{
    const struct
    {
        const char* path;
        std::optional<PlotFileType> type;
    } cases[] = {{"pitch.png", PlotFileType::Png},
                 {"dir.v2/Pitch.SVG", PlotFileType::Svg},
                 {"a.b.pdf", PlotFileType::Pdf},
                 {"pitch.jpg", std::nullopt},
                 {"png", std::nullopt},
                 {"out.png/pitch", std::nullopt},
                 {"pitch.png.txt", std::nullopt}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(PlotFileTypeOf(c.path), c.type) << c.path;
    }
}

// Each type is a file its readers accept: PNG and PDF by their signatures
// (and the PNG by cairo, at the plot's size), SVG by an XML parser. The
// title is a file name that is not UTF-8, which the text drawing would
// refuse as it is.
TEST(PitchPlotTest, WritesValidPngSvgAndPdf)
{
    AudioFileDir dir;
    for (const PlotScale scale : {PlotScale::Frequency, PlotScale::Cents})
    {
        PitchPlotSetup setup;
        setup.title = "take\xe9.wav";
        setup.scale = scale;
        setup.noteLines = {{440.0, "A4", 57}, {466.16, "A#4", 58}, {523.25, "C5", 60}};
        const PitchPlot plot(setup, SomeFrames());

        const std::string png = dir.Path("pitch.png");
        ASSERT_EQ(plot.Write(png), "");
        EXPECT_EQ(ReadFileText(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
        const Picture picture(png);
        ASSERT_TRUE(picture.Ok());
        EXPECT_EQ(picture.Width(), PitchPlot::kWidth);
        EXPECT_EQ(picture.Height(), PitchPlot::kHeight);

        const std::string pdf = dir.Path("pitch.pdf");
        ASSERT_EQ(plot.Write(pdf), "");
        const std::string pdfText = ReadFileText(pdf);
        EXPECT_EQ(pdfText.substr(0, 5), "%PDF-");
        EXPECT_NE(pdfText.find("%%EOF"), std::string::npos);

        const std::string svg = dir.Path("pitch.svg");
        ASSERT_EQ(plot.Write(svg), "");
        boost::property_tree::ptree tree;
        ASSERT_NO_THROW(boost::property_tree::read_xml(svg, tree));
        EXPECT_EQ(tree.get<std::string>("svg.<xmlattr>.width"), "1200pt");
    }

    const PitchPlot plot(PitchPlotSetup(), SomeFrames());
    EXPECT_NE(plot.Write(dir.Path("no-such-dir/pitch.png")), "");
}

// A 440 Hz tone 10 cents sharp, half a second of silence, then a C5 20
// cents flat, through the real program's analysis: the curve lies at the
// rows the plot's own axes give for each note and nowhere else in those
// columns, and not at all in the silence. The axes come from the frames of
// the CSV written beside the plot, so plot and CSV must show the same data.
TEST(PitchPlotTest, TheCurvePassesThroughEachNotesRow)
{
    const double a4 = 440.0 * std::pow(2.0, 10.0 / 1200.0);
    const double c5 = 523.2511 * std::pow(2.0, -20.0 / 1200.0);
    std::vector<double> samples = SineTone(a4, kPlotRate, 1.0);
    samples.resize(samples.size() + kPlotRate / 2, 0.0);
    const std::vector<double> second = SineTone(c5, kPlotRate, 1.0);
    samples.insert(samples.end(), second.begin(), second.end());

    AudioFileDir dir;
    const std::string file = dir.Write("two-notes.wav", samples, kPlotRate);
    const std::string png = dir.Path("pitch.png");

    // The estimates are a fraction of a cent off, and the report truncates
    // the deviation to whole cents: the curve may lie anywhere in a band of
    // a cent and a half around the tone.
    const double band = std::pow(2.0, 1.5 / 1200.0);
    struct Case
    {
        PlotScale scale;
        // Where the first note's curve lies, and the second's.
        std::array<double, 2> first;
        std::array<double, 2> second;
    };
    for (const Case& c :
         {Case{PlotScale::Frequency, {a4 / band, a4 * band}, {c5 / band, c5 * band}},
          Case{PlotScale::Cents, {8.5, 11.5}, {-21.5, -18.5}}})
    {
        SCOPED_TRACE(c.scale == PlotScale::Cents ? "cents" : "frequency");
        AnalyzeOptions options;
        options.files = {file};
        options.settings = NoFileDefaults();
        options.plotPath = png;
        options.plotScale = c.scale;
        std::ostringstream out;
        std::ostringstream err;
        ASSERT_EQ(RunAnalysis(options, out, err, false), kExitOk) << err.str();

        PitchPlotSetup setup;
        setup.scale = c.scale;
        const PlotAxes axes = PitchPlot(setup, FramesOfCsv(out.str())).Axes();
        const Picture picture(png);
        ASSERT_TRUE(picture.Ok());
        for (const double t : {0.3, 0.5, 0.7})
        {
            SCOPED_TRACE(t);
            EXPECT_TRUE(picture.CurveBetween(axes.X(t), axes.Y(c.first[0]), axes.Y(c.first[1])));
            EXPECT_FALSE(picture.CurveBetween(axes.X(t), axes.Y(c.second[0]), axes.Y(c.second[1])));
        }
        for (const double t : {1.15, 1.25})
        {
            EXPECT_FALSE(picture.CurveInColumn(axes.X(t))) << "silence at " << t << " s";
        }
        for (const double t : {1.8, 2.0, 2.2})
        {
            SCOPED_TRACE(t);
            EXPECT_TRUE(picture.CurveBetween(axes.X(t), axes.Y(c.second[0]), axes.Y(c.second[1])));
            EXPECT_FALSE(picture.CurveBetween(axes.X(t), axes.Y(c.first[0]), axes.Y(c.first[1])));
        }
    }
}

// Named after their inputs; a file that cannot be analysed gets none, and
// the report still goes to stdout.
TEST(PitchPlotTest, SeveralInputsGetAPlotEach)
{
    EXPECT_EQ(PlotPathsFor("out/pitch.svg", {"take1.wav"}),
              std::vector<std::string>{"out/pitch.svg"});
    EXPECT_EQ(PlotPathsFor("out/pitch.svg", {"a/take1.wav", "take2.flac", "b/take1.wav"}),
              (std::vector<std::string>{"out/pitch-take1.svg", "out/pitch-take2.svg",
                                        "out/pitch-take1-2.svg"}));

    AudioFileDir dir;
    AnalyzeOptions options;
    options.files = {dir.Write("a.wav", SineTone(440, kPlotRate, 0.5), kPlotRate),
                     dir.Path("missing.wav"),
                     dir.Write("b.wav", SineTone(330, kPlotRate, 0.5), kPlotRate)};
    options.settings = NoFileDefaults();
    options.summary = true;
    options.plotPath = dir.Path("pitch.pdf");
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunAnalysis(options, out, err, false), kExitFileFailed);
    EXPECT_EQ(ReadFileText(dir.Path("pitch-a.pdf")).substr(0, 5), "%PDF-");
    EXPECT_EQ(ReadFileText(dir.Path("pitch-b.pdf")).substr(0, 5), "%PDF-");
    EXPECT_FALSE(std::filesystem::exists(dir.Path("pitch-missing.pdf")));
    EXPECT_NE(out.str().find(",E4,"), std::string::npos) << out.str();
}
} // namespace
