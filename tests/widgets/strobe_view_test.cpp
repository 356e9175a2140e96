#include "widgets/strobe_view.h"

#include "measure/strobe_meter.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace
{
constexpr double kRate = 44100.0;
constexpr int kFrame = 2048;
const wxSize kStrobeSize(960, 120);

std::vector<double> Tone(double hz, long long start, int length)
{
    std::vector<double> frame(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
    {
        const double t = static_cast<double>(start + i) / kRate;
        frame[static_cast<std::size_t>(i)] =
            0.5 * std::sin(2 * M_PI * hz * t) + 0.2 * std::sin(2 * M_PI * 2 * hz * t);
    }
    return frame;
}

bool Lit(const wxImage& image, int x, int y)
{
    return image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) > 200;
}

class StrobeViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "strobe");
        m_view = new StrobeView(m_frame, wxID_ANY);
    }
    void TearDown() override { m_frame->Destroy(); }

    wxImage Picture(double seconds) const
    {
        wxBitmap bitmap(kStrobeSize);
        {
            wxMemoryDC dc(bitmap);
            m_view->Draw(dc, kStrobeSize, seconds);
        }
        return bitmap.ConvertToImage();
    }

    // Where, in pixels, the first lit stripe of `band` begins: read off the
    // drawn picture.
    std::optional<int> FirstEdge(const wxImage& image, int band) const
    {
        const int y = StrobeView::BandMiddle(band, kStrobeSize);
        for (int x = kStrobeSize.GetWidth() / 4; x < kStrobeSize.GetWidth() - 1; ++x)
        {
            if (!Lit(image, x, y) && Lit(image, x + 1, y))
            {
                return x + 1;
            }
        }
        return std::nullopt;
    }

    // Feeds a tone `cents` off A4 through the strobe's meter for `seconds`,
    // drawing the view at every reading, and returns how many stripes the
    // top band moved, as read from the pixels.
    double StripesMoved(double cents, double seconds)
    {
        const double hz = 440.0 * std::exp2(cents / 1200.0);
        StrobeMeter meter;
        const double period = StrobeView::StripePeriod(0, kStrobeSize);
        double moved = 0.0;
        std::optional<int> last;
        const int frames = static_cast<int>(seconds * kRate / kFrame);
        for (int k = 0; k <= frames; ++k)
        {
            const long long end = static_cast<long long>(k + 1) * kFrame;
            Reading reading;
            reading.noteText = "A4";
            reading.frequencyHz = hz;
            reading.targetHz = 440.0;
            reading.timeSeconds = static_cast<double>(end) / kRate;
            reading.strobe = meter.Measure(Tone(hz, end - kFrame, kFrame), end, kRate, 440.0, hz);
            m_view->SetReading(reading);
            const std::optional<int> edge = FirstEdge(Picture(reading.timeSeconds), 0);
            EXPECT_TRUE(edge.has_value());
            if (edge && last)
            {
                const double step = (*edge - *last) / period;
                moved += step - std::round(step);
            }
            last = edge;
        }
        return moved;
    }

    wxFrame* m_frame = nullptr;
    StrobeView* m_view = nullptr;
};

TEST_F(StrobeViewTest, OneCentSharpAtA4DriftsOneStripeInFourSecondsToTheRight)
{
    const double moved = StripesMoved(1.0, 4.0);
    EXPECT_NEAR(moved, 440.0 * (std::exp2(1.0 / 1200.0) - 1.0) * 4.0, 0.05);
    EXPECT_GT(moved, 0.0);
    EXPECT_TRUE(m_view->IsLive());
}

TEST_F(StrobeViewTest, FlatDriftsLeftAndInTuneStandsStill)
{
    EXPECT_LT(StripesMoved(-1.0, 4.0), -0.9);
    EXPECT_LT(std::abs(StripesMoved(0.0, 4.0)) / 4.0, 0.02);
}

TEST_F(StrobeViewTest, BetweenReadingsThePatternMovesOnAtTheDriftAndAQuietInputFreezesItGrey)
{
    StrobeMeter meter;
    const double hz = 440.0 * std::exp2(20.0 / 1200.0);
    Reading reading;
    reading.noteText = "A4";
    reading.frequencyHz = hz;
    reading.targetHz = 440.0;
    for (int k = 1; k <= 3; ++k)
    {
        reading.timeSeconds = static_cast<double>(k * kFrame) / kRate;
        reading.strobe =
            meter.Measure(Tone(hz, (k - 1) * kFrame, kFrame), k * kFrame, kRate, 440.0, hz);
        m_view->SetReading(reading);
    }
    const double at = reading.timeSeconds;
    // 20 cents sharp is about 5.1 Hz: a tenth of a second later the top band
    // has moved about half a stripe, the fourth harmonic's four times that.
    EXPECT_NEAR(m_view->PhaseAt(0, at + 0.1) - m_view->PhaseAt(0, at), 0.1 * (hz - 440.0), 0.01);
    EXPECT_NEAR(m_view->PhaseAt(2, at + 0.1) - m_view->PhaseAt(2, at), 0.4 * (hz - 440.0), 0.04);
    const wxImage live = Picture(at);
    const int y = StrobeView::BandMiddle(0, kStrobeSize);
    const std::optional<int> edge = FirstEdge(live, 0);
    ASSERT_TRUE(edge.has_value());
    EXPECT_GT(live.GetRed(*edge + 2, y), live.GetBlue(*edge + 2, y) + 100) << "amber while live";

    Reading quiet;
    quiet.timeSeconds = at + 0.05;
    m_view->SetReading(quiet);
    EXPECT_FALSE(m_view->IsLive());
    const wxImage frozen = Picture(at + 5.0);
    const std::optional<int> frozenEdge = FirstEdge(frozen, 0);
    ASSERT_TRUE(frozenEdge.has_value());
    const int x = *frozenEdge + 2;
    EXPECT_EQ(frozen.GetRed(x, y), frozen.GetBlue(x, y)) << "grey when nothing sounds";
}
} // namespace
