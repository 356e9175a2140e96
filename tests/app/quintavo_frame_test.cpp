#include "app/quintavo_frame.h"
#include "core/app_settings.h"
#include "dialogs/about_dialog.h"
#include "support/dialog_user.h"
#include "support/file_text.h"
#include "support/temp_config_dir.h"
#include "support/window_driver.h"
#include "widgets/history_view.h"
#include "widgets/led_bar_graph.h"
#include "widgets/led_panel.h"
#include "widgets/strobe_view.h"
#include "widgets/strum_view.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <fstream>
#include <memory>
#include <set>
#include <vector>

#include <sys/resource.h>

namespace
{
template <typename T> void Collect(wxWindow* window, std::vector<T*>& found)
{
    for (wxWindow* child : window->GetChildren())
    {
        if (auto* match = dynamic_cast<T*>(child))
        {
            found.push_back(match);
        }
        Collect(child, found);
    }
}

// Panels and bars carry no window names; they are found in creation order:
// note panel before deviation panel, deviation bar before level bar.
template <typename T> std::vector<T*> All(wxWindow* window)
{
    std::vector<T*> found;
    Collect(window, found);
    return found;
}

TEST(QuintavoFrame, StartsInTheIdleState)
{
    TempConfigDir config;
    auto* frame = new QuintavoFrame(nullptr);

    EXPECT_EQ(frame->GetTitle(), "Quintavo 0.93");
    wxStatusBar* status = frame->GetStatusBar();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetName(), "ID_STATUSBAR1");
    ASSERT_EQ(status->GetFieldsCount(), 3);
    EXPECT_EQ(status->GetStatusText(0), "");
    EXPECT_EQ(status->GetStatusText(1), "Idle state.");
    EXPECT_EQ(status->GetStatusText(2), "Equal Temperament");

    const auto panels = All<wxLEDPanel>(frame);
    ASSERT_EQ(panels.size(), 2u);
    for (wxLEDPanel* panel : panels)
    {
        EXPECT_EQ(panel->GetDisplayText(), "---");
        EXPECT_EQ(panel->GetSize(), wxSize(140, 36));
        EXPECT_EQ(panel->GetLedColour(), wxColour(255, 255, 0));
    }

    wxWindow* level = wxWindow::FindWindowByName("ID_STATICTEXT5", frame);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetLabel(), "  ---  ");
    EXPECT_NE(wxWindow::FindWindowByName("ID_BUTTON_Start", frame), nullptr);
    EXPECT_NE(wxWindow::FindWindowByName("ID_BUTTON_Stop", frame), nullptr);

    const auto bars = All<wxLedBarGraph>(frame);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0]->GetBarMode(), wxLEDBAR_CENTER_ZERO);
    EXPECT_EQ(bars[0]->GetMinValue(), -50.0);
    EXPECT_EQ(bars[0]->GetMaxValue(), 50.0);
    EXPECT_EQ(bars[1]->GetBarMode(), wxLEDBAR_FROM_START);
    EXPECT_EQ(bars[1]->GetMinValue(), -100.0);
    EXPECT_EQ(bars[1]->GetMaxValue(), 0.0);
    EXPECT_EQ(bars[1]->GetValue(), -100.0);

    EXPECT_EQ(frame->GetConfigDir(), config.SettingsDir());
    delete frame;
}

TEST(QuintavoFrame, ClosingWritesTheSettingsFile)
{
    TempConfigDir config;
    auto* frame = new QuintavoFrame(nullptr);
    EXPECT_FALSE(wxFileExists(config.SettingsFile()));
    delete frame;

    const std::string text = ReadFileText(config.SettingsFile());
    EXPECT_NE(text.find("TuningMode=Equal Temperament\n"), std::string::npos);
    EXPECT_NE(text.find("NumPointsPerFrame=4096\n"), std::string::npos);
}

// The first-start file's two older sections.
const char* const kStartFile = "[TunerSettings]\nTuningBasisFrequency=440\n"
                               "TuningMode=Equal Temperament\nKeyNote=A\n";

