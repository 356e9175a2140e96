#pragma once

#include <wx/dialog.h>

#include <memory>
#include <string>
#include <vector>

class wxButton;
class wxCheckBox;
class wxChoice;
class wxOwnerDrawnComboBox;
class wxStaticText;
class wxTextCtrl;

struct TuningTable;

// Modal dialog for the values that define the tuner: the frequency of A4,
// the tuning system (the three classic ones, the historical temperaments, a
// stretched equal temperament with its stretch, or a Scala scale loaded from
// a file), the key note, and whether the deviation shows tenths of a cent.
// It edits the settings record in place and holds no values of its own but
// the Scala files loaded and not yet stored. Ok stores the fields; "Default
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

    // What "Load Scala file..." does with the files picked: a .kbm among
    // them is the keyboard mapping, any other the scale (a scale alone has
    // none). When both can be read, "Scala Scale" is selected with them, to
    // be stored by Ok; otherwise the dialog says why and keeps what it had.
    // Returns that reason, empty when they were loaded.
    wxString LoadScalaFiles(const std::vector<std::string>& paths);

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
    void OnButtonLoadScalaClick(wxCommandEvent& event);
    // Names the loaded Scala file under its button, or says that none is.
    void ShowScalaNote();

    std::vector<std::string> m_systemItems;
    std::string m_scalaFile;
    std::string m_mappingFile;
    std::shared_ptr<const TuningTable> m_loadedScale;

    wxStaticText* m_labelBasis = nullptr;
    wxTextCtrl* m_textBasis = nullptr;
    wxStaticText* m_labelSystem = nullptr;
    wxChoice* m_comboSystem = nullptr;
    wxStaticText* m_labelKeyNote = nullptr;
    wxOwnerDrawnComboBox* m_comboKeyNote = nullptr;
    wxTextCtrl* m_textStretch = nullptr;
    wxButton* m_buttonLoadScala = nullptr;
    wxStaticText* m_scalaNote = nullptr;
    wxCheckBox* m_checkTenths = nullptr;
    wxButton* m_buttonOk = nullptr;
    wxButton* m_buttonDefaults = nullptr;
};
