#pragma once

#include "audio/shared_measurement.h"

#include <wx/frame.h>
#include <wx/thread.h>

#include <string>

class wxButton;
class wxLEDPanel;
class wxLedBarGraph;
class wxStaticText;
class wxSizer;
class wxStatusBar;
class DataAcquThread;

// The one main window: the tuner display (note and deviation panels, the
// deviation bar), the signal level, Start/Stop, the menus and the status bar.
class QuintavoFrame : public wxFrame
{
public:
    QuintavoFrame(wxWindow* parent, wxWindowID id = wxID_ANY);
    ~QuintavoFrame() override;

    // Where the settings file lives, with a trailing separator.
    const std::string& GetConfigDir() const { return m_configDir; }

protected:
    // Starts the measurement thread; a separate step so tests can make it
    // fail the way a system out of threads would.
    virtual wxThreadError RunMeasurementThread(DataAcquThread& thread);

private:
    wxSizer* CreateControls();
    void CreateMenus();
    void CreateStatusBarFields();
    void BindEvents();
    void SetUpDisplays();

    void OnButtonStartClick(wxCommandEvent& event);
    void OnButtonStopClick(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnMenuTunerSettings(wxCommandEvent& event);
    void OnMenuAlgorithmSettings(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnMeasurementUpdate(wxCommandEvent& event);
    void OnLevelUpdate(wxCommandEvent& event);
    void OnMeasurementError(wxCommandEvent& event);

    void StopMeasurement();
    void WidenForStatusTexts();
    std::string GetConfigDirectory() const;
    void LoadSettings();
    void SaveSettings() const;

    wxLedBarGraph* m_levelBar = nullptr;
    wxStaticText* m_levelText = nullptr;
    wxLEDPanel* m_deviationPanel = nullptr;
    wxButton* m_stopButton = nullptr;
    wxButton* m_startButton = nullptr;
    wxStatusBar* m_statusBar = nullptr;
    wxLedBarGraph* m_deviationBar = nullptr;
    wxLEDPanel* m_notePanel = nullptr;
    // Not owned: a detached thread deletes itself when it ends.
    DataAcquThread* m_thread = nullptr;
    SharedMeasurement m_shared;
    std::string m_configDir;
};
