#include "app/quintavo_frame.h"

#include "app/instrument_display.h"
#include "app/panel_note.h"
#include "app/tuner_display.h"
#include "app/view_menu.h"
#include "app/window_geometry.h"
#include "audio/reference_tone.h"
#include "core/reference_sounds.h"

#include "core/app_settings.h"
#include "core/settings_check.h"
#include "core/settings_defaults.h"
#include "core/settings_file.h"
#include "core/shown_number.h"
#include "core/tuning_choice.h"
#include "core/version.h"
#include "dialogs/about_dialog.h"
#include "dialogs/algorithm_settings.h"
#include "dialogs/audio_settings.h"
#include "dialogs/instrument_settings.h"
#include "dialogs/program_icon.h"
#include "dialogs/tuner_settings.h"
#include "tuning/tuning_names.h"
#include "widgets/led_bar_graph.h"
#include "widgets/readout.h"
#include "widgets/string_row.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/icon.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

#include <algorithm>
#include <cstdio>

namespace
{
// Control and menu ids, drawn once per process from the toolkit's generator.
struct FrameIds
{
    const wxWindowID levelBar = wxNewId();
    const wxWindowID levelText = wxNewId();
    const wxWindowID unitText = wxNewId();
    const wxWindowID startButton = wxNewId();
    const wxWindowID stopButton = wxNewId();
    const wxWindowID menuQuit = wxNewId();
    const wxWindowID menuTuner = wxNewId();
    const wxWindowID menuAlgorithm = wxNewId();
    const wxWindowID menuAbout = wxNewId();
    const wxWindowID menuAudio = wxNewId();
    const wxWindowID menuInstrument = wxNewId();
    const wxWindowID menuReferenceTone = wxNewId();
    const wxWindowID statusBar = wxNewId();
};

const FrameIds& Ids()
{
    static const FrameIds ids;
    return ids;
}

constexpr int kCentred = wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL;
constexpr int kBorder = 5;

// The window face is a fixed light grey whatever the desktop theme, so the
// texts on it get a fixed dark colour too: a dark theme's light default text
// would be unreadable on it.
const wxColour kFaceColour(208, 208, 208);
const wxColour kCaptionColour(0, 0, 0);

// The LED size the panels have at the fitted window size; they grow from it
// with the window and never shrink below it.
constexpr int kBaseLedSize = 4;

const char* const kIdleText = "---";

// How long Stop waits for the audio stream to close before it leaves the
// rest to the background, and how long closing the window waits.
constexpr std::chrono::milliseconds kStopWait(1000);
constexpr std::chrono::milliseconds kCloseWait(2000);
// How long after Stop the window goes on saying "Stopping..." for a teardown
// still going on in the background. One that has not ended by then is stuck
// in the audio library, may never end, and holds nothing the next run needs:
// the window says it is idle rather than stopping for good.
constexpr int kTeardownGiveUpMs = 5000;
// How long opening the settings dialog waits for the output devices to be
// listed; without them it offers the stored choice.
constexpr std::chrono::milliseconds kOutputListingWait(500);
// How long switching the reference tone on waits for the output to open: a
// moment, like Stop, so a sound server that hangs never freezes the window.
constexpr std::chrono::milliseconds kToneOpenWait(1000);

// The level to a tenth of a decibel: as fine as a meter can be read, and a
// level that falls slowly through silence does not repaint the number with
// every update.
wxString LevelText(double level)
{
    return ShownFixed(level, 1);
}
} // namespace

QuintavoFrame::QuintavoFrame(wxWindow* parent, wxWindowID id)
    : wxFrame(parent, id, "Quintavo 0.91", wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE,
              "wxID_ANY")
{
    SetBackgroundColour(kFaceColour);
    // No window here handles idle or update-UI events, and sending them to
    // every control after each of the ~20 events a second of a measurement
    // was a large share of the window's CPU time.
    wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
    wxSizer* top = CreateControls();
    CreateMenus();
    CreateStatusBarFields();

    top->Fit(this);
    top->SetSizeHints(this);
    WidenForStatusTexts();
    m_fittedClientSize = GetClientSize();
    // What the layout needs besides the two panels, measured once on the
    // fitted layout (later the toolkit's static boxes report the size they
    // had, not the least they need).
    m_contentMinSize = GetSizer()->GetMinSize();
    // (The tuner box's own border in the window's sizer counts too.)
    m_tunerBoxExtraWidth = m_tunerBox->GetMinSize().GetWidth() -
                           m_display->PairSize(wxHORIZONTAL, kBaseLedSize).GetWidth() + 2 * kBorder;
    BindEvents();

    m_configDir = GetConfigDirectory();
    LoadSettings();
    // The views first: the least size the stored one is fitted to is theirs.
    ShowViews(WindowGeometry::ReadViews(m_configDir + WindowGeometry::kFileName));
    if (!WindowGeometry::Restore(*this, m_configDir + WindowGeometry::kFileName))
    {
        // First start: in the middle of the screen, wholly on it, rather than
        // wherever the window manager puts a window of a size it learns late.
        Centre();
    }
    FitLedsToWindow();

    SetTitle(wxString("Quintavo ") + kQuintavoVersion);
    SetUpDisplays();
    SetIcons(ProgramIcons());
    // Space or Return starts measuring at once, without reaching for the
    // mouse.
    m_startButton->SetFocus();
}

