#pragma once

#include <wx/dialog.h>

#include <string>
#include <vector>

class wxButton;
class wxChoice;
class wxStaticText;
class wxTextCtrl;

// Modal dialog for the fundamental-frequency estimator and its parameters,
// the audio frame and the acquisition threshold. It edits the settings record
// in place and holds no values of its own. Ok stores the fields; "Apply"
// loads the presets of the selected estimator and "Default Settings" the
// program-wide presets, both into the record at once; the close box leaves
// the record as it is.
//
// Every write made here holds the record's mutex, so the algorithm fields are
// never seen half-written from another thread.
class AlgorithmSettings : public wxDialog
{
public:
    // The main window passes no parent and the defaults for the rest.
    explicit AlgorithmSettings(wxWindow* parent, wxWindowID id = wxID_ANY,
                               const wxPoint& pos = wxDefaultPosition,
                               const wxSize& size = wxDefaultSize);

    // Shows the record's values in every control, replacing unsaved edits.
    void UpdateControls();

    // Control identifiers, in creation order; each is also its control's
    // window name.
    static const long ID_STATICTEXT4;
    static const long ID_COMBOBOX3;
    static const long ID_STATICTEXT7;
    static const long ID_COMBOBOX2;
    static const long ID_STATICTEXT8;
    static const long ID_COMBOBOX4;
    static const long ID_STATICTEXT1;
    static const long ID_COMBOBOX1;
    static const long ID_STATICTEXT2;
    static const long ID_TEXTCTRL1;
    static const long ID_STATICTEXT3;
    static const long ID_TEXTCTRL3;
    static const long ID_STATICTEXT5;
    static const long ID_TEXTCTRL4;
    static const long ID_STATICTEXT6;
    static const long ID_TEXTCTRL2;
    static const long ID_STATICTEXT9;
    static const long ID_TEXTCTRL7;
    static const long ID_STATICTEXT10;
    static const long ID_BUTTON3;
    static const long ID_BUTTON1;
    static const long ID_BUTTON2;

private:
    void OnButtonApplyClick(wxCommandEvent& event);
    void OnButtonOkClick(wxCommandEvent& event);
    void OnButtonDefaultSettingsClick(wxCommandEvent& event);

    // The canonical texts behind the two numeric drop-downs: the offered
    // values, and a stored one that is usable but not among them.
    std::vector<std::string> m_samplingItems;
    std::vector<std::string> m_frameLengthItems;

    wxStaticText* m_labelAlgorithm = nullptr;
    wxChoice* m_comboAlgorithm = nullptr;
    wxStaticText* m_labelSampling = nullptr;
    wxChoice* m_comboSampling = nullptr;
    wxStaticText* m_labelFrameLength = nullptr;
    wxChoice* m_comboFrameLength = nullptr;
    wxStaticText* m_labelWindow = nullptr;
    wxChoice* m_comboWindow = nullptr;
    wxStaticText* m_labelThresholdFactor = nullptr;
    wxTextCtrl* m_textThresholdFactor = nullptr;
    wxStaticText* m_labelMinFrequency = nullptr;
    wxTextCtrl* m_textMinFrequency = nullptr;
    wxStaticText* m_labelMaxFrequency = nullptr;
    wxTextCtrl* m_textMaxFrequency = nullptr;
    wxStaticText* m_labelCutoff = nullptr;
    wxTextCtrl* m_textCutoff = nullptr;
    wxStaticText* m_labelLevelThreshold = nullptr;
    wxTextCtrl* m_textLevelThreshold = nullptr;
    wxStaticText* m_labelApply = nullptr;
    wxButton* m_buttonApply = nullptr;
    wxButton* m_buttonOk = nullptr;
    wxButton* m_buttonDefaults = nullptr;
};
