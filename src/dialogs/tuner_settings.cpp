#include "dialogs/tuner_settings.h"

#include "core/app_settings.h"
#include "core/settings_defaults.h"
#include "core/shown_number.h"
#include "dialogs/dialog_choices.h"
#include "dialogs/dialog_keys.h"
#include "tuning/tuning_names.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/odcombo.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <string>
#include <vector>

// Taken from the identifier generator once, at program start, in the order
// the controls are created.
const long TunerSettings::ID_STATICTEXT1 = wxNewId();
const long TunerSettings::ID_TEXTCTRL1 = wxNewId();
const long TunerSettings::ID_STATICTEXT2 = wxNewId();
const long TunerSettings::ID_COMBOBOX1 = wxNewId();
const long TunerSettings::ID_STATICTEXT3 = wxNewId();
const long TunerSettings::ID_COMBOBOX2 = wxNewId();
const long TunerSettings::ID_BUTTON1 = wxNewId();
const long TunerSettings::ID_BUTTON2 = wxNewId();

namespace
{
const std::vector<std::string>& TuningSystemItems()
{
    static const std::vector<std::string> items(TuningNames::kTuningSystemNames.begin(),
                                                TuningNames::kTuningSystemNames.end());
    return items;
}

const std::vector<std::string>& KeyNoteItems()
{
    static const std::vector<std::string> items(TuningNames::kNoteNames.begin(),
                                                TuningNames::kNoteNames.end());
    return items;
}

// The key-note box is editable, so it stores what it shows. A picked item
// may be shown translated (B is H in some languages); it is mapped back to
// the name the tuner knows, while anything else typed is kept as typed.
std::string KeyNoteToStore(const wxString& shown)
{
    for (const std::string& note : KeyNoteItems())
    {
        if (shown == wxGetTranslation(DialogChoices::ToWx(note)))
        {
            return note;
        }
    }
    return DialogChoices::ToStd(shown);
}

wxString KeyNoteToShow(const std::string& stored)
{
    for (const std::string& note : KeyNoteItems())
    {
        if (stored == note)
        {
            return wxGetTranslation(DialogChoices::ToWx(note));
        }
    }
    return DialogChoices::ToWx(stored);
}

} // namespace