TEST(QuintavoFrame, UnusableSettingsFromTheFileAreReplacedNamedAndNotWrittenBack)
{
    TempConfigDir config;
    wxFileName::Mkdir(config.SettingsDir(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    // A damaged file: a frame length that would ask for gigabytes, a name
    // far too long to be one, a threshold that lets nothing through and a
    // search range upside down. The good values stay.
    std::ofstream(config.SettingsFile())
        << "[TunerSettings]\nTuningBasisFrequency=442\nTuningMode=" << std::string(100000, 'x')
        << "\nKeyNote=D\n[AlgorithmSettings]\nNumPointsPerFrame=1073741824\n"
           "LevelThreshold=nan\nMinFrequency=3000\nMaxFrequency=2000\nWindow=Hamming\n";
    auto* frame = new QuintavoFrame(nullptr);

    const AppSettings& settings = AppSettings::Instance();
    EXPECT_EQ(settings.TuningBasisFrequency, 442.0);
    EXPECT_EQ(settings.KeyNote, "D");
    EXPECT_EQ(settings.Window, "Hamming");
    EXPECT_EQ(settings.TuningMode, "Equal Temperament");
    EXPECT_EQ(settings.NumPointsPerFrame, 16384);
    EXPECT_EQ(settings.LevelThreshold, -60.0);
    EXPECT_EQ(settings.MinFrequency, 60.0);
    EXPECT_EQ(settings.MaxFrequency, 1000.0);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1),
              "Unusable settings replaced by their defaults: TuningMode, NumPointsPerFrame, "
              "LevelThreshold, MaxFrequency, MinFrequency");
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(2), "Equal Temperament");
    delete frame;

    const std::string saved = ReadFileText(config.SettingsFile());
    EXPECT_NE(saved.find("TuningBasisFrequency=442\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("TuningMode=Equal Temperament\n"), std::string::npos);
    EXPECT_NE(saved.find("NumPointsPerFrame=16384\n"), std::string::npos);
    EXPECT_EQ(saved.find("nan"), std::string::npos);
    EXPECT_EQ(saved.find("xxxx"), std::string::npos);
}

// A Scala scale is read afresh at every start. Gone since the last one: the
// status bar says so, equal temperament is used, and the path is kept for
// when the file is back.
TEST(QuintavoFrame, AMissingScalaFileIsNamedAndEqualTemperamentUsed)
{
    TempConfigDir config;
    wxFileName::Mkdir(config.SettingsDir(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const std::string scale = config.SettingsDir() + "gone.scl";
    std::ofstream(config.SettingsFile())
        << kStartFile << "[TemperamentSettings]\nTemperament=Scala Scale\nScalaFile=" << scale
        << "\nCentsDecimals=1\n";
    auto* frame = new QuintavoFrame(nullptr);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1),
              "Scala scale not used, equal temperament instead: Cannot read gone.scl");
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(2), "Equal Temperament");
    EXPECT_FALSE(AppSettings::Instance().LoadedScale);
    delete frame;
    EXPECT_NE(ReadFileText(config.SettingsFile()).find("ScalaFile=" + scale + "\n"),
              std::string::npos);

    // Back again: read, and named in the status bar.
    std::ofstream(scale) << "fifths\n2\n3/2\n2/1\n";
    frame = new QuintavoFrame(nullptr);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1), "Idle state.");
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(2), "Scala Scale gone.scl");
    EXPECT_TRUE(AppSettings::Instance().LoadedScale);
    delete frame;
}
} // namespace

namespace
{
using WindowDriver::Click;
using WindowDriver::Mnemonic;

void ChooseMenu(wxFrame* frame, const char* menu, const char* item)
{
    ASSERT_TRUE(WindowDriver::ChooseMenu(frame, menu, item)) << menu << " > " << item;
}

TEST(QuintavoFrame, TunerDialogRewritesTheStatusFieldHoweverItWasClosed)
{
    TempConfigDir config;
    auto* frame = new QuintavoFrame(nullptr);
    AppSettings& settings = AppSettings::Instance();

    // Changed behind the window's back: only the dialog command shows it.
    settings.TuningMode = "Meantone Temperament";
    {
        DialogUser user;
        ChooseMenu(frame, "Settings", "Tuner...");
        EXPECT_EQ(user.shown, 1);
    }
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(2), "Meantone Temperament");

