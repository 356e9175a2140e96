#include "dialogs/instrument_settings.h"

#include "core/app_settings.h"
#include "core/reference_sounds.h"
#include "core/settings_check.h"
#include "core/settings_defaults.h"
#include "core/shown_number.h"
#include "dialogs/dialog_buttons.h"
#include "dialogs/dialog_choices.h"
#include "dialogs/dialog_keys.h"
#include "tuning/instruments.h"
#include "tuning/note_names.h"
#include "tuning/transposition.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>

namespace
{
using DialogChoices::NewReadOnlyBox;
using DialogChoices::SelectedValue;
using DialogChoices::SelectValue;

constexpr int kBorder = 5;
constexpr int kVolumeStep = 5;

wxString Translated(const char* name)
{
    return wxGetTranslation(wxString::FromUTF8(name));
}

// "+3" for the semitone items: a sign, so "+2" is not read as a key.
std::string SemitoneValue(int semitones)
{
    return (semitones > 0 ? "+" : "") + std::to_string(semitones);
}

wxString TranspositionLabel(const std::string& value)
{
    if (value == "C")
    {
        return _("Concert pitch (C)");
    }
    if (value == "Bb")
    {
        return _("B-flat instrument");
    }
    if (value == "Eb")
    {
        return _("E-flat instrument");
    }
    if (value.size() == 1)
    {
        // TRANSLATORS: %s is the key of a transposing instrument (F, A, G, D).
        return wxString::Format(_("%s instrument"), value);
    }
    return wxString::Format(_("%s semitones"), value);
}
} // namespace