TunerSettings::TunerSettings(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size)
{
    Create(parent, id, _("Tuner Settings"), pos, size, wxDEFAULT_DIALOG_STYLE, "wxID_ANY");

    auto* mainSizer = new wxBoxSizer(wxVERTICAL);
    auto* boxSizer = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Tuner Settings"));
    auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
    // Each label is created right before the control it names: Tab follows
    // the creation order, and a label's Alt key goes to the next control.

    m_labelBasis =
        new wxStaticText(this, ID_STATICTEXT1, _("&Tuning Basis A4 [Hz]:"), wxDefaultPosition,
                         wxDefaultSize, wxALIGN_RIGHT, "ID_STATICTEXT1");
    grid->Add(m_labelBasis, 1, wxALL | wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL, 5);
    m_textBasis = new wxTextCtrl(this, ID_TEXTCTRL1, "440.0", wxDefaultPosition, wxDefaultSize, 0,
                                 wxDefaultValidator, "ID_TEXTCTRL1");
    grid->Add(m_textBasis, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);

    // The label was laid out for a 103 x 13 pixel box. Themes with larger
    // fonts need more than that, so the box only grows from there and the
    // text is never clipped.
    m_labelSystem = new wxStaticText(this, ID_STATICTEXT2, _("Tuning &System:"), wxDefaultPosition,
                                     wxDefaultSize, wxALIGN_RIGHT, "ID_STATICTEXT2");
    const wxSize designed = FromDIP(wxSize(103, 13));
    const wxSize needed = m_labelSystem->GetBestSize();
    m_labelSystem->SetMinSize(
        wxSize(std::max(designed.x, needed.x), std::max(designed.y, needed.y)));
    grid->Add(m_labelSystem, 1, wxALL | wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL, 5);
    m_comboSystem = new wxChoice(this, ID_COMBOBOX1, wxDefaultPosition, wxDefaultSize,
                                 DialogChoices::TranslatedItems(TuningSystemItems()), 0,
                                 wxDefaultValidator, "ID_COMBOBOX1");
    m_comboSystem->SetSelection(0);
    grid->Add(m_comboSystem, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);

    m_labelKeyNote = new wxStaticText(this, ID_STATICTEXT3, _("&Key Note:"), wxDefaultPosition,
                                      wxDefaultSize, 0, "ID_STATICTEXT3");
    grid->Add(m_labelKeyNote, 1, wxALL | wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL, 5);
    // Editable: any typed text is stored as it is. The toolkit's own
    // editable drop-down is two Tab stops (the text and its arrow button);
    // this one draws its arrow itself and is one, like every other control.
    // The list opens with Alt+Down or F4.
    m_comboKeyNote = new wxOwnerDrawnComboBox(
        this, ID_COMBOBOX2, wxEmptyString, wxDefaultPosition, wxDefaultSize,
        DialogChoices::TranslatedItems(KeyNoteItems()), 0, wxDefaultValidator, "ID_COMBOBOX2");
    m_comboKeyNote->SetSelection(0);
    // Its own best width is that of the shortest note names, too narrow to
    // type in; it takes the width of the tuning system's box above it.
    grid->Add(m_comboKeyNote, 1, wxALL | wxEXPAND, 5);

    boxSizer->Add(grid, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    mainSizer->Add(boxSizer, 0, wxALL | wxEXPAND, 5);

    auto* buttonSizer = new wxBoxSizer(wxHORIZONTAL);
    m_buttonOk = new wxButton(this, ID_BUTTON1, _("&Ok"), wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "ID_BUTTON1");
    buttonSizer->Add(m_buttonOk, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    buttonSizer->Add(0, 0, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_buttonDefaults = new wxButton(this, ID_BUTTON2, _("&Default Settings"), wxDefaultPosition,
                                    wxDefaultSize, 0, wxDefaultValidator, "ID_BUTTON2");
    buttonSizer->Add(m_buttonDefaults, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    mainSizer->Add(buttonSizer, 0, wxALL | wxEXPAND, 5);

    SetSizer(mainSizer);
    mainSizer->Fit(this);
    mainSizer->SetSizeHints(this);

    Connect(ID_BUTTON1, wxEVT_COMMAND_BUTTON_CLICKED,
            wxCommandEventHandler(TunerSettings::OnButtonOkClick));
    Connect(ID_BUTTON2, wxEVT_COMMAND_BUTTON_CLICKED,
            wxCommandEventHandler(TunerSettings::OnButtonDefaultSettingsClick));
    DialogKeys::Install(*this, *m_buttonOk);

    UpdateControls();
}

void TunerSettings::UpdateControls()
{
    // Only the GUI thread writes the record and a running measurement works
    // on a copy of it, so no lock is needed here.
    const AppSettings& settings = AppSettings::Instance();
    m_textBasis->ChangeValue(ShownNumber(settings.TuningBasisFrequency));
    DialogChoices::SelectNoCase(*m_comboSystem, TuningSystemItems(), settings.TuningMode);
    m_comboKeyNote->SetValue(KeyNoteToShow(settings.KeyNote));
}

void TunerSettings::OnButtonOkClick(wxCommandEvent& WXUNUSED(event))
{
    AppSettings& settings = AppSettings::Instance();
    // Left as shown, the basis keeps its stored value to the last digit.
    settings.TuningBasisFrequency =
        DialogChoices::FieldNumber(m_textBasis->GetValue(), settings.TuningBasisFrequency);
    settings.TuningMode = DialogChoices::SelectedItem(*m_comboSystem, TuningSystemItems());
    settings.KeyNote = KeyNoteToStore(m_comboKeyNote->GetValue());
    Close();
}

void TunerSettings::OnButtonDefaultSettingsClick(wxCommandEvent& WXUNUSED(event))
{
    // The first-start values of the tuner settings; a running measurement
    // works on a copy, so no lock.
    static_cast<TunerValues&>(AppSettings::Instance()) = NoFileDefaults();
    UpdateControls();
}