wxSizer* QuintavoFrame::CreateControls()
{
    const FrameIds& ids = Ids();
    auto* top = new wxBoxSizer(wxVERTICAL);

    m_display = std::make_unique<TunerDisplay>(this);
    m_tunerBox = m_display->Box();
    top->Add(m_tunerBox, 0, wxALL | wxEXPAND, kBorder);

    auto* levelBox = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Signal Level"));
    auto* levelBarRow = new wxBoxSizer(wxHORIZONTAL);
    m_levelBar = new wxLedBarGraph(levelBox->GetStaticBox(), ids.levelBar, wxDefaultPosition,
                                   wxDefaultSize, wxSUNKEN_BORDER);
    levelBarRow->Add(m_levelBar, 1, wxALL | wxEXPAND, kBorder);
    levelBox->Add(levelBarRow, 1, wxALL | kCentred, kBorder);
    auto* levelTextRow = new wxBoxSizer(wxHORIZONTAL);
    // Wide enough for any level the stream reports ("-123.456"), and fixed,
    // so a new level never moves anything else.
    m_levelText = new wxReadout(levelBox->GetStaticBox(), ids.levelText, "level", "-888.888",
                                "ID_STATICTEXT5");
    levelTextRow->Add(m_levelText, 1, wxALL | kCentred, kBorder);
    levelBox->Add(levelTextRow, 0, wxALL | kCentred, kBorder);
    auto* unitRow = new wxBoxSizer(wxHORIZONTAL);
    auto* unitText = new wxStaticText(levelBox->GetStaticBox(), ids.unitText, _("[dB]"),
                                      wxDefaultPosition, wxDefaultSize, 0, "ID_STATICTEXT3");
    unitRow->Add(unitText, 1, wxALL | kCentred, kBorder);
    levelBox->Add(unitRow, 0, wxALL | kCentred, kBorder);
    top->Add(levelBox, 0, wxALL | wxEXPAND, kBorder);

    auto* controlBox = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Control"));
    m_startButton =
        new wxButton(controlBox->GetStaticBox(), ids.startButton, _("&Start"), wxDefaultPosition,
                     wxDefaultSize, 0, wxDefaultValidator, "ID_BUTTON_Start");
    m_stopButton =
        new wxButton(controlBox->GetStaticBox(), ids.stopButton, _("S&top"), wxDefaultPosition,
                     wxDefaultSize, 0, wxDefaultValidator, "ID_BUTTON_Stop");
    controlBox->Add(m_startButton, 1, wxALL | kCentred, kBorder);
    controlBox->Add(m_stopButton, 1, wxALL | kCentred, kBorder);
    top->Add(controlBox, 0, wxALL | kCentred, kBorder);
    SetSizer(top);

    // Set on each text alone: the buttons keep the theme's own colours.
    std::vector<wxWindow*> captions = m_display->Captions();
    captions.insert(captions.end(),
                    {levelBox->GetStaticBox(), m_levelText, unitText, controlBox->GetStaticBox()});
    for (wxWindow* caption : captions)
    {
        caption->SetOwnForegroundColour(kCaptionColour);
    }
    return top;
}

