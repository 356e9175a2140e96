#include "widgets/led_bar_graph.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int kWidth = 155;
constexpr int kHeight = 25;

class LedBarGraphTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "bar test");
        // No border, so the client area is exactly the size we set.
        m_bar = new wxLedBarGraph(m_frame, wxID_ANY, wxDefaultPosition, wxSize(kWidth, kHeight),
                                  wxBORDER_NONE);
        m_bar->SetSize(kWidth, kHeight);
    }
    void TearDown() override { delete m_frame; }

    wxImage Paint() const
    {
        wxBitmap bitmap(kWidth, kHeight, 24);
        {
            wxMemoryDC dc(bitmap);
            m_bar->Render(dc, wxSize(kWidth, kHeight));
        }
        return bitmap.ConvertToImage();
    }

    wxColour CellColour(const wxImage& image, int cell) const
    {
        const int x = m_bar->GetOffset() + cell * m_bar->GetLedSize() + m_bar->GetLedSize() / 2;
        const int y = kHeight / 2;
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }

    wxFrame* m_frame = nullptr;
    wxLedBarGraph* m_bar = nullptr;
};

// Parses "R0-3,Y4-8" (zones) or "F0,L1-11" (lit cells) into one letter per
// cell; cells not named get `fill`.
std::string Expand(const std::string& ranges, int cells, char fill)
{
    std::string out(cells, fill);
    std::stringstream in(ranges);
    std::string item;
    while (std::getline(in, item, ','))
    {
        if (item.empty())
        {
            continue;
        }
        const char tag = item[0];
        const std::string span = item.substr(1);
        const auto dash = span.find('-');
        const int from = std::stoi(span.substr(0, dash));
        const int to = dash == std::string::npos ? from : std::stoi(span.substr(dash + 1));
        for (int i = from; i <= to; ++i)
        {
            out[i] = tag;
        }
    }
    return out;
}

wxColour Expected(char zone, char brightness)
{
    const double factor = brightness == 'F' ? 1.0 : brightness == 'L' ? 0.7 : 0.15;
    const int full = static_cast<int>(255 * factor);
    switch (zone)
    {
    case 'G':
        return wxColour(0, full, 0);
    case 'Y':
        return wxColour(full, full, 0);
    default:
        return wxColour(full, 0, 0);
    }
}

struct BarCase
{
    int mode;
    double value;
    const char* lit;
};

const char* ZonesOf(int mode)
{
    switch (mode)
    {
    case 0:
        return "R0-3,Y4-8,G9-15,Y16-20,R21-23";
    case 1:
        return "G0-6,Y7-17,R18-23";
    default:
        return "R0-5,Y6-17,G18-23";
    }
}

const double kHuge = std::numeric_limits<double>::infinity();

// Which cells of a 24-cell bar light up for a normalised value in each bar
// mode (centre-zero, from the start, from the end): the centre cell and an
// end cell the value reaches or passes are at full brightness (F), the other
// lit cells at 0.7 (L), every other cell dim (0.15).
const BarCase kCases[] = {
    {0, 0.0, "F12"},
    {0, -0.01, "L11,F12"},
    {0, 0.01, "F12,L13"},
    {0, -0.5, "L6-11,F12"},
    {0, 0.5, "F12,L13-19"},
    {0, -1.0, "F0,L1-11,F12"},
    {0, 3.0, "F12,L13-22,F23"},
    {0, kHuge, "F12,L13-22,F23"},
    {1, -1.0, "F0"},
    {1, -0.5, "L0-6"},
    {1, 0.0, "L0-12"},
    {1, 0.5, "L0-18"},
    {1, 1.0, "L0-22,F23"},
    {1, -kHuge, "F0"},
    {2, -2.0, "F23"},
    {2, -0.5, "L18-23"},
    {2, 0.0, "L12-23"},
    {2, 1.0, "F0,L1-23"},
};

TEST_F(LedBarGraphTest, PaintsZonesAndBrightnessOfTheWorkedExample)
{
    for (const BarCase& c : kCases)
    {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " value " << c.value);
        m_bar->SetBarMode(c.mode);
        m_bar->SetMinValue(-1.0);
        m_bar->SetMaxValue(1.0);
        m_bar->SetValue(c.value);
        ASSERT_EQ(m_bar->GetLedCount(), 24);

        const std::string zones = Expand(ZonesOf(c.mode), 24, '?');
        const std::string lit = Expand(c.lit, 24, 'D');
        const wxImage image = Paint();
        for (int i = 0; i < 24; ++i)
        {
            EXPECT_EQ(CellColour(image, i), Expected(zones[i], lit[i])) << "cell " << i;
        }
    }
}