InstrumentSettings::InstrumentSettings(wxWindow* parent,
                                       const std::optional<std::vector<std::string>>& outputDevices)
{
    Create(parent, wxID_ANY, _("Instrument"), wxDefaultPosition, wxDefaultSize,
           wxDEFAULT_DIALOG_STYLE, "wxID_ANY");
    const AppSettings& settings = AppSettings::Instance();

    // Each preset with its strings, so the player sees the tuning it means.
    wxArrayString instrumentItems;
    m_instrumentValues.push_back(Instruments::kChromatic);
    instrumentItems.Add(_("Chromatic (every note)"));
    for (const InstrumentPreset& preset : Instruments::Presets())
    {
        m_instrumentValues.push_back(preset.name);
        instrumentItems.Add(Translated(preset.name) + ": " + preset.strings);
    }
    m_instrumentValues.push_back(Instruments::kCustom);
    instrumentItems.Add(_("Custom (your own strings)"));

    wxArrayString transpositionItems;
    for (const char* key : Transpositions::kKeys)
    {
        m_transpositionValues.push_back(key);
    }
    for (int semitones = Transpositions::kLowest; semitones <= Transpositions::kHighest;
         ++semitones)
    {
        if (semitones != 0)
        {
            m_transpositionValues.push_back(SemitoneValue(semitones));
        }
    }
    for (const std::string& value : m_transpositionValues)
    {
        transpositionItems.Add(TranspositionLabel(value));
    }

    // Steps of 5 %: finer than anyone sets a pitch pipe's volume.
    wxArrayString volumeItems;
    for (int volume = 0; volume <= 100; volume += kVolumeStep)
    {
        volumeItems.Add(wxString::Format("%d %%", volume));
    }

    wxArrayString capoItems;
    capoItems.Add(_("No capo"));
    for (int fret = 1; fret <= kMaxCapo; ++fret)
    {
        capoItems.Add(wxString::Format(_("Fret %d"), fret));
    }

    wxArrayString noteNameItems;
    m_noteNameValues.push_back(std::string());
    noteNameItems.Add(_("As the language writes them"));
    for (const char* style : NoteNameStyles::kNames)
    {
        m_noteNameValues.push_back(style);
        noteNameItems.Add(Translated(style));
    }

    wxArrayString soundItems;
    for (const char* sound : ReferenceSounds::kNames)
    {
        m_soundValues.push_back(sound);
        soundItems.Add(Translated(sound));
    }

    // The system default first; a stored device that is not listed now (or
    // could not be listed) stays on offer, so the dialog never loses it.
    wxArrayString deviceItems;
    m_deviceValues.push_back(std::string());
    deviceItems.Add(_("System default"));
    for (const std::string& device : outputDevices.value_or(std::vector<std::string>()))
    {
        m_deviceValues.push_back(device);
        deviceItems.Add(DialogChoices::ToWx(device));
    }
    if (!settings.OutputDevice.empty() && std::find(m_deviceValues.begin(), m_deviceValues.end(),
                                                    settings.OutputDevice) == m_deviceValues.end())
    {
        m_deviceValues.push_back(settings.OutputDevice);
        deviceItems.Add(
            wxString::Format(_("%s (not found now)"), DialogChoices::ToWx(settings.OutputDevice)));
    }

    // Each label right before the control it names: Tab follows the
    // creation order, and a label's Alt key goes to the next control.
    auto* grid = new wxFlexGridSizer(2, kBorder, kBorder);
    const auto label = [this, grid](const wxString& text) {
        grid->Add(new wxStaticText(this, wxID_ANY, text), 0,
                  wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
    };
    label(_("&Instrument:"));
    m_comboInstrument = NewReadOnlyBox(this, "ID_INSTRUMENT", instrumentItems);
    grid->Add(m_comboInstrument, 1, wxEXPAND);
    label(_("Custom &strings:"));
    m_textStrings = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                   0, wxDefaultValidator, "ID_INSTRUMENT_STRINGS");
    m_textStrings->SetHint(_("e.g. D2 A2 D3 G3 A3 D4"));
    grid->Add(m_textStrings, 1, wxEXPAND);
    grid->AddSpacer(0);
    m_stringsNote = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                     wxDefaultSize, 0, "ID_INSTRUMENT_STRINGS_NOTE");
    grid->Add(m_stringsNote, 1, wxEXPAND);
    label(_("&Transposition:"));
    m_comboTransposition = NewReadOnlyBox(this, "ID_INSTRUMENT_TRANSPOSITION", transpositionItems);
    grid->Add(m_comboTransposition, 1, wxEXPAND);
    label(_("&Capo:"));
    m_comboCapo = NewReadOnlyBox(this, "ID_INSTRUMENT_CAPO", capoItems);
    grid->Add(m_comboCapo, 1, wxEXPAND);
    label(_("&Note names:"));
    m_comboNoteNames = NewReadOnlyBox(this, "ID_INSTRUMENT_NOTE_NAMES", noteNameItems);
    grid->Add(m_comboNoteNames, 1, wxEXPAND);
    label(_("In tune &within [Cent]:"));
    m_textInTune = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                  0, wxDefaultValidator, "ID_INSTRUMENT_IN_TUNE");
    grid->Add(m_textInTune, 1, wxEXPAND);
    label(_("&Reference tone:"));
    m_comboSound = NewReadOnlyBox(this, "ID_INSTRUMENT_SOUND", soundItems);
    grid->Add(m_comboSound, 1, wxEXPAND);
    label(_("&Volume [%]:"));
    m_comboVolume = NewReadOnlyBox(this, "ID_INSTRUMENT_VOLUME", volumeItems);
    grid->Add(m_comboVolume, 1, wxEXPAND);
    label(_("Output d&evice:"));
    m_comboDevice = NewReadOnlyBox(this, "ID_INSTRUMENT_OUTPUT", deviceItems);
    grid->Add(m_comboDevice, 1, wxEXPAND);
    grid->AddGrowableCol(1);

    const OkAndDefaults buttons =
        NewOkAndDefaults(this, "ID_INSTRUMENT_OK", "ID_INSTRUMENT_DEFAULTS");
    wxButton* ok = buttons.ok;
    wxButton* defaults = buttons.defaults;

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxALL | wxEXPAND, 2 * kBorder);
    top->Add(buttons.row, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, kBorder);
    SetSizer(top);

    ok->Bind(wxEVT_BUTTON, &InstrumentSettings::OnButtonOkClick, this);
    defaults->Bind(wxEVT_BUTTON, &InstrumentSettings::OnButtonDefaultSettingsClick, this);
    m_comboInstrument->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ShowStringsProblem(); });
    // Typing strings means a custom instrument.
    m_textStrings->Bind(wxEVT_TEXT,
                        [this](wxCommandEvent&)
                        {
                            SelectValue<std::string>(*m_comboInstrument, m_instrumentValues,
                                                     Instruments::kCustom);
                            ShowStringsProblem();
                        });
    DialogKeys::Install(*this, *ok);

    UpdateControls();
    // Room for the longest message under the strings without a new layout.
    m_stringsNote->SetMinSize(wxSize(m_comboInstrument->GetBestSize().GetWidth(), -1));
    GetSizer()->SetSizeHints(this);
}