    {
        DialogUser user([](wxDialog& dialog) { Click(&dialog, "ID_BUTTON2"); }); // Default Settings
        ChooseMenu(frame, "Settings", "Tuner...");
    }
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(2), "Equal Temperament");
    EXPECT_EQ(settings.TuningMode, "Equal Temperament");
    delete frame;
}

TEST(QuintavoFrame, AlgorithmAndAboutCommandsOpenTheirDialogs)
{
    TempConfigDir config;
    auto* frame = new QuintavoFrame(nullptr);
    for (const auto& [menu, item] :
         {std::pair{"Settings", "Algorithm..."}, std::pair{"Info", "About..."}})
    {
        DialogUser user;
        ChooseMenu(frame, menu, item);
        EXPECT_EQ(user.shown, 1) << item;
    }
    delete frame;
}
} // namespace

namespace
{
TEST(QuintavoFrame, MenusAndButtonsCanBeWorkedFromTheKeyboard)
{
    TempConfigDir config;
    auto* frame = new QuintavoFrame(nullptr);
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 5u);
    const char* const menus[] = {"&File", "S&ettings", "&View", "T&ools", "&Info"};
    // The Alt keys of the menu bar and the two buttons are all different, so
    // each reaches its own target rather than cycling the focus.
    std::set<wxChar> mnemonics;
    for (const char* name : {"ID_BUTTON_Start", "ID_BUTTON_Stop"})
    {
        mnemonics.insert(Mnemonic(wxWindow::FindWindowByName(name, frame)->GetLabel()));
    }
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
    {
        mnemonics.insert(Mnemonic(bar->GetMenuLabel(i)));
    }
    EXPECT_EQ(mnemonics.size(), 2u + bar->GetMenuCount());
    EXPECT_EQ(mnemonics.count(wxChar(0)), 0u);
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
    {
        EXPECT_EQ(bar->GetMenuLabel(i), menus[i]);
        for (wxMenuItem* item : bar->GetMenu(i)->GetMenuItems())
        {
            EXPECT_TRUE(item->IsSeparator() || item->GetItemLabel().Contains("&"))
                << item->GetItemLabel();
        }
    }
    for (const char* item : {"Tuner...", "Algorithm...", "Audio Input..."})
    {
        EXPECT_NE(bar->FindMenuItem("Settings", item), wxNOT_FOUND) << item;
    }
    EXPECT_NE(bar->FindMenuItem("Info", "About..."), wxNOT_FOUND);

    // Quit acts at once: Ctrl+Q, no dots.
    wxMenuItem* quit = bar->FindItem(bar->FindMenuItem("File", "Quit"));
    ASSERT_NE(quit, nullptr);
    std::unique_ptr<wxAcceleratorEntry> accel(quit->GetAccel());
    ASSERT_NE(accel, nullptr);
    EXPECT_EQ(accel->GetFlags(), wxACCEL_CTRL);
    EXPECT_EQ(accel->GetKeyCode(), 'Q');
    bool closed = false;
    frame->Bind(wxEVT_CLOSE_WINDOW,
                [&closed](wxCloseEvent& event)
                {
                    closed = true;
                    event.Veto(); // the test deletes the window itself
                });
    ChooseMenu(frame, "File", "Quit");
    EXPECT_TRUE(closed);

    const struct
    {
        const char* name;
        const char* label;
        const char* shown;
    } buttons[] = {{"ID_BUTTON_Start", "&Start", "Start"}, {"ID_BUTTON_Stop", "S&top", "Stop"}};
    for (const auto& b : buttons)
    {
        auto* button = dynamic_cast<wxButton*>(wxWindow::FindWindowByName(b.name, frame));
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->GetLabel(), b.label);
        EXPECT_EQ(button->GetLabelText(), b.shown);
    }

    // The displays take no focus, so the first stop of the Tab order, where
    // the focus lands when the window opens, is Start. (Boxes only pass the
    // focus on to what they hold.)
    std::vector<wxWindow*> windows = All<wxWindow>(frame);
    const auto first = std::find_if(
        windows.begin(), windows.end(),
        [](wxWindow* w) { return w->GetChildren().empty() && w->CanAcceptFocusFromKeyboard(); });
    ASSERT_NE(first, windows.end());
    EXPECT_EQ((*first)->GetName(), "ID_BUTTON_Start");
    delete frame;
}