void QuintavoFrame::CreateMenus()
{
    const FrameIds& ids = Ids();
    auto* menuBar = new wxMenuBar();
    auto* fileMenu = new wxMenu();
    fileMenu->Append(ids.menuQuit, _("&Quit\tCtrl+Q"), wxEmptyString, wxITEM_NORMAL);
    menuBar->Append(fileMenu, _("&File"));
    // "..." marks the items that open a dialog rather than act at once.
    auto* settingsMenu = new wxMenu();
    settingsMenu->Append(ids.menuTuner, _("&Tuner..."), wxEmptyString, wxITEM_NORMAL);
    settingsMenu->Append(ids.menuAlgorithm, _("&Algorithm..."), wxEmptyString, wxITEM_NORMAL);
    settingsMenu->Append(ids.menuAudio, _("A&udio Input..."), wxEmptyString, wxITEM_NORMAL);
    settingsMenu->Append(ids.menuInstrument, _("&Instrument..."), wxEmptyString, wxITEM_NORMAL);
    menuBar->Append(settingsMenu, _("S&ettings"));
    m_viewMenu = std::make_unique<ViewMenu>(
        *this, [this](const ViewChoice& views) { ShowViews(views); }, [this] { SaveHistory(); });
    menuBar->Append(m_viewMenu->Menu(), _("&View"));
    auto* toolsMenu = new wxMenu();
    m_referenceToneItem =
        toolsMenu->AppendCheckItem(ids.menuReferenceTone, _("&Reference Tone\tCtrl+R"),
                                   _("Play the string's (or the note's) target pitch"));
    menuBar->Append(toolsMenu, _("T&ools"));
    auto* infoMenu = new wxMenu();
    infoMenu->Append(ids.menuAbout, _("&About..."), wxEmptyString, wxITEM_NORMAL);
    menuBar->Append(infoMenu, _("&Info"));
    SetMenuBar(menuBar);

    // Alt-F4 closes the window through the window manager; as an
    // accelerator of its own it also quits where there is none (a kiosk
    // session) and keeps working for those used to it from the old menu.
    wxAcceleratorEntry altF4(wxACCEL_ALT, WXK_F4, ids.menuQuit);
    SetAcceleratorTable(wxAcceleratorTable(1, &altF4));
}

void QuintavoFrame::ShowViews(const ViewChoice& views)
{
    // The last view shown stays: a window showing nothing would look broken.
    if (views.panels || views.AnyExtraView())
    {
        m_display->SetViews(views);
    }
    const ViewChoice& shown = m_display->Views();
    m_viewMenu->Show(shown);
    // The strings are read only while their view shows: a strum costs
    // several times a note's analysis.
    m_run.SetStrumWanted(m_display->StrumShown());
    // The views beyond the panels take the room the window has to spare;
    // the panels alone keep the window as it always was.
    if (wxSizerItem* item = GetSizer()->GetItem(m_tunerBox))
    {
        item->SetProportion(m_display->ExtraViewShown() ? 1 : 0);
    }
    GrowToLeastClientSize();
    // Measured again once the window manager has placed the new size.
    m_decorationFixed = wxDefaultSize;
    FitLedsToWindow();
}