void InstrumentSettings::UpdateControls()
{
    const AppSettings& settings = AppSettings::Instance();
    SelectValue<std::string>(*m_comboInstrument, m_instrumentValues, settings.Instrument);
    m_textStrings->ChangeValue(DialogChoices::ToWx(settings.CustomStrings));
    // A key and a number for the same semitones are different items; a
    // number typed into the file without its sign still finds its item.
    const std::optional<int> semitones = Transpositions::Parse(settings.Transposition);
    const bool isKey = std::find(m_transpositionValues.begin(), m_transpositionValues.end(),
                                 settings.Transposition) != m_transpositionValues.end();
    SelectValue<std::string>(*m_comboTransposition, m_transpositionValues,
                             isKey || !semitones ? settings.Transposition
                                                 : SemitoneValue(*semitones));
    m_comboCapo->SetSelection(std::clamp(settings.Capo, 0, kMaxCapo));
    SelectValue<std::string>(*m_comboNoteNames, m_noteNameValues, settings.NoteNames);
    m_textInTune->ChangeValue(ShownNumber(settings.InTuneCents));
    SelectValue<std::string>(*m_comboSound, m_soundValues, settings.ReferenceSound);
    // A volume typed into the file between two steps shows as the nearer.
    m_comboVolume->SetSelection((std::clamp(settings.ReferenceVolume, 0, 100) + kVolumeStep / 2) /
                                kVolumeStep);
    SelectValue<std::string>(*m_comboDevice, m_deviceValues, settings.OutputDevice);
    ShowStringsProblem();
}

wxString InstrumentSettings::CheckCustomStrings()
{
    const StringListResult strings =
        ParseStringList(DialogChoices::ToStd(m_textStrings->GetValue()));
    if (strings.errorFormat == nullptr)
    {
        return wxString();
    }
    // The fixed part from the catalogue, the typed note as it was typed.
    const wxString format = wxGetTranslation(wxString::FromUTF8(strings.errorFormat));
    return strings.errorValue.empty()
               ? format
               : wxString::Format(format, DialogChoices::ToWx(strings.errorValue));
}

void InstrumentSettings::ShowStringsProblem()
{
    const bool custom =
        SelectedValue(*m_comboInstrument, m_instrumentValues) == Instruments::kCustom;
    const wxString problem = custom ? CheckCustomStrings() : wxString();
    m_stringsNote->SetLabel(problem);
    m_stringsNote->SetForegroundColour(problem.empty() ? GetForegroundColour() : *wxRED);
}

void InstrumentSettings::OnButtonOkClick(wxCommandEvent&)
{
    const std::string instrument = SelectedValue(*m_comboInstrument, m_instrumentValues);
    if (instrument == Instruments::kCustom && !CheckCustomStrings().empty())
    {
        // A custom instrument without readable strings is no instrument:
        // the message under the field says what to mend.
        ShowStringsProblem();
        m_textStrings->SetFocus();
        return;
    }
    // A measurement only ever gets copies of the record, made on this
    // thread; no lock is needed.
    AppSettings& settings = AppSettings::Instance();
    settings.Instrument = instrument;
    settings.CustomStrings = DialogChoices::ToStd(m_textStrings->GetValue());
    if (!ParseStringList(settings.CustomStrings).error.empty())
    {
        // Kept only when it can be read, so the file never holds a list the
        // tuner would refuse.
        settings.CustomStrings.clear();
    }
    settings.Transposition = SelectedValue(*m_comboTransposition, m_transpositionValues);
    settings.Capo = std::max(m_comboCapo->GetSelection(), 0);
    settings.NoteNames = SelectedValue(*m_comboNoteNames, m_noteNameValues);
    const double inTune =
        DialogChoices::FieldNumber(m_textInTune->GetValue(), settings.InTuneCents);
    settings.InTuneCents =
        std::isfinite(inTune) ? std::clamp(inTune, kMinInTuneCents, kMaxInTuneCents) : 1.0;
    settings.ReferenceSound = SelectedValue(*m_comboSound, m_soundValues);
    if (m_comboVolume->GetSelection() * kVolumeStep !=
        (std::clamp(settings.ReferenceVolume, 0, 100) + kVolumeStep / 2) / kVolumeStep *
            kVolumeStep)
    {
        // Changed: the step chosen; unchanged, the stored value as it is.
        settings.ReferenceVolume = m_comboVolume->GetSelection() * kVolumeStep;
    }
    settings.OutputDevice = SelectedValue(*m_comboDevice, m_deviceValues);
    Close();
}

void InstrumentSettings::OnButtonDefaultSettingsClick(wxCommandEvent&)
{
    static_cast<InstrumentValues&>(AppSettings::Instance()) = NoFileDefaults();
    UpdateControls();
}
