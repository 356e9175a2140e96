#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include <future>
#include <optional>
#include <string>
#include <vector>

class wxCheckBox;
class wxChoice;
class wxStaticText;
class wxTextCtrl;

// The input devices as they are being listed elsewhere: none when the audio
// library could not be asked. The listing can take as long as a sound
// server hangs, so the dialog never waits for it.
using DeviceListing = std::shared_future<std::optional<std::vector<std::string>>>;

// Modal dialog for how the input is recorded and shown: the input device,
// the update rate (hop between overlapping frames), smoothing, hold and the
// low-power setting. Like the other settings dialogs it edits the settings
// record in place: Ok stores the fields, "Default Settings" writes the
// defaults at once, the close box leaves the record as it is. The main window
// hands the record to a running measurement once the dialog has closed.
//
// Until the device list has come the device box says "Looking for
// devices..." and holds the stored choice; when it does not come within a
// few seconds the dialog says why and keeps offering the stored choice (and
// takes the list if it still comes).
class AudioSettings : public wxDialog
{
public:
    // `devices`: the input devices to offer besides the system default.
    AudioSettings(wxWindow* parent, DeviceListing devices);
    AudioSettings(wxWindow* parent, const std::vector<std::string>& devices);

    // Shows the record's values in every control, replacing unsaved edits.
    void UpdateControls();

private:
    void OnButtonOkClick(wxCommandEvent& event);
    void OnButtonDefaultSettingsClick(wxCommandEvent& event);
    void OnListingTimer(wxTimerEvent& event);
    // Offers the system default, `devices` and a stored device that is not
    // among them, keeping the selected value.
    void OfferDevices(const std::vector<std::string>& devices);
    void ShowListingProblem();

    // The sampling frequency the hops' times are given at.
    double m_rate = 0.0;
    // The canonical values behind each drop-down's items: the offered ones,
    // and a stored one that is usable but not among them.
    std::vector<std::string> m_deviceValues;
    std::vector<int> m_hopValues;
    std::vector<int> m_smoothingValues;

    DeviceListing m_listing;
    wxTimer m_listingTimer;
    int m_listingChecks = 0;
    // The device box offers devices (rather than waiting for the list).
    bool m_devicesOffered = false;

    wxChoice* m_comboDevice = nullptr;
    wxStaticText* m_listingNote = nullptr;
    wxChoice* m_comboHop = nullptr;
    wxChoice* m_comboSmoothing = nullptr;
    wxTextCtrl* m_textHold = nullptr;
    wxCheckBox* m_checkLowPower = nullptr;
};
