#include "widgets/history_view.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <cmath>
#include <limits>

namespace
{
const wxSize kSize(600, 300);
constexpr double kA4 = 440.0;
const double kC5 = 440.0 * std::exp2(3.0 / 12.0);

Reading Sounding(double time, const char* note, double targetHz, double cents)
{
    Reading reading;
    reading.noteText = note;
    reading.cents = cents;
    reading.targetHz = targetHz;
    reading.frequencyHz = targetHz * std::exp2(cents / 1200.0);
    reading.timeSeconds = time;
    return reading;
}

// The curve is drawn in the panels' yellow, the in-tune band in dark green.
bool IsCurve(const wxImage& image, const wxPoint& p)
{
    return image.GetRed(p.x, p.y) > 200 && image.GetGreen(p.x, p.y) > 200 &&
           image.GetBlue(p.x, p.y) < 80;
}

bool IsBand(const wxImage& image, const wxPoint& p)
{
    const int r = image.GetRed(p.x, p.y);
    const int g = image.GetGreen(p.x, p.y);
    const int b = image.GetBlue(p.x, p.y);
    return g > 40 && g < 120 && r < 20 && b < 20;
}

bool IsNoteText(const wxImage& image, const wxPoint& p)
{
    return image.GetRed(p.x, p.y) > 180 && image.GetGreen(p.x, p.y) > 180 &&
           image.GetBlue(p.x, p.y) > 180;
}

// Whether any pixel in the rectangle (within the picture) passes `test`.
template <typename Test> bool AnyIn(const wxImage& image, const wxRect& area, Test test)
{
    const wxRect inside = area.Intersect(wxRect(image.GetSize()));
    for (int y = inside.GetTop(); y <= inside.GetBottom(); ++y)
    {
        for (int x = inside.GetLeft(); x <= inside.GetRight(); ++x)
        {
            if (test(image, wxPoint(x, y)))
            {
                return true;
            }
        }
    }
    return false;
}

class HistoryViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "history view test");
        m_view = new HistoryView(m_frame, wxID_ANY);
    }
    void TearDown() override { delete m_frame; }

    // A4 at +10 cents for a second from t = 100 s, half a second without
    // sound, then C5 at -20 cents for a second; a reading every 10 ms. The
    // pause is said by the readings (first the last note held, then none)
    // or only by their absence.
    void AddKnownSequence(bool silentReadings)
    {
        for (int i = 0; i <= 100; ++i)
        {
            m_view->AddReading(Sounding(100.0 + i * 0.01, "A4", kA4, 10.0));
        }
        for (int i = 1; silentReadings && i < 50; ++i)
        {
            Reading silent = i < 25 ? Sounding(101.0 + i * 0.01, "A4", kA4, 10.0) : Reading{};
            silent.held = i < 25;
            silent.timeSeconds = 101.0 + i * 0.01;
            m_view->AddReading(silent);
        }
        for (int i = 0; i <= 100; ++i)
        {
            m_view->AddReading(Sounding(101.5 + i * 0.01, "C5", kC5, -20.0));
        }
        m_view->SetNow(103.0);
    }

    wxImage Paint(const wxSize& size = kSize) const
    {
        wxBitmap bitmap(size, 24);
        {
            wxMemoryDC dc(bitmap);
            m_view->Render(dc, size);
        }
        return bitmap.ConvertToImage();
    }

    // Whether any of the curve is drawn over the pause, top to bottom.
    bool CurveOverThePause(const wxImage& image) const
    {
        const wxRect plot = m_view->PlotRect(kSize);
        const int left = m_view->PointForCents(101.05, 0.0, kSize).x;
        const int right = m_view->PointForCents(101.45, 0.0, kSize).x;
        EXPECT_GT(right - left, 10);
        return AnyIn(image, wxRect(left, plot.GetTop(), right - left + 1, plot.GetHeight()),
                     IsCurve);
    }

    wxFrame* m_frame = nullptr;
    HistoryView* m_view = nullptr;
};

// Each note is drawn at its cents, the pause leaves a gap whether the
// readings say it or just stop coming, the in-tune band shows through the
// gap, and every note is named where it starts.
TEST_F(HistoryViewTest, CentsCurveFollowsTheReadingsWithAPause)
{
    for (bool silentReadings : {true, false})
    {
        SCOPED_TRACE(silentReadings ? "silent readings" : "no readings");
        m_view->Clear();
        AddKnownSequence(silentReadings);
        const wxImage image = Paint();

        for (double t : {100.05, 100.5, 100.95})
        {
            EXPECT_TRUE(IsCurve(image, m_view->PointForCents(t, 10.0, kSize))) << t;
            EXPECT_FALSE(IsCurve(image, m_view->PointForCents(t, -20.0, kSize))) << t;
        }
        for (double t : {101.55, 102.0, 102.45})
        {
            EXPECT_TRUE(IsCurve(image, m_view->PointForCents(t, -20.0, kSize))) << t;
            EXPECT_FALSE(IsCurve(image, m_view->PointForCents(t, 10.0, kSize))) << t;
        }

        EXPECT_FALSE(CurveOverThePause(image));
        const wxRect plot = m_view->PlotRect(kSize);
        for (double cents : {3.0, -3.0})
        {
            EXPECT_TRUE(IsBand(image, m_view->PointForCents(101.25, cents, kSize))) << cents;
        }
        EXPECT_FALSE(IsBand(image, m_view->PointForCents(101.25, 8.0, kSize)));

        // The names sit just above where each note begins; the pause has none.
        for (double start : {100.0, 101.5})
        {
            const wxPoint at = m_view->PointForCents(start, start < 101 ? 10.0 : -20.0, kSize);
            EXPECT_TRUE(AnyIn(image, wxRect(at.x, at.y - 30, 40, 28), IsNoteText)) << start;
        }
        const wxPoint pause = m_view->PointForCents(101.15, 10.0, kSize);
        EXPECT_FALSE(
            AnyIn(image, wxRect(pause.x, plot.GetTop(), 10, plot.GetHeight()), IsNoteText));
    }

    m_view->Clear();
    const wxImage cleared = Paint();
    EXPECT_FALSE(IsCurve(cleared, m_view->PointForCents(100.5, 10.0, kSize)));
    EXPECT_FALSE(AnyIn(cleared, m_view->PlotRect(kSize), IsCurve));
}

