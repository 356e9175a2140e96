#include "widgets/led_bar_graph.h"
#include "widgets/led_panel.h"
#include "widgets/readout.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <algorithm>

namespace
{
class LedPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "panel test");
        m_panel = new wxLEDPanel(m_frame, wxID_ANY, wxSize(4, 4), wxSize(35, 9), 0);
        m_panel->SetLedColourIndex(wxLEDPanel::Yellow);
        m_panel->SetInactiveLedsVisible(false);
    }
    void TearDown() override { delete m_frame; }

    wxImage Paint() const
    {
        wxBitmap bitmap(140, 36, 24);
        {
            wxMemoryDC dc(bitmap);
            m_panel->Render(dc);
        }
        return bitmap.ConvertToImage();
    }

    wxFrame* m_frame = nullptr;
    wxLEDPanel* m_panel = nullptr;
};

struct Box
{
    int left = 1000, top = 1000, right = -1, bottom = -1;
    int count = 0;
};

TEST_F(LedPanelTest, SizeFollowsFromTheField)
{
    EXPECT_EQ(m_panel->GetSize(), wxSize(140, 36));
    wxLEDPanel spaced(m_frame, wxID_ANY, wxSize(3, 5), wxSize(10, 4), 1);
    EXPECT_EQ(spaced.GetSize(), wxSize(1 + 4 * 10, 1 + 6 * 4));

    // Resized LEDs resize the control, and what its sizer asks for.
    m_panel->SetLedSize(wxSize(7, 7));
    EXPECT_EQ(m_panel->GetSize(), wxSize(7 * 35, 7 * 9));
    EXPECT_EQ(m_panel->GetBestSize(), wxSize(7 * 35, 7 * 9));
    EXPECT_EQ(m_panel->GetMinSize(), wxSize(7 * 35, 7 * 9));
    m_panel->SetLedSize(wxSize(0, -3));
    EXPECT_EQ(m_panel->GetLedSize(), wxSize(1, 1));
    EXPECT_EQ(m_panel->GetSize(), wxSize(35, 9));
}

// Tabbing must skip the displays: focus on one would show nothing and leave
// the keyboard user stranded.
TEST_F(LedPanelTest, DisplaysTakeNoKeyboardFocus)
{
    auto* bar = new wxLedBarGraph(m_frame, wxID_ANY);
    auto* readout = new wxReadout(m_frame, wxID_ANY, "---", "-888.888", "ID_TEST");
    for (wxWindow* display : std::initializer_list<wxWindow*>{m_panel, bar, readout})
    {
        SCOPED_TRACE(display->GetClassInfo()->GetClassName());
        EXPECT_FALSE(display->AcceptsFocus());
        EXPECT_FALSE(display->AcceptsFocusFromKeyboard());
        EXPECT_FALSE(display->CanAcceptFocusFromKeyboard());
    }
}

TEST_F(LedPanelTest, CentredTextLightsOnlyYellowDotsAroundTheCentre)
{
    for (const char* text : {"A4", "---", "C#4", "-50"})
    {
        SCOPED_TRACE(text);
        m_panel->SetDisplayText(text, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL);
        const wxImage image = Paint();
        Box box;
        for (int y = 0; y < 36; ++y)
        {
            for (int x = 0; x < 140; ++x)
            {
                const wxColour c(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
                if (c == *wxBLACK)
                {
                    continue;
                }
                EXPECT_EQ(c, wxColour(255, 255, 0)) << "at " << x << "," << y;
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
                ++box.count;
            }
        }
        ASSERT_GT(box.count, 0);
        // Centred within one LED (4 pixels) both ways.
        EXPECT_NEAR(box.left, 139 - box.right, 4);
        EXPECT_LE(box.top, 35 - box.bottom + 4);
        EXPECT_GE(box.top + 4, 35 - box.bottom);
        // Five columns per glyph plus a gap: the lit region is far from the edges.
        EXPECT_GT(box.left, 20);
    }
}

TEST_F(LedPanelTest, InactiveLedsAreDrawnDimOnlyWhenVisible)
{
    m_panel->SetDisplayText("A4");
    const wxImage hidden = Paint();
    EXPECT_EQ(wxColour(hidden.GetRed(1, 1), hidden.GetGreen(1, 1), hidden.GetBlue(1, 1)), *wxBLACK);

    m_panel->SetInactiveLedsVisible(true);
    const wxImage shown = Paint();
    const wxColour corner(shown.GetRed(1, 1), shown.GetGreen(1, 1), shown.GetBlue(1, 1));
    EXPECT_NE(corner, *wxBLACK);
    EXPECT_LT(corner.Red(), 128);
}

TEST_F(LedPanelTest, TextWiderThanTheFieldOrWithoutGlyphsIsClippedNotOverrun)
{
    m_panel->SetDisplayText("-1234567890+#ABCDEFG");
    const std::vector<bool> lit = m_panel->LitLeds();
    EXPECT_EQ(lit.size(), 35u * 9u);
    EXPECT_TRUE(std::any_of(lit.begin(), lit.end(), [](bool on) { return on; }));

    m_panel->SetDisplayText(wxString::FromUTF8("xyz\xc3\xa9"));
    for (bool on : m_panel->LitLeds())
    {
        EXPECT_FALSE(on);
    }
}
} // namespace
