#pragma once

#include "app/window_geometry.h"
#include "audio/measurement_run.h"

#include <wx/frame.h>

#include <memory>
#include <string>

class wxButton;
class wxLEDPanel;
class wxLedBarGraph;
class wxReadout;
class wxBoxSizer;
class wxSizer;
class wxStatusBar;

// The one main window: the tuner display (note and deviation panels, the
// deviation bar), the signal level, Start/Stop, the menus and the status bar.
class QuintavoFrame : public wxFrame
{
public:
    QuintavoFrame(wxWindow* parent, wxWindowID id = wxID_ANY);
    ~QuintavoFrame() override;

    // Where the settings file lives, with a trailing separator.
    const std::string& GetConfigDir() const { return m_configDir; }

private:
    wxSizer* CreateControls();
    void CreateMenus();
    void CreateStatusBarFields();
    void BindEvents();
    void SetUpDisplays();
    void OnSize(wxSizeEvent& event);
    void FitLedsToWindow();
    // The largest LED size at which the whole layout fits `client` with the
    // panels side by side (wxHORIZONTAL) or one over the other (wxVERTICAL).
    int LargestLedFitting(int orientation, const wxSize& client) const;
    // The two captioned panels at LED size `led`, side by side or stacked.
    wxSize PairSize(int orientation, int led) const;
    void KeepClientAtLeastFitted();

    void OnButtonStartClick(wxCommandEvent& event);
    void OnButtonStopClick(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnMenuTunerSettings(wxCommandEvent& event);
    void OnMenuAlgorithmSettings(wxCommandEvent& event);
    void OnMenuAudioSettings(wxCommandEvent& event);
    // After a settings dialog: a running measurement follows the record, or
    // the status bar says why it cannot.
    void HandSettingsToRun();
    void OnAbout(wxCommandEvent& event);
    void OnMeasurementUpdate(wxCommandEvent& event);
    void OnLevelUpdate(wxCommandEvent& event);
    void OnMeasurementError(wxCommandEvent& event);
    void OnInputLost(wxCommandEvent& event);
    void OnInputResumed(wxCommandEvent& event);
    void OnInputOverflows(wxCommandEvent& event);
    void OnMeasurementEnded(wxCommandEvent& event);
    void OnInputDevice(wxCommandEvent& event);
    void ShowHeld(bool held);
    void ShowLevel(double level);
    void ShowIdle();
    void WidenForStatusTexts();
    std::string GetConfigDirectory() const;
    void LoadSettings();
    // The tuning system in the status bar.
    void ShowTuningSystem();
    void SaveSettings() const;

    wxLedBarGraph* m_levelBar = nullptr;
    wxReadout* m_levelText = nullptr;
    wxReadout* m_frequencyText = nullptr;
    wxLEDPanel* m_deviationPanel = nullptr;
    wxButton* m_stopButton = nullptr;
    wxButton* m_startButton = nullptr;
    wxStatusBar* m_statusBar = nullptr;
    wxLedBarGraph* m_deviationBar = nullptr;
    wxLEDPanel* m_notePanel = nullptr;
    // The measuring run: it starts, stops and reports; the window shows.
    MeasurementRun m_run{this};
    // The status bar says "Stopping..." until the run's teardown has ended.
    bool m_showingStopping = false;
    // The panels show a held note in their dimmed colour.
    bool m_showingHeld = false;
    // The status bar says that settings were refused, until some are taken.
    bool m_showingRefused = false;
    std::string m_configDir;
    // The client size the layout was fitted to: the LED panels grow with
    // the space beyond it.
    wxSize m_fittedClientSize;
    wxBoxSizer* m_panelPair = nullptr;
    wxSizer* m_tunerBox = nullptr;
    wxWindow* m_noteCaption = nullptr;
    wxWindow* m_deviationCaption = nullptr;
    wxSize m_contentMinSize;
    int m_tunerBoxExtraWidth = 0;
    // Where the window was last while neither maximised nor minimised: saved
    // as its size, beside the maximised state.
    WindowGeometry::NormalRect m_normalRect;
    // The window manager's decoration (window size less client size) the
    // minimum was last set for.
    wxSize m_decorationFixed;
};