void QuintavoFrame::SaveHistory()
{
    wxFileDialog dialog(this, _("Save History as PNG"), wxEmptyString, "quintavo-history.png",
                        _("PNG pictures (*.png)|*.png"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
    {
        return;
    }
    const wxString path = dialog.GetPath();
    m_statusBar->SetStatusText(
        m_display->SaveHistory(path)
            ? wxString::Format(_("History saved to %s"), path)
            : wxString::Format(_("The history could not be saved to %s"), path),
        1);
}

void QuintavoFrame::CreateStatusBarFields()
{
    // The status messages (field 1) get half the bar. A message longer than
    // its field ends in an ellipsis and shows whole as the field's tooltip,
    // never cut off silently; sunken fields keep the texts apart.
    m_statusBar = new wxStatusBar(this, Ids().statusBar,
                                  wxSTB_SIZEGRIP | wxSTB_SHOW_TIPS | wxSTB_ELLIPSIZE_END |
                                      wxFULL_REPAINT_ON_RESIZE,
                                  "ID_STATUSBAR1");
    const int widths[3] = {-1, -3, -2};
    const int styles[3] = {wxSB_SUNKEN, wxSB_SUNKEN, wxSB_SUNKEN};
    m_statusBar->SetFieldsCount(3, widths);
    m_statusBar->SetStatusStyles(3, styles);
    SetStatusBar(m_statusBar);
}

void QuintavoFrame::BindEvents()
{
    const FrameIds& ids = Ids();
    Connect(ids.startButton, wxEVT_COMMAND_BUTTON_CLICKED,
            wxCommandEventHandler(QuintavoFrame::OnButtonStartClick));
    Connect(ids.stopButton, wxEVT_COMMAND_BUTTON_CLICKED,
            wxCommandEventHandler(QuintavoFrame::OnButtonStopClick));
    Connect(ids.menuQuit, wxEVT_COMMAND_MENU_SELECTED,
            wxCommandEventHandler(QuintavoFrame::OnQuit));
    Connect(ids.menuTuner, wxEVT_COMMAND_MENU_SELECTED,
            wxCommandEventHandler(QuintavoFrame::OnMenuTunerSettings));
    Connect(ids.menuAlgorithm, wxEVT_COMMAND_MENU_SELECTED,
            wxCommandEventHandler(QuintavoFrame::OnMenuAlgorithmSettings));
    Connect(ids.menuAudio, wxEVT_COMMAND_MENU_SELECTED,
            wxCommandEventHandler(QuintavoFrame::OnMenuAudioSettings));
    Connect(ids.menuAbout, wxEVT_COMMAND_MENU_SELECTED,
            wxCommandEventHandler(QuintavoFrame::OnAbout));
    Bind(wxEVT_MENU, &QuintavoFrame::OnMenuInstrumentSettings, this, ids.menuInstrument);
    Bind(wxEVT_MENU, &QuintavoFrame::OnMenuReferenceTone, this, ids.menuReferenceTone);
    Bind(wxEVT_CHAR_HOOK, &QuintavoFrame::OnCharHook, this);
    Bind(wxEVT_STRING_ROW_LOCK, &QuintavoFrame::OnStringLock, this);
    Connect(ID_MEASUREMENT_UPDATE, wxEVT_COMMAND_MENU_SELECTED,
            wxCommandEventHandler(QuintavoFrame::OnMeasurementUpdate));
    Connect(ID_LEVEL_UPDATE, wxEVT_COMMAND_MENU_SELECTED,
            wxCommandEventHandler(QuintavoFrame::OnLevelUpdate));
    Connect(ID_MEASUREMENT_ERROR, wxEVT_COMMAND_MENU_SELECTED,
            wxCommandEventHandler(QuintavoFrame::OnMeasurementError));
    Connect(ID_INPUT_LOST, wxEVT_COMMAND_MENU_SELECTED,
            wxCommandEventHandler(QuintavoFrame::OnInputLost));
    Connect(ID_INPUT_RESUMED, wxEVT_COMMAND_MENU_SELECTED,
            wxCommandEventHandler(QuintavoFrame::OnInputResumed));
    Connect(ID_INPUT_OVERFLOWS, wxEVT_COMMAND_MENU_SELECTED,
            wxCommandEventHandler(QuintavoFrame::OnInputOverflows));
    Connect(ID_MEASUREMENT_ENDED, wxEVT_COMMAND_MENU_SELECTED,
            wxCommandEventHandler(QuintavoFrame::OnMeasurementEnded));
    Connect(ID_INPUT_DEVICE, wxEVT_COMMAND_MENU_SELECTED,
            wxCommandEventHandler(QuintavoFrame::OnInputDevice));
    m_teardownOverdue.SetOwner(this);
    Bind(wxEVT_TIMER, &QuintavoFrame::OnTeardownOverdue, this, m_teardownOverdue.GetId());
    Bind(wxEVT_SIZE, &QuintavoFrame::OnSize, this);
    Bind(wxEVT_MOVE,
         [this](wxMoveEvent& event)
         {
             event.Skip();
             m_normalRect.Update(*this);
         });
    Bind(wxEVT_MAXIMIZE,
         [this](wxMaximizeEvent& event)
         {
             event.Skip();
             m_normalRect.Maximised(*this);
         });
}

void QuintavoFrame::OnSize(wxSizeEvent& event)
{
    event.Skip(); // the sizer lays out as usual
    m_normalRect.Update(*this);
    KeepClientAtLeastFitted();
    FitLedsToWindow();
}

void QuintavoFrame::KeepClientAtLeastFitted()
{
    // The minimum is set in window terms before the window is on screen, when
    // the toolkit does not yet know the window manager's title bar and
    // borders; they then come out of the client area, and the last row (Start
    // and Stop) is squashed. Once they are known (the window's size and its
    // client size differ by them), the minimum is set again in client terms
    // and a client area smaller than the layout needs is enlarged. Once per
    // decoration size, so a window manager that insists cannot start a
    // tug of war.
    if (!IsShown())
    {
        return;
    }
    const wxSize decoration = GetSize() - GetClientSize();
    if (decoration == m_decorationFixed)
    {
        return;
    }
    m_decorationFixed = decoration;
    GrowToLeastClientSize();
}

void QuintavoFrame::GrowToLeastClientSize()
{
    const wxSize least = MinClientSize();
    SetMinClientSize(least);
    const wxSize client = GetClientSize();
    if (client.GetWidth() < least.GetWidth() || client.GetHeight() < least.GetHeight())
    {
        SetClientSize(wxSize(std::max(client.GetWidth(), least.GetWidth()),
                             std::max(client.GetHeight(), least.GetHeight())));
    }
}

wxSize QuintavoFrame::MinClientSize() const
{
    const wxSize row = m_display->RowSize(kBaseLedSize);
    const wxSize views = m_display->ExtraViewsSize();
    // Without the panels the window is as wide as it was fitted, and lower
    // by the room they took.
    const int panels =
        m_display->Views().panels ? 0 : m_display->PanelsSize(kBaseLedSize).GetHeight();
    return wxSize(std::max({m_fittedClientSize.GetWidth(), row.GetWidth() + m_tunerBoxExtraWidth,
                            views.GetWidth() + m_tunerBoxExtraWidth}),
                  m_fittedClientSize.GetHeight() - panels + row.GetHeight() + views.GetHeight());
}

void QuintavoFrame::FitLedsToWindow()
{
    // The space the window has beyond its fitted size goes to the two
    // panels: their LEDs grow by whole pixels, square, so the panels keep
    // their shape, as far as the window allows, so a note can be read from a
    // music stand. Side by side they can use a wide window, one over the
    // other a tall one; whichever gives the larger LEDs is taken.
    const wxSize client = GetClientSize();
    if (client.GetWidth() <= 0 || client.GetHeight() <= 0)
    {
        return;
    }
    const int side = LargestLedFitting(wxHORIZONTAL, client);
    const int stacked = LargestLedFitting(wxVERTICAL, client);
    const int orientation = stacked > side ? wxVERTICAL : wxHORIZONTAL;
    m_display->SetLedSize(std::max(side, stacked), orientation);
    Layout();
}

int QuintavoFrame::LargestLedFitting(int orientation, const wxSize& client) const
{
    // The rest of the layout is as fitted: the panels add what they need
    // beyond their fitted pair, in height, and in width once the tuner box
    // must grow for them. Never below the fitted size.
    if (!m_display->Views().panels)
    {
        return kBaseLedSize;
    }
    const wxSize base = m_display->PairSize(wxHORIZONTAL, kBaseLedSize);
    const wxSize views = m_display->ExtraViewsSize();
    const auto fits = [&](int led)
    {
        const wxSize pair = m_display->PairSize(orientation, led);
        const wxSize row = m_display->RowSize(led);
        const int width = std::max(
            {m_contentMinSize.GetWidth(), pair.GetWidth() + m_tunerBoxExtraWidth,
             row.GetWidth() + m_tunerBoxExtraWidth, views.GetWidth() + m_tunerBoxExtraWidth});
        const int height = m_contentMinSize.GetHeight() + pair.GetHeight() - base.GetHeight() +
                           row.GetHeight() + views.GetHeight();
        return width <= client.GetWidth() && height <= client.GetHeight();
    };
    int low = kBaseLedSize;
    int high = std::max(kBaseLedSize, client.GetHeight() / m_display->FieldSize().GetHeight());
    while (low < high)
    {
        const int middle = (low + high + 1) / 2;
        if (fits(middle))
        {
            low = middle;
        }
        else
        {
            high = middle - 1;
        }
    }
    return low;
}

void QuintavoFrame::SetUpDisplays()
{
    m_levelBar->SetBarMode(wxLEDBAR_FROM_START);
    m_levelBar->SetMinValue(-100);
    m_levelBar->SetMaxValue(0);
    m_levelBar->SetValue(-100);

    m_levelText->SetLabel("  ---  ");
}

QuintavoFrame::~QuintavoFrame()
{
    // The settings are saved before the wait for the audio teardown, so they
    // are kept even when the sound server never lets the stream go.
    SaveSettings();
    WindowGeometry::Save(*this, m_normalRect.Get(), m_configDir + WindowGeometry::kFileName,
                         m_display->Views());
    // No thread starts from here on, and none reports to the window again.
    m_run.Shutdown(kCloseWait);
}

void QuintavoFrame::WidenForStatusTexts()
{
    // The fitted layout alone is narrower than the longest tuning-system
    // name needs in its status field (a third of the bar), which would
    // cut the name off; widen the frame's minimum just enough.
    int widest = 0;
    for (const char* name : TuningNames::kTuningSystemNames)
    {
        widest = std::max(widest, m_statusBar->GetTextExtent(wxGetTranslation(name)).GetWidth());
    }
    // The text's margins and the size grip, which is drawn inside the last
    // field; and the borders of the frame and of the fields around them.
    constexpr int kFieldPadding = 30;
    constexpr int kBarBorders = 32;
    const int needed = (widest + kFieldPadding) * 3 + kBarBorders; // field 2 has a third
    wxSize minSize = GetMinSize();
    if (minSize.GetWidth() < needed)
    {
        minSize.SetWidth(needed);
        SetMinSize(minSize);
        SetSize(wxSize(std::max(GetSize().GetWidth(), needed), GetSize().GetHeight()));
    }
}

std::string QuintavoFrame::GetConfigDirectory() const
{
    return GetSettingsDirectory();
}

void QuintavoFrame::LoadSettings()
{
    AppSettings& settings = AppSettings::Instance();
    // A value that cannot be read or measured with (damaged or hand-edited
    // file) takes its default and is named once, so it is neither kept
    // silently nor written back.
    const LoadedSettings loaded = LoadUsableSettings(m_configDir + kSettingsFileName);
    const std::vector<std::string>& reset = loaded.replaced;
    settings.Assign(loaded.values);
    // The Scala files are read afresh at every start; one that is gone or
    // damaged is named, and equal temperament stands in for it.
    wxString scale = ShownScalaLoadProblem(LoadSettingsScale(settings));
    if (!scale.empty())
    {
        // TRANSLATORS: %s names the Scala file and what is wrong with it.
        scale = wxString::Format(_("Scala scale not used, equal temperament instead: %s"), scale);
    }
    ApplyInstrument();
    // Said once, here: closing then neither waits nor asks.
    if (!CanKeepSettingsIn(m_configDir))
    {
        m_statusBar->SetStatusText(
            wxString::Format(_("Settings will not be kept: cannot write to %s"),
                             wxString::FromUTF8(m_configDir)),
            0);
    }
    if (reset.empty())
    {
        m_statusBar->SetStatusText(scale.empty() ? _("Idle state.") : scale, 1);
        return;
    }
    wxString keys;
    for (const std::string& key : reset)
    {
        keys << (keys.empty() ? "" : ", ") << wxString::FromUTF8(key);
    }
    m_statusBar->SetStatusText(
        wxString::Format(_("Unusable settings replaced by their defaults: %s"), keys) +
            (scale.empty() ? wxString() : " | " + scale),
        1);
}

void QuintavoFrame::SaveSettings() const
{
    SaveSettingsFile(m_configDir + kSettingsFileName, AppSettings::Instance());
}

void QuintavoFrame::OnButtonStartClick(wxCommandEvent&)
{
    if (m_run.GetState() == MeasurementRun::State::Measuring)
    {
        return;
    }
    const StatusText problem = m_run.Start();
    if (!problem.empty())
    {
        m_statusBar->SetStatusText(Translated(problem), 1);
        return;
    }
    m_showingStopping = false;
    m_teardownOverdue.Stop();
    m_statusBar->SetStatusText(_("Processing state..."), 1);
}

void QuintavoFrame::OnButtonStopClick(wxCommandEvent&)
{
    if (m_run.GetState() != MeasurementRun::State::Measuring)
    {
        return;
    }
    // A stream that takes longer than a moment to close (a sound server
    // that hangs) is left to finish in the background: the window stays
    // responsive and learns of the end from ID_MEASUREMENT_ENDED.
    m_showingStopping = m_run.Stop(kStopWait) == MeasurementRun::State::Stopping;
    if (m_showingStopping)
    {
        m_teardownOverdue.StartOnce(kTeardownGiveUpMs);
    }
    ShowIdle();
    m_statusBar->SetStatusText(wxEmptyString, 0);
    m_statusBar->SetStatusText(m_showingStopping ? _("Stopping...") : _("Idle state."), 1);
}

void QuintavoFrame::ShowIdle()
{
    m_display->ShowIdle(m_lockedString);
    m_levelText->SetLabel(kIdleText);
    m_levelBar->SetValue(-100);
}

void QuintavoFrame::OnQuit(wxCommandEvent&)
{
    Close();
}

// The dialogs edit the settings record directly; their modal result does not
// matter. A running measurement goes on while one is open and follows the
// record once it closes.
void QuintavoFrame::OnMenuTunerSettings(wxCommandEvent&)
{
    auto* dialog = new TunerSettings(nullptr);
    dialog->ShowModal();
    // However it was closed: Default Settings acts at once, without Ok. The
    // strings' targets follow the tuning system too.
    ApplyInstrument();
    dialog->Destroy();
    HandSettingsToRun();
}

void QuintavoFrame::HandSettingsToRun()
{
    // Handed over however the dialog was closed, for the same reason; the
    // run ignores what it already measures with.
    const StatusText refused = m_run.ApplySettings(AppSettings::Instance());
    if (!refused.empty())
    {
        m_statusBar->SetStatusText(Translated(refused), 1);
    }
    else if (m_showingRefused && m_run.GetState() == MeasurementRun::State::Measuring)
    {
        m_statusBar->SetStatusText(_("Processing state..."), 1);
    }
    m_showingRefused = !refused.empty();
}

void QuintavoFrame::ShowTuningSystem()
{
    // Stored in English, shown in the user's language.
    wxString text = ShownTuningSystem(AppSettings::Instance());
    const wxString transposition = m_instrument->TranspositionText();
    if (!transposition.empty())
    {
        text += " | " + transposition;
    }
    m_statusBar->SetStatusText(text, 2);
}

void QuintavoFrame::ApplyInstrument()
{
    const SettingsValues& settings = AppSettings::Instance();
    m_instrument = std::make_unique<InstrumentDisplay>(settings);
    m_display->SetNoteNames(InstrumentOf(settings));
    ShowTuningSystem();
    const std::vector<wxString>& labels = m_instrument->StringLabels();
    StringRow& row = m_display->Row();
    if (labels != row.GetStrings())
    {
        // Other strings: a lock on one of the old ones means nothing now.
        row.SetStrings(labels);
        LockString(-1);
        m_lastString = -1;
        row.Show(!labels.empty());
        // The row needs room: the least size grows (or shrinks) with it.
        m_decorationFixed = wxDefaultSize;
        KeepClientAtLeastFitted();
        FitLedsToWindow();
    }
    m_viewMenu->EnableStrum(TunerDisplay::CanShowStrum(labels.size()));
    const bool strumWasShown = m_display->StrumShown();
    m_display->SetStrumStrings(labels, settings.InTuneCents);
    if (m_display->Views().strum && m_display->StrumShown() != strumWasShown)
    {
        // The strum view comes or goes with the instrument's strings.
        ShowViews(m_display->Views());
    }
    if (m_referenceTone && m_referenceTone->IsPlaying())
    {
        StartReferenceTone();
    }
}

void QuintavoFrame::OnMenuInstrumentSettings(wxCommandEvent&)
{
    // The output devices are listed on a thread of their own (a sound server
    // may hang); the dialog waits for them only a moment.
    if (!m_referenceTone)
    {
        m_referenceTone = std::make_unique<ReferenceTone>();
    }
    std::optional<std::vector<std::string>> outputs;
    const auto listing = m_referenceTone->ListOutputDevices();
    if (listing.valid() && listing.wait_for(kOutputListingWait) == std::future_status::ready)
    {
        outputs = listing.get();
    }
    auto* dialog = new InstrumentSettings(nullptr, outputs);
    dialog->ShowModal();
    dialog->Destroy();
    ApplyInstrument();
    HandSettingsToRun();
}

void QuintavoFrame::OnCharHook(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    int number = -1;
    if (key >= '0' && key <= '9')
    {
        number = key - '0';
    }
    else if (key >= WXK_NUMPAD0 && key <= WXK_NUMPAD9)
    {
        number = key - WXK_NUMPAD0;
    }
    // Only plain digits, and only with strings to lock: everything else
    // goes on to the focused control as usual.
    StringRow& row = m_display->Row();
    if (number < 0 || event.GetModifiers() != wxMOD_NONE || row.GetStrings().empty() ||
        !row.LockFromKey(number))
    {
        event.Skip();
    }
}

void QuintavoFrame::OnStringLock(wxCommandEvent& event)
{
    LockString(event.GetInt());
}

void QuintavoFrame::LockString(int index)
{
    m_lockedString = index;
    m_run.LockString(index);
    if (m_referenceTone && m_referenceTone->IsPlaying())
    {
        StartReferenceTone();
    }
}

void QuintavoFrame::OnMenuReferenceTone(wxCommandEvent& event)
{
    if (event.IsChecked())
    {
        StartReferenceTone();
    }
    else
    {
        StopReferenceTone();
    }
}

void QuintavoFrame::StartReferenceTone()
{
    if (!m_referenceTone)
    {
        m_referenceTone = std::make_unique<ReferenceTone>();
    }
    const AppSettings& settings = AppSettings::Instance();
    ReferenceToneParams params;
    params.frequencyHz = m_instrument->ReferenceFrequency(
        m_lockedString >= 0 ? m_lockedString : m_lastString, m_lastHz);
    params.volume = settings.ReferenceVolume / 100.0;
    params.sound = settings.ReferenceSound == ReferenceSounds::kSoft ? ToneGenerator::Sound::Soft
                                                                     : ToneGenerator::Sound::Sine;
    params.deviceName = settings.OutputDevice;
    const StatusText problem = m_referenceTone->Start(params, kToneOpenWait);
    if (!problem.empty())
    {
        m_referenceToneItem->Check(false);
        m_statusBar->SetStatusText(
            wxString::Format(_("No reference tone: %s"), Translated(problem)), 1);
        return;
    }
    m_referenceToneItem->Check(true);
    m_statusBar->SetStatusText(
        wxString::Format(_("Reference tone: %s Hz"), ShownFixed(params.frequencyHz, 2)), 0);
}

void QuintavoFrame::StopReferenceTone()
{
    if (m_referenceTone)
    {
        m_referenceTone->Stop();
    }
    m_referenceToneItem->Check(false);
    m_statusBar->SetStatusText(wxEmptyString, 0);
}

void QuintavoFrame::OnMenuAlgorithmSettings(wxCommandEvent&)
{
    auto* dialog = new AlgorithmSettings(nullptr);
    dialog->ShowModal();
    dialog->Destroy();
    HandSettingsToRun();
}

void QuintavoFrame::OnMenuAudioSettings(wxCommandEvent&)
{
    // The list is asked afresh each time, on a thread of the run's: the
    // audio library can hang in a sound server that does not answer, and
    // the dialog waits for it only so long.
    auto* dialog = new AudioSettings(nullptr, m_run.ListInputDevices());
    dialog->ShowModal();
    dialog->Destroy();
    HandSettingsToRun();
}

void QuintavoFrame::OnAbout(wxCommandEvent&)
{
    auto* dialog = new AboutDialog(nullptr);
    dialog->ShowModal();
    dialog->Destroy();
}

// Results queued before a Stop or a loss can arrive after it; they are
// dropped so the idle display stays idle.
void QuintavoFrame::OnMeasurementUpdate(wxCommandEvent& event)
{
    if (!m_run.IsCurrent(event))
    {
        return;
    }
    const Reading reading = m_run.GetReading();
    m_display->Show(reading, *m_instrument, m_lockedString);
    if (reading.string.index >= 0 && !reading.string.far)
    {
        m_lastString = reading.string.index;
    }
    if (reading.frequencyHz > 0.0 && !reading.held)
    {
        m_lastHz = reading.frequencyHz;
    }
    // A result comes with the level of its moment; the thread sends no
    // separate level event along with it.
    ShowLevel(reading.levelDb);
}

void QuintavoFrame::ShowLevel(double level)
{
    m_levelText->SetLabel(LevelText(level));
    m_levelBar->SetValue(level);
}

void QuintavoFrame::OnLevelUpdate(wxCommandEvent& event)
{
    if (m_run.IsCurrent(event))
    {
        ShowLevel(m_run.GetReading().levelDb);
    }
}

void QuintavoFrame::OnMeasurementError(wxCommandEvent& event)
{
    if (!m_run.IsCurrent(event))
    {
        return;
    }
    m_statusBar->SetStatusText(
        wxString::Format(_("Audio input error: %s. Check the audio input; measuring starts as "
                           "soon as it works."),
                         Translated(m_run.GetErrorText())),
        1);
}

// What was shown was heard before the input went away; nothing of it may
// stay on screen as if it were current.
void QuintavoFrame::OnInputLost(wxCommandEvent& event)
{
    if (!m_run.IsCurrent(event))
    {
        return;
    }
    ShowIdle();
    const wxString reason = Translated(m_run.GetErrorText());
    m_statusBar->SetStatusText(reason.empty() ? _("Audio input lost")
                                              : wxString::Format(_("Audio input lost: %s"), reason),
                               1);
}

void QuintavoFrame::OnInputResumed(wxCommandEvent& event)
{
    if (m_run.IsCurrent(event))
    {
        m_statusBar->SetStatusText(_("Processing state..."), 1);
    }
}

void QuintavoFrame::OnInputOverflows(wxCommandEvent& event)
{
    if (!m_run.IsCurrent(event))
    {
        return;
    }
    m_statusBar->SetStatusText(
        wxString::Format(_("Processing state... (%s input overflows in 10 s: the computer is "
                           "too busy, notes may be missed)"),
                         Translated(m_run.GetErrorText())),
        1);
}

void QuintavoFrame::OnInputDevice(wxCommandEvent& event)
{
    if (m_run.IsCurrent(event))
    {
        // The device being measured, or why another one is.
        m_statusBar->SetStatusText(Translated(m_run.GetDeviceText()), 0);
    }
}

void QuintavoFrame::OnMeasurementEnded(wxCommandEvent&)
{
    // Only a teardown that Stop stopped waiting for is of interest.
    if (m_showingStopping && m_run.GetState() == MeasurementRun::State::Idle)
    {
        m_showingStopping = false;
        m_teardownOverdue.Stop();
        m_statusBar->SetStatusText(_("Idle state."), 1);
    }
}

void QuintavoFrame::OnTeardownOverdue(wxTimerEvent&)
{
    if (m_showingStopping)
    {
        m_run.GiveUpTeardown();
        m_showingStopping = false;
        m_statusBar->SetStatusText(_("Idle state."), 1);
    }
}
