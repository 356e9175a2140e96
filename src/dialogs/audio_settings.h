#pragma once

#include <wx/dialog.h>

#include <string>
#include <vector>

class wxCheckBox;
class wxComboBox;
class wxTextCtrl;

// Modal dialog for how the input is recorded and shown: the input device,
// the update rate (hop between overlapping frames), smoothing, hold and the
// low-power setting. Like the other settings dialogs it edits the settings
// record in place: Ok stores the fields, "Default Settings" writes the
// defaults at once, the close box leaves the record as it is. The values act
// from the next Start.
class AudioSettings : public wxDialog
{
public:
    // `devices`: the input devices to offer besides the system default.
    AudioSettings(wxWindow* parent, const std::vector<std::string>& devices);

    // Shows the record's values in every control, replacing unsaved edits.
    void UpdateControls();

private:
    void OnButtonOkClick(wxCommandEvent& event);
    void OnButtonDefaultSettingsClick(wxCommandEvent& event);

    // The sampling frequency the hops' times are given at.
    double m_rate = 0.0;
    // The canonical values behind each drop-down's items: the offered ones,
    // and a stored one that is usable but not among them.
    std::vector<std::string> m_deviceValues;
    std::vector<int> m_hopValues;
    std::vector<int> m_smoothingValues;

    wxComboBox* m_comboDevice = nullptr;
    wxComboBox* m_comboHop = nullptr;
    wxComboBox* m_comboSmoothing = nullptr;
    wxTextCtrl* m_textHold = nullptr;
    wxCheckBox* m_checkLowPower = nullptr;
};
