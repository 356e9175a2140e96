#include "widgets/string_row.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <string>
#include <vector>

namespace
{
const std::vector<wxString> kGuitar = {"E2", "A2", "D3", "G3", "B3", "E4"};

// What a pixel looks like, coarsely: the row promises colours by meaning
// (the panels' yellow and green, dimmed when held, a dark idle cell, a cyan
// lock), not exact values.
enum class Shade
{
    Dark,
    Yellow,
    Green,
    DimYellow,
    DimGreen,
    Cyan,
    Other
};

Shade ShadeOf(const wxImage& image, const wxPoint& p)
{
    const int r = image.GetRed(p.x, p.y);
    const int g = image.GetGreen(p.x, p.y);
    const int b = image.GetBlue(p.x, p.y);
    if (r < 100 && g < 100 && b < 100)
    {
        return Shade::Dark;
    }
    if (r > 200 && g > 200 && b < 60)
    {
        return Shade::Yellow;
    }
    if (g > 200 && r < 60 && b < 60)
    {
        return Shade::Green;
    }
    if (r > 100 && r < 200 && std::abs(r - g) < 20 && b < 40)
    {
        return Shade::DimYellow;
    }
    if (g >= 100 && g < 200 && r < 40 && b < 40)
    {
        return Shade::DimGreen;
    }
    if (g > 200 && b > 200 && r < 60)
    {
        return Shade::Cyan;
    }
    return Shade::Other;
}

StringRowReading Sounding(int index, double cents, bool held = false, double inTuneCents = 1.0)
{
    StringRowReading reading;
    reading.sounding = index;
    reading.cents = cents;
    reading.held = held;
    reading.inTuneCents = inTuneCents;
    return reading;
}

class StringRowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "string row test");
        m_row = new StringRow(m_frame, wxID_ANY);
        m_row->SetStrings(kGuitar);
        m_frame->Bind(wxEVT_STRING_ROW_LOCK,
                      [this](wxCommandEvent& event) { m_locks.push_back(event.GetInt()); });
    }
    void TearDown() override { delete m_frame; }

    wxImage Paint() const
    {
        const wxSize size = m_row->GetSize();
        wxBitmap bitmap(size.GetWidth(), size.GetHeight(), 24);
        {
            wxMemoryDC dc(bitmap);
            m_row->Render(dc);
        }
        return bitmap.ConvertToImage();
    }

    // Inside the cell, beside its texts.
    wxPoint CellFill(int index) const
    {
        const wxRect cell = m_row->CellRect(index);
        return wxPoint(cell.GetLeft() + 1, cell.GetTop() + cell.GetHeight() / 2);
    }
    // Just outside the cell, in the gap where the lock frame goes.
    wxPoint BesideCell(int index) const
    {
        const wxRect cell = m_row->CellRect(index);
        return wxPoint(cell.GetLeft() - 1, cell.GetTop() + cell.GetHeight() / 2);
    }

    void Click(const wxPoint& at)
    {
        wxMouseEvent click(wxEVT_LEFT_DOWN);
        click.SetPosition(at);
        click.SetEventObject(m_row);
        m_row->ProcessWindowEvent(click);
    }

    wxFrame* m_frame = nullptr;
    StringRow* m_row = nullptr;
    std::vector<int> m_locks;
};

// Only the sounding string lights: yellow while out of tune with the way to
// turn the peg, green within the tolerance (its edge included), dimmed when
// held; a reading far from the locked string or near none lights nothing.
TEST_F(StringRowTest, SoundingStringLightsByTuningState)
{
    StringRowReading far;
    far.sounding = 3;
    far.locked = 3;
    far.far = true;
    far.farText = "far from G3";
    StringRowReading none;
    none.noString = true;

    const struct
    {
        const char* what;
        StringRowReading reading;
        int litIndex;
        Shade lit;
        std::string status;
    } cases[] = {
        {"flat", Sounding(1, -8.0), 1, Shade::Yellow, "Tune up"},
        {"sharp", Sounding(4, 12.0), 4, Shade::Yellow, "Tune down"},
        {"just out", Sounding(1, 1.01), 1, Shade::Yellow, "Tune down"},
        {"in tune", Sounding(1, 0.4), 1, Shade::Green, "In tune"},
        {"at the edge", Sounding(0, -1.0), 0, Shade::Green, "In tune"},
        {"wider tolerance", Sounding(5, 2.5, false, 3.0), 5, Shade::Green, "In tune"},
        {"held flat", Sounding(2, -20.0, true), 2, Shade::DimYellow, "Tune up"},
        {"held in tune", Sounding(2, 0.0, true), 2, Shade::DimGreen, "In tune"},
        {"far", far, -1, Shade::Dark, "far from G3"},
        {"no string", none, -1, Shade::Dark, ""},
        {"silence", StringRowReading{}, -1, Shade::Dark, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_row->SetReading(c.reading);
        const wxImage image = Paint();
        for (int i = 0; i < static_cast<int>(kGuitar.size()); ++i)
        {
            EXPECT_EQ(ShadeOf(image, CellFill(i)), i == c.litIndex ? c.lit : Shade::Dark)
                << "string " << i;
        }
        if (!c.status.empty())
        {
            EXPECT_EQ(m_row->GetStatusText(), c.status);
        }
        else if (c.reading.noString)
        {
            EXPECT_FALSE(m_row->GetStatusText().empty()) << "no string is said, not left blank";
        }
        else
        {
            EXPECT_TRUE(m_row->GetStatusText().empty());
        }
        // Whatever is said is drawn: the status line is not all black.
        const wxRect line = m_row->StatusRect();
        bool drawn = false;
        for (int y = line.GetTop(); y <= line.GetBottom() && !drawn; ++y)
        {
            for (int x = line.GetLeft(); x <= line.GetRight() && !drawn; ++x)
            {
                drawn = ShadeOf(image, wxPoint(x, y)) != Shade::Dark;
            }
        }
        EXPECT_EQ(drawn, !m_row->GetStatusText().empty());
    }
}

// A 12-string's unison pairs sound alike: both strings of the pair light.
TEST_F(StringRowTest, StringsOfTheSameNameLightTogether)
{
    m_row->SetStrings({"E3", "E2", "A3", "A2", "D4", "D3", "G4", "G3", "B3", "B3", "E4", "E4"});
    StringRowReading reading;
    reading.sounding = 9;
    reading.cents = 0.2;
    m_row->SetReading(reading);
    const wxImage image = Paint();
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ(ShadeOf(image, CellFill(i)), i == 8 || i == 9 ? Shade::Green : Shade::Dark)
            << "string " << i;
    }
}

