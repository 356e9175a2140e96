#include "dialogs/algorithm_settings.h"

#include "analysis/analysis_names.h"
#include "core/app_settings.h"
#include "core/number_text.h"
#include "core/settings_check.h"
#include "core/settings_defaults.h"
#include "core/shown_number.h"
#include "dialogs/dialog_choices.h"
#include "dialogs/dialog_keys.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

// Taken from the identifier generator once, at program start, in the order
// the controls are created.
const long AlgorithmSettings::ID_STATICTEXT4 = wxNewId();
const long AlgorithmSettings::ID_COMBOBOX3 = wxNewId();
const long AlgorithmSettings::ID_STATICTEXT7 = wxNewId();
const long AlgorithmSettings::ID_COMBOBOX2 = wxNewId();
const long AlgorithmSettings::ID_STATICTEXT8 = wxNewId();
const long AlgorithmSettings::ID_COMBOBOX4 = wxNewId();
const long AlgorithmSettings::ID_STATICTEXT1 = wxNewId();
const long AlgorithmSettings::ID_COMBOBOX1 = wxNewId();
const long AlgorithmSettings::ID_STATICTEXT2 = wxNewId();
const long AlgorithmSettings::ID_TEXTCTRL1 = wxNewId();
const long AlgorithmSettings::ID_STATICTEXT3 = wxNewId();
const long AlgorithmSettings::ID_TEXTCTRL3 = wxNewId();
const long AlgorithmSettings::ID_STATICTEXT5 = wxNewId();
const long AlgorithmSettings::ID_TEXTCTRL4 = wxNewId();
const long AlgorithmSettings::ID_STATICTEXT6 = wxNewId();
const long AlgorithmSettings::ID_TEXTCTRL2 = wxNewId();
const long AlgorithmSettings::ID_STATICTEXT9 = wxNewId();
const long AlgorithmSettings::ID_TEXTCTRL7 = wxNewId();
const long AlgorithmSettings::ID_STATICTEXT10 = wxNewId();
const long AlgorithmSettings::ID_BUTTON3 = wxNewId();
const long AlgorithmSettings::ID_BUTTON1 = wxNewId();
const long AlgorithmSettings::ID_BUTTON2 = wxNewId();

namespace
{
template <typename Names> std::vector<std::string> ToItems(const Names& names)
{
    return std::vector<std::string>(names.begin(), names.end());
}

const std::vector<std::string>& AlgorithmItems()
{
    static const std::vector<std::string> items = ToItems(AnalysisNames::kAlgorithmNames);
    return items;
}

const std::vector<std::string>& WindowItems()
{
    static const std::vector<std::string> items = ToItems(AnalysisNames::kWindowNames);
    return items;
}

// The rates and lengths offered. A usable stored value that is none of them
// joins its own dialog's list (SelectOrAddNumber).
std::vector<std::string> SamplingItems()
{
    return {"8000", "11025", "12000", "16000", "22050", "44100", "48000"};
}

std::vector<std::string> FrameLengthItems()
{
    return {"1024", "2048", "4096", "8192", "16384", "32768", "65536"};
}

// The selections the drop-downs are created with; they stay whenever the
// record holds a value that is none of the items and cannot be used.
constexpr int kCreatedSamplingSelection = 0;    // 8000
constexpr int kCreatedFrameLengthSelection = 3; // 8192

// The record is locked only for the copy: everything the dialog stores is
// gathered first.
void Store(const AlgorithmValues& values)
{
    AppSettings::Instance().AssignAlgorithm(values);
}

// A drop-down to pick from, one Tab stop (the toolkit's read-only combo box
// would be two: its text and its arrow button).
wxChoice* NewReadOnlyBox(wxWindow* parent, long id, const char* name,
                         const std::vector<std::string>& items, int selection)
{
    auto* box = new wxChoice(parent, id, wxDefaultPosition, wxDefaultSize,
                             DialogChoices::TranslatedItems(items), 0, wxDefaultValidator, name);
    box->SetSelection(selection);
    return box;
}

wxTextCtrl* NewTextField(wxWindow* parent, long id, const char* name, const wxString& text)
{
    return new wxTextCtrl(parent, id, text, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                          name);
}

wxStaticText* NewLabel(wxWindow* parent, long id, const char* name, const wxString& text)
{
    return new wxStaticText(parent, id, text, wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT,
                            name);
}
} // namespace

