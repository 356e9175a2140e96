#include "dialogs/tuner_settings.h"

#include "core/app_settings.h"
#include "core/settings_check.h"
#include "core/settings_defaults.h"
#include "core/shown_number.h"
#include "core/tuning_choice.h"
#include "dialogs/dialog_choices.h"
#include "dialogs/dialog_keys.h"
#include "tuning/tuning_names.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/odcombo.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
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
// The three classic systems, then the temperaments and the Scala scale.
const std::vector<std::string>& TuningSystemItems()
{
    static const std::vector<std::string> items = []
    {
        std::vector<std::string> all(TuningNames::kTuningSystemNames.begin(),
                                     TuningNames::kTuningSystemNames.end());
        all.insert(all.end(), TuningNames::kTemperamentNames.begin(),
                   TuningNames::kTemperamentNames.end());
        return all;
    }();
    return items;
}

// The classic systems are stored as TuningMode, the others as Temperament.
bool IsClassicSystem(const std::string& name)
{
    const auto& classic = TuningNames::kTuningSystemNames;
    return std::find(classic.begin(), classic.end(), name) != classic.end();
}

bool IsMappingFile(const std::string& path)
{
    return wxFileName(wxString::FromUTF8(path)).GetExt().Lower() == "kbm";
}

wxString FileNameOf(const std::string& path)
{
    return wxFileName(wxString::FromUTF8(path)).GetFullName();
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

    auto* labelStretch = new wxStaticText(this, wxID_ANY, _("St&retch [cents/octave]:"),
                                          wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
    grid->Add(labelStretch, 1, wxALL | wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL, 5);
    m_textStretch = new wxTextCtrl(this, wxID_ANY, "0", wxDefaultPosition, wxDefaultSize, 0,
                                   wxDefaultValidator, "ID_TEXTSTRETCH");
    grid->Add(m_textStretch, 1, wxALL | wxEXPAND, 5);

    auto* labelScala = new wxStaticText(this, wxID_ANY, _("Scala scale:"), wxDefaultPosition,
                                        wxDefaultSize, wxALIGN_RIGHT);
    grid->Add(labelScala, 1, wxALL | wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL, 5);
    m_buttonLoadScala = new wxButton(this, wxID_ANY, _("&Load Scala file..."), wxDefaultPosition,
                                     wxDefaultSize, 0, wxDefaultValidator, "ID_BUTTONSCALA");
    grid->Add(m_buttonLoadScala, 1, wxALL | wxEXPAND, 5);
    // The file loaded, or why the one picked could not be.
    grid->Add(0, 0);
    m_scalaNote = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                   0, "ID_SCALANOTE");
    grid->Add(m_scalaNote, 1, wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL, 5);

    grid->Add(0, 0);
    m_checkTenths = new wxCheckBox(this, wxID_ANY, _("Show tenths of a &cent"), wxDefaultPosition,
                                   wxDefaultSize, 0, wxDefaultValidator, "ID_CHECKTENTHS");
    grid->Add(m_checkTenths, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);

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
    m_buttonLoadScala->Bind(wxEVT_BUTTON, &TunerSettings::OnButtonLoadScalaClick, this);
    DialogKeys::Install(*this, *m_buttonOk);

    UpdateControls();
}

void TunerSettings::UpdateControls()
{
    // Only the GUI thread writes the record and a running measurement works
    // on a copy of it, so no lock is needed here.
    const AppSettings& settings = AppSettings::Instance();
    m_textBasis->ChangeValue(ShownNumber(settings.TuningBasisFrequency));
    // TuningMode names one of the classic systems only (the first items),
    // the temperament any item; a name neither knows shows equal
    // temperament, which Ok then stores.
    m_comboSystem->SetSelection(0);
    if (settings.Temperament.empty())
    {
        static const std::vector<std::string> classic(TuningNames::kTuningSystemNames.begin(),
                                                      TuningNames::kTuningSystemNames.end());
        DialogChoices::SelectNoCase(*m_comboSystem, classic, settings.TuningMode);
    }
    else
    {
        DialogChoices::SelectNoCase(*m_comboSystem, TuningSystemItems(), settings.Temperament);
    }
    m_comboKeyNote->SetValue(KeyNoteToShow(settings.KeyNote));
    m_textStretch->ChangeValue(ShownNumber(settings.StretchCents));
    m_scalaFile = settings.ScalaFile;
    m_mappingFile = settings.ScalaMappingFile;
    m_loadedScale = settings.LoadedScale;
    m_checkTenths->SetValue(settings.CentsDecimals > 0);
    ShowScalaNote();
}