// The lock frames its string alone, over a lit cell as well as on a far
// reading, where the frame is all that shows which string is meant.
TEST_F(StringRowTest, LockedStringIsFramed)
{
    StringRowReading reading;
    reading.locked = 2;
    for (bool far : {false, true})
    {
        SCOPED_TRACE(far ? "far" : "sounding");
        reading.sounding = 2;
        reading.far = far;
        m_row->SetReading(reading);
        const wxImage image = Paint();
        for (int i = 0; i < static_cast<int>(kGuitar.size()); ++i)
        {
            const wxRect cell = m_row->CellRect(i);
            const Shade expected = i == 2 ? Shade::Cyan : Shade::Dark;
            EXPECT_EQ(ShadeOf(image, BesideCell(i)), expected) << "string " << i;
            EXPECT_EQ(ShadeOf(image, cell.GetTopLeft() - wxPoint(0, 1)), expected);
            EXPECT_EQ(ShadeOf(image, cell.GetBottomRight() + wxPoint(1, 1)), expected);
        }
    }
}

// A click on a string asks the window to lock it, a second click unlocks;
// the keys count strings from the last, as players number them.
TEST_F(StringRowTest, ClicksAndKeysLockAndUnlock)
{
    Click(CellFill(4));
    EXPECT_EQ(m_row->GetReading().locked, 4) << "the lock shows before any reading";
    Click(m_row->CellRect(4).GetBottomRight());
    Click(CellFill(0));
    // Between cells and on the status line there is nothing to click.
    Click(BesideCell(1));
    Click(m_row->StatusRect().GetTopLeft());
    EXPECT_EQ(m_locks, (std::vector<int>{4, -1, 0}));

    m_locks.clear();
    EXPECT_TRUE(m_row->LockFromKey(1));
    EXPECT_TRUE(m_row->LockFromKey(6));
    EXPECT_TRUE(m_row->LockFromKey(6));
    EXPECT_TRUE(m_row->LockFromKey(3));
    EXPECT_TRUE(m_row->LockFromKey(0));
    EXPECT_FALSE(m_row->LockFromKey(7));
    EXPECT_FALSE(m_row->LockFromKey(-1));
    EXPECT_EQ(m_locks, (std::vector<int>{5, 0, -1, 3, -1}));
}

// The row keeps in proportion with the panels' LEDs; without strings it
// takes no room and nothing can be clicked or keyed.
TEST_F(StringRowTest, SizeFollowsTheScaleAndVanishesWithoutStrings)
{
    m_row->SetScale(4);
    const wxSize base = m_row->GetBestSize();
    m_row->SetScale(8);
    const wxSize twice = m_row->GetBestSize();
    EXPECT_EQ(m_row->GetSize(), twice);
    EXPECT_GT(twice.GetWidth(), base.GetWidth() * 3 / 2);
    EXPECT_GT(twice.GetHeight(), base.GetHeight() * 3 / 2);
    // Every cell, its frame and the status line inside the control, cells
    // apart from each other.
    const wxRect whole(m_row->GetSize());
    for (int i = 0; i < static_cast<int>(kGuitar.size()); ++i)
    {
        const wxRect cell = m_row->CellRect(i);
        EXPECT_TRUE(whole.Contains(wxRect(cell).Inflate(2))) << "string " << i;
        if (i > 0)
        {
            EXPECT_GT(cell.GetLeft(), m_row->CellRect(i - 1).GetRight() + 2);
        }
    }
    EXPECT_TRUE(whole.Contains(m_row->StatusRect()));

    m_row->SetStrings({});
    EXPECT_EQ(m_row->GetBestSize().GetWidth(), 0);
    EXPECT_EQ(m_row->GetSize().GetWidth(), 0);
    EXPECT_EQ(m_row->CellAt(wxPoint(0, 0)), -1);
    EXPECT_FALSE(m_row->LockFromKey(1));
    EXPECT_FALSE(m_row->LockFromKey(0));
    EXPECT_TRUE(m_locks.empty());
}
} // namespace
