#pragma once

#include <wx/dialog.h>

class wxButton;
class wxChoice;
class wxOwnerDrawnComboBox;
class wxStaticText;
class wxTextCtrl;

// Modal dialog for the three values that define the tuner: the frequency of
// A4, the tuning system and the key note. It edits the settings record in
// place and holds no values of its own. Ok stores the fields; "Default
// Settings" writes the defaults into the record at once; the close box
// leaves the record as it is.
class TunerSettings : public wxDialog
{
public:
    // The main window passes no parent and the defaults for the rest.
    explicit TunerSettings(wxWindow* parent, wxWindowID id = wxID_ANY,
                           const wxPoint& pos = wxDefaultPosition,
                           const wxSize& size = wxDefaultSize);

    // Shows the record's values in the fields, replacing any unsaved edits.
    void UpdateControls();

    // Control identifiers; each is also its control's window name.
    static const long ID_STATICTEXT1;
    static const long ID_TEXTCTRL1;
    static const long ID_STATICTEXT2;
    static const long ID_COMBOBOX1;
    static const long ID_STATICTEXT3;
    static const long ID_COMBOBOX2;
    static const long ID_BUTTON1;
    static const long ID_BUTTON2;

private:
    void OnButtonOkClick(wxCommandEvent& event);
    void OnButtonDefaultSettingsClick(wxCommandEvent& event);

    wxStaticText* m_labelBasis = nullptr;
    wxTextCtrl* m_textBasis = nullptr;
    wxStaticText* m_labelSystem = nullptr;
    wxChoice* m_comboSystem = nullptr;
    wxStaticText* m_labelKeyNote = nullptr;
    wxOwnerDrawnComboBox* m_comboKeyNote = nullptr;
    wxButton* m_buttonOk = nullptr;
    wxButton* m_buttonDefaults = nullptr;
};