TEST(QuintavoFrame, QuitClosesTheWindowAndWritesTheSettings)
{
    TempConfigDir config;
    auto* frame = new QuintavoFrame(nullptr);
    frame->Show();
    AppSettings::Instance().TuningBasisFrequency = 443.0;
    wxWeakRef<QuintavoFrame> alive(frame);
    ChooseMenu(frame, "File", "Quit");
    // A closed frame is destroyed when the toolkit next runs idle.
    for (int i = 0; i < 100 && alive; ++i)
    {
        wxTheApp->ProcessIdle();
        wxYield();
    }
    EXPECT_FALSE(alive) << "the window is still open";
    EXPECT_NE(ReadFileText(config.SettingsFile()).find("TuningBasisFrequency=443\n"),
              std::string::npos);
    if (alive)
    {
        delete frame;
    }
}

// A settings directory that cannot take the files (the name taken by a
// file, a full disk): the start says so once in the status bar, and closing
// neither waits for Ok on a toolkit message box nor keeps the window alive.
TEST(QuintavoFrame, AnUnusableSettingsDirectoryIsNamedOnceAndClosingAsksNothing)
{
    for (const bool dirIsAFile : {true, false})
    {
        SCOPED_TRACE(dirIsAFile ? "Quintavo is a file" : "full disk");
        TempConfigDir config;
        wxFileName::Mkdir(config.ConfigHome(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        const std::string dir = config.SettingsDir().substr(0, config.SettingsDir().size() - 1);
        if (dirIsAFile)
        {
            std::ofstream(dir) << "not a directory\n";
        }
        // A file-size limit makes every write fail, as on a full disk; it
        // also works for root, who ignores file permissions.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        if (!dirIsAFile)
        {
            rlimit none = saved;
            none.rlim_cur = 0;
            setrlimit(RLIMIT_FSIZE, &none);
        }

        DialogUser user;
        auto* frame = new QuintavoFrame(nullptr);
        frame->Show();
        const wxString said = frame->GetStatusBar()->GetStatusText(0);
        wxWeakRef<QuintavoFrame> alive(frame);
        ChooseMenu(frame, "File", "Quit");
        for (int i = 0; i < 100 && alive; ++i)
        {
            wxTheApp->ProcessIdle();
            wxYield();
        }
        wxLog::FlushActive();
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        if (dirIsAFile)
        {
            EXPECT_TRUE(said.StartsWith("Settings will not be kept")) << said;
            EXPECT_NE(said.Find(wxString::FromUTF8(dir)), wxNOT_FOUND) << said;
        }
        EXPECT_FALSE(alive) << "the window is still open";
        EXPECT_EQ(user.shown, 0) << "a dialog box waited for the user";
        if (alive)
        {
            delete frame;
        }
    }
}

// Relative luminance and contrast ratio as the accessibility guidelines
// define them.
double Luminance(const wxColour& colour)
{
    const auto channel = [](unsigned char value)
    {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.Red()) + 0.7152 * channel(colour.Green()) +
           0.0722 * channel(colour.Blue());
}

double Contrast(const wxColour& a, const wxColour& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(QuintavoFrame, CaptionsContrastWithTheFaceInAnyTheme)
{
    ASSERT_GT(Contrast(*wxBLACK, *wxWHITE), 20.9); // the formula itself
    TempConfigDir config;
    auto* frame = new QuintavoFrame(nullptr);
    const wxColour face = frame->GetBackgroundColour();
    std::vector<wxWindow*> captions;
    for (const char* name :
         {"ID_STATICTEXT1", "ID_STATICTEXT2", "ID_STATICTEXT3", "ID_STATICTEXT5"})
    {
        captions.push_back(wxWindow::FindWindowByName(name, frame));
        ASSERT_NE(captions.back(), nullptr) << name;
    }
    const auto boxes = All<wxStaticBox>(frame);
    ASSERT_EQ(boxes.size(), 3u);
    captions.insert(captions.end(), boxes.begin(), boxes.end());
    for (wxWindow* caption : captions)
    {
        SCOPED_TRACE(caption->GetLabel());
        // Set on the control itself: a colour left to the theme is light
        // under a dark one, whatever this test's theme is.
        EXPECT_TRUE(caption->UseForegroundColour());
        EXPECT_GE(Contrast(caption->GetForegroundColour(), face), 4.5);
    }
    // The buttons keep the theme's colours, which match its button faces.
    EXPECT_FALSE(wxWindow::FindWindowByName("ID_BUTTON_Start", frame)->UseForegroundColour());
    delete frame;
}

TEST(QuintavoFrame, WindowSizeIsRestoredAtTheNextStart)
{
    TempConfigDir config;
    auto* frame = new QuintavoFrame(nullptr);
    const wxSize fitted = frame->GetSize();
    const wxSize larger(fitted.GetWidth() + 150, fitted.GetHeight() + 90);
    frame->SetSize(larger);
    delete frame;

    frame = new QuintavoFrame(nullptr);
    EXPECT_EQ(frame->GetSize(), larger);
    delete frame;
    // The settings file keeps its own keys only.
    EXPECT_EQ(ReadFileText(config.SettingsFile()).find("Width"), std::string::npos);
}

void Resize(wxFrame* frame, const wxSize& clientSize)
{
    frame->SetClientSize(clientSize);
    // A hidden window gets no size event from the toolkit; a shown one does.
    wxSizeEvent event(frame->GetSize(), frame->GetId());
    event.SetEventObject(frame);
    frame->ProcessWindowEvent(event);
}

// A large window is mostly note and deviation: on a tall one the panels go
// one over the other, so they take the height as well as the width, always
// whole inside the window and in their own shape.
TEST(QuintavoFrame, LedPanelsTakeTheHeightOfALargeWindowToo)
{
    TempConfigDir config;
    auto* frame = new QuintavoFrame(nullptr);
    const auto panels = All<wxLEDPanel>(frame);
    ASSERT_EQ(panels.size(), 2u);
    const wxSize base = panels[0]->GetSize();
    for (const wxSize client : {wxSize(1200, 800), wxSize(1280, 1000), wxSize(800, 1000)})
    {
        SCOPED_TRACE(wxString::Format("%dx%d", client.GetWidth(), client.GetHeight()));
        Resize(frame, client);
        double area = 0;
        for (wxLEDPanel* panel : panels)
        {
            const wxRect rect = panel->GetRect();
            const wxRect inFrame(frame->ScreenToClient(panel->GetScreenPosition()), rect.GetSize());
            EXPECT_TRUE(wxRect(frame->GetClientSize()).Contains(inFrame));
            EXPECT_EQ(rect.width * base.GetHeight(), rect.height * base.GetWidth());
            area += static_cast<double>(rect.width) * rect.height;
        }
        EXPECT_GT(area, 0.35 * client.GetWidth() * client.GetHeight());
        // Nothing else of the window is pushed out by them.
        EXPECT_LE(frame->GetSizer()->GetMinSize().GetHeight(), frame->GetClientSize().GetHeight());
    }
    delete frame;
}

TEST(QuintavoFrame, LedPanelsGrowWithTheWindowButNeverShrinkBelowTheirSize)
{
    TempConfigDir config;
    auto* frame = new QuintavoFrame(nullptr);
    const auto panels = All<wxLEDPanel>(frame);
    ASSERT_EQ(panels.size(), 2u);
    const wxSize base = panels[0]->GetSize();
    const wxSize client = frame->GetClientSize();

    Resize(frame, wxSize(client.GetWidth() * 2, client.GetHeight() * 2));
    for (wxLEDPanel* panel : panels)
    {
        const wxSize grown = panel->GetSize();
        EXPECT_GT(grown.GetWidth(), base.GetWidth());
        EXPECT_EQ(grown.GetWidth() * base.GetHeight(), grown.GetHeight() * base.GetWidth())
            << "the aspect is kept";
        // Both fit side by side in the window.
        EXPECT_LE(panel->GetRect().GetRight(), frame->GetClientSize().GetWidth());
    }

    // Wide but not taller: the height limits the growth.
    Resize(frame, wxSize(client.GetWidth() * 3, client.GetHeight()));
    EXPECT_EQ(panels[0]->GetSize(), base);
    Resize(frame, client);
    EXPECT_EQ(panels[0]->GetSize(), base);
    delete frame;
}
} // namespace

namespace
{
// True when two pictures have the same size and the same colour and opacity
// in every pixel.
bool SamePicture(const wxImage& a, const wxImage& b)
{
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize() || a.HasAlpha() != b.HasAlpha())
    {
        return false;
    }
    const std::size_t pixels = static_cast<std::size_t>(a.GetWidth()) * a.GetHeight();
    if (!std::equal(a.GetData(), a.GetData() + 3 * pixels, b.GetData()))
    {
        return false;
    }
    return !a.HasAlpha() || std::equal(a.GetAlpha(), a.GetAlpha() + pixels, b.GetAlpha());
}

// The launcher's icon (the PNGs the desktop installs), the window's icon and
// the About dialog's logo are one picture at every size.
TEST(QuintavoFrame, OneIconForLauncherWindowAndAbout)
{
    TempConfigDir config;
    auto* frame = new QuintavoFrame(nullptr);
    const wxIconBundle icons = frame->GetIcons();
    EXPECT_GE(icons.GetIconCount(), 6u);
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
    {
        SCOPED_TRACE(size);
        const std::string installed = std::string(QUINTAVO_DATA_BUILD_DIR) + "/icons/" +
                                      std::to_string(size) + "x" + std::to_string(size) +
                                      "/org.example.quintavo.Quintavo.png";
        const wxImage launcher(wxString::FromUTF8(installed), wxBITMAP_TYPE_PNG);
        ASSERT_TRUE(launcher.IsOk()) << installed;
        const wxIcon icon = icons.GetIconOfExactSize(wxSize(size, size));
        ASSERT_TRUE(icon.IsOk());
        wxBitmap windowIcon;
        windowIcon.CopyFromIcon(icon);
        EXPECT_TRUE(SamePicture(windowIcon.ConvertToImage(), launcher));
        if (size == 64)
        {
            AboutDialog about(frame);
            const wxBitmap logo = dynamic_cast<wxStaticBitmap*>(
                                      wxWindow::FindWindowByName("ID_STATICBITMAP1", &about))
                                      ->GetBitmap();
            EXPECT_TRUE(SamePicture(logo.ConvertToImage(), launcher));
        }
    }
    delete frame;
}
} // namespace

namespace
{
// Picks an item of the View menu as a click would: the item's new check
// state comes with the event.
void PickView(wxFrame* frame, const wxString& label, bool checked)
{
    const int id = frame->GetMenuBar()->FindMenuItem("View", label);
    ASSERT_NE(id, wxNOT_FOUND) << label;
    wxCommandEvent pick(wxEVT_MENU, id);
    pick.SetInt(checked ? 1 : 0);
    frame->ProcessWindowEvent(pick);
}

bool Checked(wxFrame* frame, const wxString& label)
{
    wxMenuBar* bar = frame->GetMenuBar();
    return bar->FindItem(bar->FindMenuItem("View", label))->IsChecked();
}
} // namespace

// The panels alone at first start; the strobe and the history come with the
// View menu, the window grows to show them, never loses its last view, and
// the next start shows what the last one did.
TEST(QuintavoFrame, ViewsAreChosenFromTheViewMenuAndComeBackAtTheNextStart)
{
    TempConfigDir config;
    auto* frame = new QuintavoFrame(nullptr);
    frame->Show();
    const auto strobe = [&] { return All<StrobeView>(frame).at(0); };
    const auto history = [&] { return All<HistoryView>(frame).at(0); };
    const auto panel = [&] { return All<wxLEDPanel>(frame).at(0); };
    EXPECT_TRUE(Checked(frame, "LED Panels"));
    EXPECT_FALSE(strobe()->IsShown());
    EXPECT_FALSE(history()->IsShown());
    const int firstHeight = frame->GetClientSize().GetHeight();

    PickView(frame, "Strobe", true);
    EXPECT_TRUE(strobe()->IsShown());
    EXPECT_TRUE(panel()->IsShown());
    EXPECT_TRUE(Checked(frame, "Strobe"));
    EXPECT_GT(frame->GetClientSize().GetHeight(), firstHeight) << "room for the strobe";
    EXPECT_GE(strobe()->GetSize().GetHeight(), strobe()->GetBestSize().GetHeight());

    PickView(frame, "LED Panels", false);
    PickView(frame, "History", true);
    PickView(frame, "Strobe", false);
    EXPECT_FALSE(panel()->IsShown());
    EXPECT_FALSE(strobe()->IsShown());
    EXPECT_TRUE(history()->IsShown());
    // The only view left cannot be switched off.
    PickView(frame, "History", false);
    EXPECT_TRUE(history()->IsShown());
    EXPECT_TRUE(Checked(frame, "History"));
    PickView(frame, "History by Frequency", true);
    PickView(frame, "30 s", true);
    EXPECT_EQ(history()->GetScale(), HistoryScale::Frequency);
    EXPECT_EQ(history()->GetSpanSeconds(), 30.0);
    delete frame;

    // The settings file keeps exactly its keys: the views live in the
    // window file.
    EXPECT_EQ(ReadFileText(config.SettingsFile()).find("Strobe"), std::string::npos);
    auto* again = new QuintavoFrame(nullptr);
    const std::vector<HistoryView*> histories = All<HistoryView>(again);
    ASSERT_EQ(histories.size(), 1u);
    EXPECT_TRUE(histories[0]->IsShown());
    EXPECT_EQ(histories[0]->GetScale(), HistoryScale::Frequency);
    EXPECT_EQ(histories[0]->GetSpanSeconds(), 30.0);
    EXPECT_FALSE(All<wxLEDPanel>(again).at(0)->IsShown());
    EXPECT_FALSE(All<StrobeView>(again).at(0)->IsShown());
    EXPECT_TRUE(Checked(again, "History"));
    EXPECT_FALSE(Checked(again, "LED Panels"));
    delete again;
}

// The strum view needs strings to show: greyed in the chromatic tuner, one
// column per string once an instrument is chosen, and kept in the window
// file like the other views. Chosen as the only view, it leaves the panels
// showing when the instrument goes back to the chromatic tuner.
TEST(QuintavoFrame, TheStrumViewShowsTheInstrumentsStrings)
{
    TempConfigDir config;
    auto* frame = new QuintavoFrame(nullptr);
    frame->Show();
    wxMenuBar* bar = frame->GetMenuBar();
    const int strumItem = bar->FindMenuItem("View", "Strum");
    ASSERT_NE(strumItem, wxNOT_FOUND);
    EXPECT_FALSE(bar->IsEnabled(strumItem)) << "the chromatic tuner has no strings";
    delete frame;

    wxFileName::Mkdir(config.SettingsDir(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    std::ofstream(config.SettingsFile()) << "[InstrumentSettings]\nInstrument=Ukulele (standard)\n";
    frame = new QuintavoFrame(nullptr);
    frame->Show();
    bar = frame->GetMenuBar();
    ASSERT_TRUE(bar->IsEnabled(bar->FindMenuItem("View", "Strum")));
    PickView(frame, "Strum", true);
    PickView(frame, "LED Panels", false);
    StrumView* strum = All<StrumView>(frame).at(0);
    EXPECT_TRUE(strum->IsShown());
    EXPECT_FALSE(All<wxLEDPanel>(frame).at(0)->IsShown());
    std::vector<wxString> names;
    for (const StrumColumn& column : strum->GetColumns())
    {
        names.push_back(column.name);
        EXPECT_FALSE(column.sounding) << "nothing measured yet";
    }
    EXPECT_EQ(names, (std::vector<wxString>{"G4", "C4", "E4", "A4"}));
    delete frame;

    auto* again = new QuintavoFrame(nullptr);
    again->Show();
    EXPECT_TRUE(All<StrumView>(again).at(0)->IsShown());
    EXPECT_TRUE(Checked(again, "Strum"));
    // Back to the chromatic tuner: the strum view goes, and the panels show
    // rather than nothing.
    AppSettings::Instance().Instrument = "Chromatic";
    wxCommandEvent tuner(wxEVT_MENU, again->GetMenuBar()->FindMenuItem("Settings", "Tuner..."));
    DialogUser ok([](wxDialog& dialog) { dialog.EndModal(wxID_OK); });
    again->ProcessWindowEvent(tuner);
    EXPECT_FALSE(All<StrumView>(again).at(0)->IsShown());
    EXPECT_TRUE(All<wxLEDPanel>(again).at(0)->IsShown());
    delete again;
}