void TunerSettings::ShowScalaNote()
{
    wxString note;
    if (m_scalaFile.empty())
    {
        note = _("No Scala file loaded");
    }
    else if (!m_loadedScale)
    {
        // TRANSLATORS: %s is a Scala file's name.
        note = wxString::Format(_("%s could not be read"), FileNameOf(m_scalaFile));
    }
    else
    {
        note = FileNameOf(m_scalaFile);
        if (!m_mappingFile.empty())
        {
            note += ", " + FileNameOf(m_mappingFile);
        }
    }
    m_scalaNote->SetLabel(note);
    // A longer name widens the dialog rather than being cut off.
    GetSizer()->SetSizeHints(this);
}

wxString TunerSettings::LoadScalaFiles(const std::vector<std::string>& paths)
{
    std::string scale;
    std::string mapping;
    for (const std::string& path : paths)
    {
        (IsMappingFile(path) ? mapping : scale) = path;
    }
    if (scale.empty())
    {
        // A mapping alone places the scale loaded before.
        scale = m_scalaFile;
    }
    wxString problem;
    if (scale.empty())
    {
        problem = _("A keyboard mapping needs a Scala scale (.scl): load both together.");
    }
    else
    {
        const ScalaLoad load = ::LoadScalaFiles(scale, mapping);
        problem = ShownScalaLoadProblem(load);
        if (problem.empty())
        {
            m_scalaFile = scale;
            m_mappingFile = mapping;
            m_loadedScale = load.table;
            DialogChoices::SelectNoCase(*m_comboSystem, TuningSystemItems(),
                                        TuningNames::kScalaScale);
            ShowScalaNote();
            return problem;
        }
    }
    m_scalaNote->SetLabel(problem);
    GetSizer()->SetSizeHints(this);
    return problem;
}

void TunerSettings::OnButtonLoadScalaClick(wxCommandEvent& WXUNUSED(event))
{
    wxFileDialog picker(this, _("Load Scala file"), wxEmptyString, wxEmptyString,
                        _("Scala scales and keyboard mappings (*.scl;*.kbm)|*.scl;*.kbm|"
                          "All files|*"),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE);
    if (picker.ShowModal() != wxID_OK)
    {
        return;
    }
    wxArrayString picked;
    picker.GetPaths(picked);
    std::vector<std::string> paths;
    for (const wxString& path : picked)
    {
        paths.push_back(std::string(path.utf8_str()));
    }
    LoadScalaFiles(paths);
}

void TunerSettings::OnButtonOkClick(wxCommandEvent& WXUNUSED(event))
{
    AppSettings& settings = AppSettings::Instance();
    const std::string system = DialogChoices::SelectedItem(*m_comboSystem, TuningSystemItems());
    if (system == TuningNames::kScalaScale && !m_loadedScale)
    {
        // Nothing to tune to yet: the dialog stays open to load a file.
        m_scalaNote->SetLabel(_("Load a Scala file first."));
        GetSizer()->SetSizeHints(this);
        return;
    }
    // Left as shown, the basis keeps its stored value to the last digit.
    settings.TuningBasisFrequency =
        DialogChoices::FieldNumber(m_textBasis->GetValue(), settings.TuningBasisFrequency);
    if (IsClassicSystem(system))
    {
        settings.TuningMode = system;
        settings.Temperament.clear();
    }
    else
    {
        // TuningMode stays for older versions, which know no temperaments.
        settings.Temperament = system;
    }
    settings.KeyNote = KeyNoteToStore(m_comboKeyNote->GetValue());
    const double stretch =
        DialogChoices::FieldNumber(m_textStretch->GetValue(), settings.StretchCents);
    settings.StretchCents = std::isnan(stretch) ? 0.0 : std::clamp(stretch, 0.0, kMaxStretchCents);
    settings.ScalaFile = m_scalaFile;
    settings.ScalaMappingFile = m_mappingFile;
    settings.LoadedScale = m_loadedScale;
    settings.CentsDecimals = m_checkTenths->GetValue() ? 1 : 0;
    Close();
}

void TunerSettings::OnButtonDefaultSettingsClick(wxCommandEvent& WXUNUSED(event))
{
    // The first-start values of the tuner settings; a running measurement
    // works on a copy, so no lock.
    static_cast<TunerValues&>(AppSettings::Instance()) = NoFileDefaults();
    static_cast<TemperamentValues&>(AppSettings::Instance()) = NoFileDefaults();
    UpdateControls();
}
