#include "widgets/strum_view.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <vector>

namespace
{
const wxSize kStrumSize(600, 300);

enum class NeedleShade
{
    Green,
    Amber,
    Grey,
    Other
};

NeedleShade ShadeAt(const wxImage& image, int x, int y)
{
    const int r = image.GetRed(x, y);
    const int g = image.GetGreen(x, y);
    const int b = image.GetBlue(x, y);
    if (g > 200 && r < 60 && b < 60)
    {
        return NeedleShade::Green;
    }
    if (r > 200 && g > 140 && g < 220 && b < 60)
    {
        return NeedleShade::Amber;
    }
    if (r > 90 && r == g && g == b)
    {
        return NeedleShade::Grey;
    }
    return NeedleShade::Other;
}

class StrumViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "strum");
        m_view = new StrumView(m_frame, wxID_ANY);
    }
    void TearDown() override { m_frame->Destroy(); }

    wxImage Picture() const
    {
        wxBitmap bitmap(kStrumSize);
        {
            wxMemoryDC dc(bitmap);
            m_view->Draw(dc, kStrumSize);
        }
        return bitmap.ConvertToImage();
    }

    wxFrame* m_frame = nullptr;
    StrumView* m_view = nullptr;
};

// A strum on a guitar: each column's needle stands at its own cents, in the
// colour of in tune, out of tune, held or silent.
TEST_F(StrumViewTest, EachStringsNeedleStandsAtItsCentsInItsStatesColour)
{
    struct Case
    {
        StrumColumn column;
        NeedleShade needle;
    };
    const std::vector<Case> cases = {
        {{"E2", true, false, -12.3}, NeedleShade::Amber},
        {{"A2", true, false, 0.4}, NeedleShade::Green},
        {{"D3", true, false, 30.0}, NeedleShade::Amber},
        {{"G3", false, false, 20.0}, NeedleShade::Other},
        {{"B3", true, true, 7.5}, NeedleShade::Grey},
        {{"E4", true, false, -0.9}, NeedleShade::Green},
    };
    std::vector<StrumColumn> columns;
    for (const Case& c : cases)
    {
        columns.push_back(c.column);
    }
    m_view->SetColumns(columns);
    const wxImage image = Picture();
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        const wxRect column = StrumView::ColumnRect(static_cast<int>(i), 6, kStrumSize);
        const int x = column.GetX() + column.GetWidth() / 2;
        const int y = StrumView::NeedleY(cases[i].column.cents, column);
        EXPECT_EQ(ShadeAt(image, x, y), cases[i].needle) << cases[i].column.name;
        // Far from its needle, no column shows its colour.
        const int away = StrumView::NeedleY(cases[i].column.cents > 0 ? -40.0 : 40.0, column);
        EXPECT_NE(ShadeAt(image, x, away),
                  cases[i].needle == NeedleShade::Other ? NeedleShade::Green : cases[i].needle)
            << cases[i].column.name;
    }
    // Sharp stands above flat.
    const wxRect first = StrumView::ColumnRect(0, 6, kStrumSize);
    EXPECT_LT(StrumView::NeedleY(10.0, first), StrumView::NeedleY(-10.0, first));
}

TEST(StrumViewText, CentsAreWrittenToATenthWithTheirSign)
{
    struct Case
    {
        double cents;
        const char* text;
    };
    for (const Case& c : {Case{0.96, "+1.0"}, Case{-12.34, "-12.3"}, Case{0.04, "0.0"},
                          Case{-0.04, "0.0"}, Case{49.95, "+50.0"}})
    {
        EXPECT_EQ(StrumView::CentsText(c.cents), c.text) << c.cents;
    }
}
} // namespace