TEST_F(LedBarGraphTest, MainWindowBarsAfterStopLightOnlyTheirRestingCell)
{
    struct Rest
    {
        int mode;
        double min, max, value;
        int cell;
    };
    for (const Rest& r : {Rest{0, -50, 50, 0, 12}, Rest{1, -100, 0, -100, 0}})
    {
        m_bar->SetBarMode(r.mode);
        m_bar->SetMinValue(r.min);
        m_bar->SetMaxValue(r.max);
        m_bar->SetValue(r.value);
        const wxImage image = Paint();
        for (int i = 0; i < 24; ++i)
        {
            const wxColour colour = CellColour(image, i);
            if (i == r.cell)
            {
                EXPECT_EQ(colour, wxColour(0, 255, 0));
            }
            else
            {
                EXPECT_LT(colour.Red() + colour.Green(), 80) << "cell " << i << " is lit";
            }
        }
    }
}

TEST_F(LedBarGraphTest, InterpolatedDeviationBarGlowsThePartlyReachedCell)
{
    // The window's deviation bar: 24 cells for -50 to +50 cents, 4 1/6
    // cents a cell. 6.25 cents reach one and a half cells out from the
    // centre: the first cell is lit, the second half-way, the third unlit.
    m_bar->SetBarMode(wxLEDBAR_CENTER_ZERO);
    m_bar->SetMinValue(-50);
    m_bar->SetMaxValue(50);
    ASSERT_EQ(m_bar->GetLedCount(), 24);
    const auto green = [](double factor)
    { return wxColour(0, static_cast<unsigned char>(255 * factor), 0); };
    const double half = 0.15 + (0.7 - 0.15) * 0.5;

    m_bar->SetValue(6.25);
    EXPECT_EQ(CellColour(Paint(), 14), green(0.7)) << "whole cells without interpolation";
    m_bar->SetInterpolated(true);
    for (const double value : {6.25, -6.25})
    {
        SCOPED_TRACE(value);
        m_bar->SetValue(value);
        const int out = value > 0 ? 1 : -1;
        const wxImage image = Paint();
        EXPECT_EQ(CellColour(image, 12), green(1.0)); // the centre
        EXPECT_EQ(CellColour(image, 12 + out), green(0.7));
        EXPECT_EQ(CellColour(image, 12 + 2 * out), green(half));
        EXPECT_EQ(CellColour(image, 12 + 3 * out), green(0.15));
    }
    // A tenth of a cent more glows brighter: finer than a cell still shows.
    m_bar->SetValue(6.3);
    EXPECT_GT(CellColour(Paint(), 14).Green(), green(half).Green());
    // At the end of the range the end cell lights in full, as without.
    m_bar->SetValue(60);
    EXPECT_EQ(CellColour(Paint(), 23), wxColour(255, 0, 0));
}

TEST_F(LedBarGraphTest, UnknownBarModeDrawsEveryCellUnlit)
{
    m_bar->SetBarMode(7);
    m_bar->SetValue(0.5);
    const wxImage image = Paint();
    EXPECT_EQ(CellColour(image, 0), Expected('G', 'D'));
    for (int i = 1; i < 24; ++i)
    {
        EXPECT_EQ(CellColour(image, i), Expected('R', 'D')) << "cell " << i;
    }
}

