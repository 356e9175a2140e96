#include "app/window_geometry.h"
#include "support/temp_config_dir.h"

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/frame.h>

#include <climits>
#include <fstream>
#include <random>
#include <string>

namespace
{
TEST(WindowGeometry, FitToWorkAreaKeepsTheWindowOnTheScreen)
{
    const wxRect area(0, 30, 1280, 994);
    const wxSize minSize(400, 300);
    struct Case
    {
        wxRect stored;
        wxRect fitted;
    };
    const Case cases[] = {
        {{100, 100, 500, 400}, {100, 100, 500, 400}},   // fits: unchanged
        {{0, 0, INT_MAX, INT_MAX}, {0, 30, 1280, 994}}, // no larger than the area
        {{INT_MAX, INT_MIN, 500, 400}, {780, 30, 500, 400}},
        {{1200, 900, 500, 400}, {780, 624, 500, 400}}, // pulled back inside
        {{100, 100, -5, 0}, {100, 100, 400, 300}},     // no smaller than the minimum
    };
    for (const Case& c : cases)
    {
        const wxRect fitted = WindowGeometry::FitToWorkArea(c.stored, area, minSize);
        EXPECT_EQ(fitted, c.fitted)
            << c.stored.x << "," << c.stored.y << " " << c.stored.width << "x" << c.stored.height;
    }
    // A minimum larger than the screen gives way to the screen.
    EXPECT_EQ(WindowGeometry::FitToWorkArea({0, 0, 3000, 3000}, area, wxSize(2000, 2000)), area);
}

// Hand-edited and damaged files: the window always ends up on the screen,
// no larger than its work area, and garbage changes nothing.
TEST(WindowGeometry, AHostileFileNeverGivesAWindowBeyondTheScreen)
{
    TempConfigDir config;
    wxFileName::Mkdir(config.SettingsDir(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const std::string path = config.SettingsDir() + WindowGeometry::kFileName;

    std::mt19937 random(11);
    std::string noise(5u << 20, '\0');
    for (char& c : noise)
    {
        c = static_cast<char>(random());
    }
    struct Case
    {
        const char* name;
        std::string text;
        bool restored;
    };
    const Case cases[] = {
        {"huge", "[Window]\nx=0\ny=0\nw=2147483647\nh=2147483647\n", true},
        {"wide", "[Window]\nx=10\ny=10\nw=100000\nh=300\n", true},
        {"far away", "[Window]\nx=-2147483648\ny=2147483647\nw=500\nh=400\n", true},
        {"hostile decorations",
         "[Window]\nx=10\ny=10\nw=500\nh=400\ndecor_l=2147483647\ndecor_t=-99999\n"
         "decor_r=2147483647\ndecor_b=2147483647\n",
         true},
        {"garbage", "[Window]\nx=abc\ny=1e9\nw=\x01\x02\nh=99999999999\n", false},
        {"5 MB of noise", noise, false},
    };
    const wxRect area = wxDisplay(0u).GetClientArea();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::ofstream(path, std::ios::binary) << c.text;
        auto* frame = new wxFrame(nullptr, wxID_ANY, "geometry");
        frame->SetMinSize(wxSize(200, 150));
        frame->SetSize(wxRect(20, 40, 300, 200));
        EXPECT_EQ(WindowGeometry::Restore(*frame, path), c.restored);
        const wxRect rect = frame->GetRect();
        EXPECT_LE(rect.width, area.width);
        EXPECT_LE(rect.height, area.height);
        EXPECT_TRUE(area.Contains(rect))
            << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
        if (!c.restored)
        {
            EXPECT_EQ(rect, wxRect(20, 40, 300, 200));
        }
        frame->Destroy();
    }
}

TEST(WindowGeometry, SavedGeometryComesBackAndReplacesAnyOldFile)
{
    TempConfigDir config;
    wxFileName::Mkdir(config.SettingsDir(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const std::string path = config.SettingsDir() + WindowGeometry::kFileName;
    std::ofstream(path, std::ios::binary) << std::string(1 << 20, 'x');

    auto* frame = new wxFrame(nullptr, wxID_ANY, "geometry");
    frame->SetSize(wxRect(50, 60, 420, 310));
    WindowGeometry::Save(*frame, frame->GetRect(), path);
    frame->Destroy();

    auto* again = new wxFrame(nullptr, wxID_ANY, "geometry");
    ASSERT_TRUE(WindowGeometry::Restore(*again, path));
    EXPECT_EQ(again->GetSize(), wxSize(420, 310));
    again->Destroy();
}
} // namespace
