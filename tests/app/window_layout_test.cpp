// The main window as a desktop shows it: under a window manager (the test
// command runs one beside its virtual display), which adds title bars and
// enforces minimum sizes, at the first start (no saved size) and at the next,
// in each language. Every button must be tall enough for its label and every
// control must lie inside the window.
#include "app/quintavo_frame.h"
#include "app/translations.h"
#include "support/temp_config_dir.h"
#include "support/window_driver.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/statbox.h>
#include <wx/statusbr.h>
#include <wx/translation.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace
{
void CheckLayout(QuintavoFrame& frame, const char* when)
{
    SCOPED_TRACE(when);
    const wxRect client(wxPoint(0, 0), frame.GetClientSize());
    int buttons = 0;
    std::function<void(wxWindow*)> visit = [&](wxWindow* window)
    {
        for (wxWindow* child : window->GetChildren())
        {
            // The status bar lies outside the client area by design; a
            // static box's frame is drawn by the toolkit around the controls
            // it holds, which are checked themselves.
            if (!child->IsShown() || child->IsTopLevel() || child == frame.GetStatusBar() ||
                dynamic_cast<wxStaticBox*>(child) != nullptr)
            {
                if (dynamic_cast<wxStaticBox*>(child) != nullptr)
                {
                    visit(child);
                }
                continue;
            }
            const wxRect rect(frame.ScreenToClient(child->GetScreenPosition()), child->GetSize());
            EXPECT_TRUE(client.Contains(rect))
                << child->GetName() << " at " << rect.x << "," << rect.y << " " << rect.width << "x"
                << rect.height << " outside the client area " << client.width << "x"
                << client.height;
            if (auto* button = dynamic_cast<wxButton*>(child))
            {
                const wxSize text = button->GetTextExtent(wxStripMenuCodes(button->GetLabel()));
                EXPECT_GE(button->GetSize().GetHeight(), text.GetHeight()) << button->GetLabel();
                EXPECT_GE(button->GetSize().GetWidth(), text.GetWidth()) << button->GetLabel();
                ++buttons;
            }
            visit(child);
        }
    };
    visit(&frame);
    // And the window itself wholly on its screen.
    const wxRect screen = wxDisplay(&frame).GetGeometry();
    EXPECT_TRUE(screen.Contains(frame.GetRect()))
        << frame.GetRect().x << "," << frame.GetRect().y << " " << frame.GetRect().width << "x"
        << frame.GetRect().height;
    EXPECT_EQ(buttons, 2) << "Start and Stop";
}

class WindowLayoutTest : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        setenv("LANGUAGE", GetParam(), 1);
        UseUserLanguage();
    }
    void TearDown() override
    {
        wxTranslations::Set(nullptr);
        unsetenv("LANGUAGE");
    }
    TempConfigDir m_config;
};

TEST_P(WindowLayoutTest, EveryControlFitsAtTheFirstStartAndTheNext)
{
    for (const char* when : {"first start", "next start"})
    {
        auto* frame = new QuintavoFrame(nullptr);
        ASSERT_TRUE(WindowDriver::ShowAndSettle(*frame));
        CheckLayout(*frame, when);
        // Closing keeps the size for the next start.
        frame->Close(true);
        WindowDriver::RunLoop(10.0, [&] { return wxTopLevelWindows.empty(); });
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowLayoutTest, ::testing::Values("en", "de", "fr"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });
} // namespace

namespace
{
// Waits for the window manager to carry out a change of the window.
bool Settle(QuintavoFrame& frame, const std::function<bool()>& done)
{
    return WindowDriver::RunLoop(10.0, done) && WindowDriver::ShowAndSettle(frame);
}

TEST(WindowGeometryUnderAWindowManager, UnmaximisingAfterARestartGivesBackTheNormalSize)
{
    TempConfigDir config;
    auto* frame = new QuintavoFrame(nullptr);
    ASSERT_TRUE(WindowDriver::ShowAndSettle(*frame));
    const wxSize fitted = frame->GetSize();
    frame->SetSize(wxSize(fitted.GetWidth() + 120, fitted.GetHeight() + 80));
    ASSERT_TRUE(Settle(*frame, [&] { return frame->GetSize() != fitted; }));
    const wxSize normal = frame->GetSize();
    frame->Maximize(true);
    ASSERT_TRUE(Settle(*frame, [&] { return frame->IsMaximized(); }));
    ASSERT_NE(frame->GetSize(), normal);
    frame->Close(true);
    WindowDriver::RunLoop(10.0, [] { return wxTopLevelWindows.empty(); });

    frame = new QuintavoFrame(nullptr);
    ASSERT_TRUE(WindowDriver::ShowAndSettle(*frame));
    EXPECT_TRUE(frame->IsMaximized());
    frame->Maximize(false);
    ASSERT_TRUE(Settle(*frame, [&] { return !frame->IsMaximized(); }));
    EXPECT_EQ(frame->GetSize(), normal);
    frame->Close(true);
    WindowDriver::RunLoop(10.0, [] { return wxTopLevelWindows.empty(); });
}
} // namespace
