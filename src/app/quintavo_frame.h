#pragma once

#include "app/view_choice.h"
#include "app/window_geometry.h"
#include "audio/measurement_run.h"

#include <wx/frame.h>
#include <wx/timer.h>

#include <memory>
#include <string>

class InstrumentDisplay;
class ReferenceTone;
class TunerDisplay;
class ViewMenu;
class wxButton;
class wxKeyEvent;
class wxMenuItem;
class wxLedBarGraph;
class wxReadout;
class wxBoxSizer;
class wxSizer;
class wxStatusBar;

// The one main window: the tuner display (the views of TunerDisplay), the
// signal level, Start/Stop, the menus and the status bar. It chooses which
// views show and hands them the measuring run's readings.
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
    // Asks where, and writes the history there as a picture.
    void SaveHistory();
    // Shows the views chosen and fits the window to them.
    void ShowViews(const ViewChoice& views);
    void CreateStatusBarFields();
    void BindEvents();
    void SetUpDisplays();
    void OnSize(wxSizeEvent& event);
    void FitLedsToWindow();
    // The largest LED size at which the whole layout fits `client` with the
    // panels side by side (wxHORIZONTAL) or one over the other (wxVERTICAL).
    int LargestLedFitting(int orientation, const wxSize& client) const;
    void KeepClientAtLeastFitted();
    // The least client size the layout needs becomes the window's minimum,
    // and a smaller client area grows to it.
    void GrowToLeastClientSize();

    void OnButtonStartClick(wxCommandEvent& event);
    void OnButtonStopClick(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnMenuTunerSettings(wxCommandEvent& event);
    void OnMenuAlgorithmSettings(wxCommandEvent& event);
    void OnMenuAudioSettings(wxCommandEvent& event);
    void OnMenuInstrumentSettings(wxCommandEvent& event);
    void OnMenuReferenceTone(wxCommandEvent& event);
    // Keys 1-9 lock the instrument's string of that number, 0 unlocks.
    void OnCharHook(wxKeyEvent& event);
    void OnStringLock(wxCommandEvent& event);
    void LockString(int index);
    // After the tuner or the instrument settings changed: the string row,
    // the status bar and a playing reference tone follow them.
    void ApplyInstrument();
    // The reference tone on or off, at the pitch of the locked string (or
    // the one that sounded last, or the last note).
    void StartReferenceTone();
    void StopReferenceTone();
    // The least client size the layout needs: the fitted one, with the
    // string row and the views shown.
    wxSize MinClientSize() const;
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
    void OnTeardownOverdue(wxTimerEvent& event);
    void OnInputDevice(wxCommandEvent& event);
    void ShowLevel(double level);
    void ShowIdle();
    void WidenForStatusTexts();
    std::string GetConfigDirectory() const;
    void LoadSettings();
    // The tuning system, and a transposition or capo, in the status bar.
    void ShowTuningSystem();
    void SaveSettings() const;

    wxLedBarGraph* m_levelBar = nullptr;
    wxReadout* m_levelText = nullptr;
    wxButton* m_stopButton = nullptr;
    wxButton* m_startButton = nullptr;
    wxStatusBar* m_statusBar = nullptr;
    std::unique_ptr<TunerDisplay> m_display;
    std::unique_ptr<ViewMenu> m_viewMenu;
    wxMenuItem* m_referenceToneItem = nullptr;
    std::unique_ptr<InstrumentDisplay> m_instrument;
    std::unique_ptr<ReferenceTone> m_referenceTone;
    // The string the player locked (-1 for none), the one that sounded last
    // and the last fundamental shown: where the reference tone plays.
    int m_lockedString = -1;
    int m_lastString = -1;
    double m_lastHz = 0.0;
    // The measuring run: it starts, stops and reports; the window shows.
    MeasurementRun m_run{this};
    // The status bar says "Stopping..." until the run's teardown has ended.
    bool m_showingStopping = false;
    // Ends "Stopping..." when the teardown does not end by itself.
    wxTimer m_teardownOverdue;
    // The status bar says that settings were refused, until some are taken.
    bool m_showingRefused = false;
    std::string m_configDir;
    // The client size the layout was fitted to: the LED panels grow with
    // the space beyond it.
    wxSize m_fittedClientSize;
    wxSizer* m_tunerBox = nullptr;
    wxSize m_contentMinSize;
    int m_tunerBoxExtraWidth = 0;
    // Where the window was last while neither maximised nor minimised: saved
    // as its size, beside the maximised state.
    WindowGeometry::NormalRect m_normalRect;
    // The window manager's decoration (window size less client size) the
    // minimum was last set for.
    wxSize m_decorationFixed;
};