AlgorithmSettings::AlgorithmSettings(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                     const wxSize& size)
    : m_samplingItems(SamplingItems()), m_frameLengthItems(FrameLengthItems())
{
    Create(parent, id, _("Algorithm Settings"), pos, size, wxDEFAULT_DIALOG_STYLE, "wxID_ANY");

    auto* mainSizer = new wxBoxSizer(wxVERTICAL);

    // Each label is created right before the control it names: Tab follows
    // the creation order, and a label's Alt key goes to the next control.
    auto* algorithmBox = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Algorithm"));
    m_labelAlgorithm = NewLabel(this, ID_STATICTEXT4, "ID_STATICTEXT4", _("&Selection:"));
    algorithmBox->Add(m_labelAlgorithm, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_comboAlgorithm = NewReadOnlyBox(this, ID_COMBOBOX3, "ID_COMBOBOX3", AlgorithmItems(), 0);
    algorithmBox->Add(m_comboAlgorithm, 1, wxALL | wxEXPAND, 5);
    mainSizer->Add(algorithmBox, 0, wxALL | wxEXPAND, 5);

    auto* parameterBox = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Parameters"));
    auto* grid = new wxFlexGridSizer(9, 2, 0, 0);
    const auto addRow = [grid](wxWindow* label, wxWindow* field)
    {
        grid->Add(label, 1, wxALL | wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL, 5);
        grid->Add(field, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    };

    m_labelSampling =
        NewLabel(this, ID_STATICTEXT7, "ID_STATICTEXT7", _("Sampling &Frequency [Hz]:"));
    m_comboSampling = NewReadOnlyBox(this, ID_COMBOBOX2, "ID_COMBOBOX2", m_samplingItems,
                                     kCreatedSamplingSelection);
    addRow(m_labelSampling, m_comboSampling);

    m_labelFrameLength =
        NewLabel(this, ID_STATICTEXT8, "ID_STATICTEXT8", _("Audio Frame &Length [Samples]:"));
    m_comboFrameLength = NewReadOnlyBox(this, ID_COMBOBOX4, "ID_COMBOBOX4", m_frameLengthItems,
                                        kCreatedFrameLengthSelection);
    addRow(m_labelFrameLength, m_comboFrameLength);

    m_labelWindow = NewLabel(this, ID_STATICTEXT1, "ID_STATICTEXT1", _("&Window Function:"));
    m_comboWindow = NewReadOnlyBox(this, ID_COMBOBOX1, "ID_COMBOBOX1", WindowItems(), 0);
    addRow(m_labelWindow, m_comboWindow);

    m_labelThresholdFactor = NewLabel(this, ID_STATICTEXT2, "ID_STATICTEXT2",
                                      _("&Peak Detection Threshold Factor:\n0 <= factor < 1"));
    m_textThresholdFactor = NewTextField(this, ID_TEXTCTRL1, "ID_TEXTCTRL1", "0.05");
    addRow(m_labelThresholdFactor, m_textThresholdFactor);

    m_labelMinFrequency =
        NewLabel(this, ID_STATICTEXT3, "ID_STATICTEXT3", _("Peak Det. M&in Frequency [Hz]:"));
    m_textMinFrequency = NewTextField(this, ID_TEXTCTRL3, "ID_TEXTCTRL3", "55");
    addRow(m_labelMinFrequency, m_textMinFrequency);

    m_labelMaxFrequency =
        NewLabel(this, ID_STATICTEXT5, "ID_STATICTEXT5", _("Peak Det. Ma&x Frequency [Hz]:"));
    m_textMaxFrequency = NewTextField(this, ID_TEXTCTRL4, "ID_TEXTCTRL4", "880");
    addRow(m_labelMaxFrequency, m_textMaxFrequency);

    m_labelCutoff = NewLabel(this, ID_STATICTEXT6, "ID_STATICTEXT6",
                             _("Low Pass Filter &Cutoff Frequency [Hz]:"));
    m_textCutoff = NewTextField(this, ID_TEXTCTRL2, "ID_TEXTCTRL2", "500");
    addRow(m_labelCutoff, m_textCutoff);

    m_labelLevelThreshold =
        NewLabel(this, ID_STATICTEXT9, "ID_STATICTEXT9", _("Acquisition &Threshold [dB]:"));
    m_textLevelThreshold = NewTextField(this, ID_TEXTCTRL7, "ID_TEXTCTRL7", "-60.0");
    addRow(m_labelLevelThreshold, m_textLevelThreshold);

    // The button has an Alt key of its own; one on the label would only
    // press the same button.
    m_labelApply = NewLabel(this, ID_STATICTEXT10, "ID_STATICTEXT10",
                            _("Load Algorithm specific\ndefault parameter settings:"));
    m_buttonApply = new wxButton(this, ID_BUTTON3, _("&Apply"), wxDefaultPosition, wxDefaultSize, 0,
                                 wxDefaultValidator, "ID_BUTTON3");
    addRow(m_labelApply, m_buttonApply);

    parameterBox->Add(grid, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    mainSizer->Add(parameterBox, 0, wxALL | wxEXPAND, 5);

    auto* buttonSizer = new wxBoxSizer(wxHORIZONTAL);
    m_buttonOk = new wxButton(this, ID_BUTTON1, _("&Ok"), wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "ID_BUTTON1");
    buttonSizer->Add(m_buttonOk, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    buttonSizer->AddStretchSpacer(1);
    m_buttonDefaults = new wxButton(this, ID_BUTTON2, _("&Default Settings"), wxDefaultPosition,
                                    wxDefaultSize, 0, wxDefaultValidator, "ID_BUTTON2");
    buttonSizer->Add(m_buttonDefaults, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    mainSizer->Add(buttonSizer, 0, wxALL | wxEXPAND, 5);

    SetSizer(mainSizer);
    mainSizer->Fit(this);
    mainSizer->SetSizeHints(this);

    Connect(ID_BUTTON3, wxEVT_COMMAND_BUTTON_CLICKED,
            wxCommandEventHandler(AlgorithmSettings::OnButtonApplyClick));
    Connect(ID_BUTTON1, wxEVT_COMMAND_BUTTON_CLICKED,
            wxCommandEventHandler(AlgorithmSettings::OnButtonOkClick));
    Connect(ID_BUTTON2, wxEVT_COMMAND_BUTTON_CLICKED,
            wxCommandEventHandler(AlgorithmSettings::OnButtonDefaultSettingsClick));
    DialogKeys::Install(*this, *m_buttonOk);

    UpdateControls();
}

void AlgorithmSettings::UpdateControls()
{
    // The GUI thread is the record's only writer, so reading it here needs
    // no lock.
    const AppSettings& settings = AppSettings::Instance();
    DialogChoices::SelectNoCase(*m_comboAlgorithm, AlgorithmItems(), settings.TuningAlgo);
    // A rate or length that can be measured with stays as it is, offered or
    // not, so that Ok without a change changes nothing.
    DialogChoices::SelectOrAddNumber(*m_comboSampling, m_samplingItems,
                                     FormatNumber(settings.SamplingFrequency),
                                     SamplingFrequencyProblem(settings.SamplingFrequency).empty());
    DialogChoices::SelectOrAddNumber(*m_comboFrameLength, m_frameLengthItems,
                                     std::to_string(settings.NumPointsPerFrame),
                                     IsValidFrameLength(settings.NumPointsPerFrame));
    DialogChoices::SelectNoCase(*m_comboWindow, WindowItems(), settings.Window);
    m_textThresholdFactor->ChangeValue(ShownNumber(settings.ThresholdFactor));
    m_textMinFrequency->ChangeValue(ShownNumber(settings.MinFrequency));
    m_textMaxFrequency->ChangeValue(ShownNumber(settings.MaxFrequency));
    m_textCutoff->ChangeValue(ShownNumber(settings.LPCutoffFrequency));
    m_textLevelThreshold->ChangeValue(ShownNumber(settings.LevelThreshold));
}

void AlgorithmSettings::OnButtonApplyClick(wxCommandEvent& WXUNUSED(event))
{
    const std::string algorithm = DialogChoices::SelectedItem(*m_comboAlgorithm, AlgorithmItems());
    if (const AlgorithmValues* preset = FindAlgorithmPreset(algorithm))
    {
        Store(*preset);
    }
    UpdateControls();
}

void AlgorithmSettings::OnButtonOkClick(wxCommandEvent& WXUNUSED(event))
{
    // A field left as UpdateControls filled it keeps the record's value
    // exactly; only what was changed is read from its text.
    const AppSettings& stored = AppSettings::Instance();
    const auto number = [](const wxTextCtrl& field, double value)
    { return DialogChoices::FieldNumber(field.GetValue(), value); };
    AlgorithmValues values;
    values.TuningAlgo = DialogChoices::SelectedItem(*m_comboAlgorithm, AlgorithmItems());
    const std::string sampling = DialogChoices::SelectedItem(*m_comboSampling, m_samplingItems);
    values.SamplingFrequency = sampling == FormatNumber(stored.SamplingFrequency)
                                   ? stored.SamplingFrequency
                                   : ParseLeadingNumber(sampling);
    values.NumPointsPerFrame =
        ParseLeadingInt(DialogChoices::SelectedItem(*m_comboFrameLength, m_frameLengthItems));
    values.LevelThreshold = number(*m_textLevelThreshold, stored.LevelThreshold);
    values.Window = DialogChoices::SelectedItem(*m_comboWindow, WindowItems());
    values.ThresholdFactor = number(*m_textThresholdFactor, stored.ThresholdFactor);
    values.MinFrequency = number(*m_textMinFrequency, stored.MinFrequency);
    values.MaxFrequency = number(*m_textMaxFrequency, stored.MaxFrequency);
    values.LPCutoffFrequency = number(*m_textCutoff, stored.LPCutoffFrequency);
    Store(values);
    Close();
}

void AlgorithmSettings::OnButtonDefaultSettingsClick(wxCommandEvent& WXUNUSED(event))
{
    // The first-start values of the algorithm settings.
    Store(NoFileDefaults());
    UpdateControls();
}