// For singers: higher pitch higher up, each note at its own frequency, no
// line over a pause (here no change of note breaks it), and the range
// following what is in view, never less than an octave.
TEST_F(HistoryViewTest, FrequencyScalePlacesPitchOnALogAxis)
{
    m_view->SetScale(HistoryScale::Frequency);
    const double a4 = kA4 * std::exp2(10.0 / 1200.0);
    const double c5 = kC5 * std::exp2(-20.0 / 1200.0);
    for (bool silentReadings : {false, true})
    {
        SCOPED_TRACE(silentReadings ? "silent readings" : "no readings");
        m_view->Clear();
        AddKnownSequence(silentReadings);
        EXPECT_FALSE(CurveOverThePause(Paint()));
    }
    const wxImage image = Paint();
    const wxPoint a4At = m_view->PointForFrequency(100.5, a4, kSize);
    const wxPoint c5At = m_view->PointForFrequency(102.0, c5, kSize);
    EXPECT_TRUE(IsCurve(image, a4At));
    EXPECT_TRUE(IsCurve(image, c5At));
    EXPECT_FALSE(IsCurve(image, m_view->PointForFrequency(100.5, c5, kSize)));
    EXPECT_LT(c5At.y, a4At.y) << "the higher note is higher up";

    // Two notes a minor third apart still show an octave.
    const wxRect plot = m_view->PlotRect(kSize);
    EXPECT_LE(m_view->PointForFrequency(101.0, a4, kSize).y -
                  m_view->PointForFrequency(101.0, 2.0 * a4, kSize).y,
              plot.GetHeight());

    // A note two octaves down comes into view: the axis widens to hold it,
    // with room to spare, and the minor third gets smaller.
    m_view->AddReading(Sounding(103.5, "A2", kA4 / 4, 0.0));
    m_view->AddReading(Sounding(103.6, "A2", kA4 / 4, 0.0));
    m_view->SetNow(104.0);
    const wxPoint a2At = m_view->PointForFrequency(103.55, kA4 / 4, kSize);
    EXPECT_TRUE(IsCurve(Paint(), a2At));
    EXPECT_LT(a2At.y, plot.GetBottom() - 3);
    EXPECT_LT(m_view->PointForFrequency(100.5, a4, kSize).y -
                  m_view->PointForFrequency(100.5, c5, kSize).y,
              a4At.y - c5At.y);
}

// A minute at the fastest reading rate is all kept: the oldest reading of a
// full minute's view is still drawn at the left.
TEST_F(HistoryViewTest, KeepsAFullMinuteAtTheFastestRate)
{
    m_view->SetSpanSeconds(60.0);
    const int perSecond = static_cast<int>(HistoryView::kMaxReadingsPerSecond);
    for (int i = 0; i <= 62 * perSecond; ++i)
    {
        m_view->AddReading(Sounding(1000.0 + i / double(perSecond), "A4", kA4, 10.0));
    }
    m_view->SetNow(1062.0);
    const wxImage image = Paint();

    for (double t : {1002.5, 1030.0, 1061.5})
    {
        EXPECT_TRUE(IsCurve(image, m_view->PointForCents(t, 10.0, kSize))) << t;
    }
}

// The picture saved is the view at the size asked, and a path that cannot be
// written is a plain failure.
TEST_F(HistoryViewTest, SavesAPngOfTheSizeAsked)
{
    AddKnownSequence(true);
    const wxString dir = wxFileName::CreateTempFileName("quintavo-history");
    wxRemoveFile(dir);
    ASSERT_TRUE(wxFileName::Mkdir(dir));
    const wxString path = dir + "/history.png";
    const wxSize size(320, 180);

    ASSERT_TRUE(m_view->SaveAsPng(path, size));
    wxImage saved;
    ASSERT_TRUE(saved.LoadFile(path, wxBITMAP_TYPE_PNG));
    EXPECT_EQ(saved.GetSize(), size);
    EXPECT_TRUE(IsCurve(saved, m_view->PointForCents(100.5, 10.0, size)));

    EXPECT_FALSE(m_view->SaveAsPng(dir + "/missing/history.png", size));
    EXPECT_FALSE(m_view->SaveAsPng(dir + "/empty.png", wxSize(0, 0)));
    wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
}

TEST_F(HistoryViewTest, SpanStaysWithinFiveToSixtySeconds)
{
    EXPECT_EQ(m_view->GetSpanSeconds(), HistoryView::kDefaultSpanSeconds);
    const struct
    {
        double asked;
        double kept;
    } cases[] = {{2.0, 5.0},   {5.0, 5.0},    {25.0, 25.0},
                 {60.0, 60.0}, {300.0, 60.0}, {std::numeric_limits<double>::quiet_NaN(), 60.0}};
    for (const auto& c : cases)
    {
        m_view->SetSpanSeconds(c.asked);
        EXPECT_EQ(m_view->GetSpanSeconds(), c.kept) << c.asked;
    }
}
} // namespace