TEST_F(LedBarGraphTest, FreshControlHas25LedsFromMinusOneToOneAndNoValue)
{
    wxLedBarGraph fresh;
    EXPECT_EQ(fresh.GetLedCount(), 25);
    EXPECT_EQ(fresh.GetLedSize(), 6);
    EXPECT_EQ(fresh.GetMinValue(), -1.0);
    EXPECT_EQ(fresh.GetMaxValue(), 1.0);
    EXPECT_EQ(fresh.GetNormalisedValue(), 0.0);
    EXPECT_EQ(fresh.GetOrientation(), 1);
    EXPECT_EQ(fresh.GetBarMode(), wxLEDBAR_FROM_START);
    EXPECT_EQ(fresh.GetOffset(), 0);
    auto* unsized =
        new wxLedBarGraph(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    EXPECT_EQ(unsized->GetBestSize(), wxSize(155, 25));
    unsized->SetOrientation(0);
    EXPECT_EQ(unsized->GetBestSize(), wxSize(25, 155));
}

TEST_F(LedBarGraphTest, AutomaticLayoutMakesAnEvenCountCentredAlongTheBar)
{
    m_bar->SetBarMode(wxLEDBAR_FROM_START);
    EXPECT_EQ(m_bar->GetLedCount(), 24);
    EXPECT_EQ(m_bar->GetOffset(), 5);

    m_bar->SetSize(5, kHeight);
    m_bar->SetBarMode(wxLEDBAR_FROM_START);
    EXPECT_EQ(m_bar->GetLedCount(), 0);
}

TEST_F(LedBarGraphTest, FixedCountLayoutKeepsTheMarginWhenCellsWouldBeTooSmall)
{
    m_bar->SetAutoLedCount(0);
    m_bar->SetLedCount(10); // 155 / 10 = 15 pixel cells, 5 pixels left over
    EXPECT_EQ(m_bar->GetLedSize(), 15);
    EXPECT_EQ(m_bar->GetOffset(), 2);

    m_bar->SetLedCount(40); // 3 pixel cells: size taken, margin kept
    EXPECT_EQ(m_bar->GetLedSize(), 3);
    EXPECT_EQ(m_bar->GetOffset(), 2);
}

TEST_F(LedBarGraphTest, ZeroOrNegativeDivisorsAndAnEmptyRangeAreHarmless)
{
    m_bar->SetLedSize(0);
    EXPECT_EQ(m_bar->GetLedCount(), 0);
    m_bar->SetLedSize(-3);
    EXPECT_EQ(m_bar->GetLedCount(), 0);

    m_bar->SetLedSize(6);
    m_bar->SetAutoLedCount(0);
    m_bar->SetLedCount(0);
    m_bar->SetLedCount(-4);

    m_bar->SetAutoLedCount(1);
    m_bar->SetMinValue(3.0);
    m_bar->SetMaxValue(3.0);
    m_bar->SetValue(3.0);
    for (int mode = 0; mode < 3; ++mode)
    {
        m_bar->SetBarMode(mode);
        const wxImage image = Paint();
        for (int i = 0; i < m_bar->GetLedCount(); ++i)
        {
            const wxColour colour = CellColour(image, i);
            EXPECT_LT(colour.Red() + colour.Green(), 80) << "mode " << mode << " cell " << i;
        }
    }

    m_bar->SetSize(4, kHeight);
    m_bar->SetBarMode(0);
    const wxImage empty = Paint();
    for (int x = 0; x < 4; ++x)
    {
        EXPECT_EQ(wxColour(empty.GetRed(x, 12), empty.GetGreen(x, 12), empty.GetBlue(x, 12)),
                  *wxBLACK);
    }
}

TEST_F(LedBarGraphTest, VerticalBarFillsFromTheBottomInEndMode)
{
    m_bar->SetSize(kHeight, kWidth);
    m_bar->SetOrientation(0);
    m_bar->SetBarMode(wxLEDBAR_FROM_END);
    m_bar->SetValue(0.0);
    ASSERT_EQ(m_bar->GetLedCount(), 24);

    wxBitmap bitmap(kHeight, kWidth, 24);
    {
        wxMemoryDC dc(bitmap);
        m_bar->Render(dc, wxSize(kHeight, kWidth));
    }
    const wxImage image = bitmap.ConvertToImage();
    auto at = [&](int cell)
    {
        const int y = m_bar->GetOffset() + cell * 6 + 3;
        return wxColour(image.GetRed(12, y), image.GetGreen(12, y), image.GetBlue(12, y));
    };
    EXPECT_EQ(at(23), Expected('G', 'L')); // bottom: lit green
    EXPECT_EQ(at(0), Expected('R', 'D'));  // top: dim red
}
TEST_F(LedBarGraphTest, RepaintingPartOfTheBarDrawsThoseCellsAsAFullPaintDoes)
{
    // A value change repaints only the cells it changes: painting just
    // their area over the old picture must give the new full picture.
    m_bar->SetBarMode(wxLEDBAR_FROM_START);
    m_bar->SetMinValue(-100);
    m_bar->SetMaxValue(0);
    m_bar->SetValue(-60);
    wxBitmap bitmap(kWidth, kHeight, 24);
    {
        wxMemoryDC dc(bitmap);
        m_bar->Render(dc, wxSize(kWidth, kHeight));
    }
    m_bar->SetValue(-30);
    const int size = m_bar->GetLedSize();
    const int from = m_bar->GetOffset() + 8 * size; // cells 8 ... 17 light up
    {
        wxMemoryDC dc(bitmap);
        m_bar->Render(dc, wxSize(kWidth, kHeight), wxRect(from, 0, 10 * size, kHeight));
    }
    const wxImage partial = bitmap.ConvertToImage();
    const wxImage full = Paint();
    for (int cell = 0; cell < m_bar->GetLedCount(); ++cell)
    {
        EXPECT_EQ(CellColour(partial, cell), CellColour(full, cell)) << "cell " << cell;
    }
}
} // namespace
