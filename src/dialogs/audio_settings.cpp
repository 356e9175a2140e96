#include "dialogs/audio_settings.h"

#include "core/app_settings.h"
#include "core/setting_keys.h"
#include "core/settings_defaults.h"
#include "core/shown_number.h"
#include "dialogs/dialog_buttons.h"
#include "dialogs/dialog_choices.h"
#include "dialogs/dialog_keys.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kBorder = 5;
// How often the dialog looks whether the device list has come, and after how
// many looks it says that it has not.
constexpr int kListingCheckMs = 100;
constexpr int kListingChecks = 30;

DeviceListing Listed(const std::vector<std::string>& devices)
{
    std::promise<std::optional<std::vector<std::string>>> listed;
    listed.set_value(devices);
    return listed.get_future().share();
}

bool Ready(const DeviceListing& listing)
{
    return listing.valid() &&
           listing.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Adds a stored value that is usable but none of the offered ones as an item
// of its own, after the last item that `comesBefore` it, so that the dialog
// shows it and Ok keeps it.
template <typename T, typename Before>
void OfferStoredValue(wxChoice& box, std::vector<T>& values, const T& value, bool usable,
                      const wxString& label, Before comesBefore)
{
    if (!usable || std::find(values.begin(), values.end(), value) != values.end())
    {
        return;
    }
    std::size_t index = values.size();
    while (index > 1 && !comesBefore(values[index - 1], value))
    {
        --index;
    }
    values.insert(values.begin() + static_cast<std::ptrdiff_t>(index), value);
    box.Insert(label, static_cast<unsigned int>(index));
}

bool Usable(const char* key, const SettingsValues& values)
{
    return FindSettingKey(key)->problem(values).empty();
}

// The hop with the time between readings at the chosen sampling frequency.
wxString HopLabel(int hop, double rate)
{
    if (hop == 0)
    {
        return _("One frame (no overlap)");
    }
    return wxString::Format(_("%d samples (%d ms)"), hop,
                            static_cast<int>(std::lround(1000.0 * hop / rate)));
}

// One reading is no smoothing either.
wxString SmoothingLabel(int readings)
{
    return readings <= 1 ? _("Off") : wxString::Format(_("Median of %d readings"), readings);
}

} // namespace

AudioSettings::AudioSettings(wxWindow* parent, const std::vector<std::string>& devices)
    : AudioSettings(parent, Listed(devices))
{
}

AudioSettings::AudioSettings(wxWindow* parent, DeviceListing devices)
    : m_listing(std::move(devices)), m_listingTimer(this)
{
    Create(parent, wxID_ANY, _("Audio Input"), wxDefaultPosition, wxDefaultSize,
           wxDEFAULT_DIALOG_STYLE, "wxID_ANY");
    const AppSettings& settings = AppSettings::Instance();

    // Shorter hops further down, each with the time between readings at
    // the chosen sampling frequency; smoothing from off to the most readings.
    m_rate = settings.SamplingFrequency > 0 ? settings.SamplingFrequency : 44100.0;
    wxArrayString hopItems;
    m_hopValues = {0, 2048, 1024, 512};
    for (const int hop : m_hopValues)
    {
        hopItems.Add(HopLabel(hop, m_rate));
    }
    wxArrayString smoothingItems;
    m_smoothingValues = {0, 3, 5, 7, 9};
    for (const int readings : m_smoothingValues)
    {
        smoothingItems.Add(SmoothingLabel(readings));
    }

    // Each label is created right before the control it names: Tab follows
    // the creation order, and a label's Alt key goes to the next control.
    auto* grid = new wxFlexGridSizer(2, kBorder, kBorder);
    const auto label = [this, grid](const wxString& text) {
        grid->Add(new wxStaticText(this, wxID_ANY, text), 0,
                  wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
    };
    label(_("&Input device:"));
    m_comboDevice = DialogChoices::NewReadOnlyBox(this, "ID_AUDIO_DEVICE", wxArrayString());
    grid->Add(m_comboDevice, 1, wxEXPAND);
    label(_("&Update rate:"));
    m_comboHop = DialogChoices::NewReadOnlyBox(this, "ID_AUDIO_HOP", hopItems);
    grid->Add(m_comboHop, 1, wxEXPAND);
    label(_("&Smoothing:"));
    m_comboSmoothing = DialogChoices::NewReadOnlyBox(this, "ID_AUDIO_SMOOTHING", smoothingItems);
    grid->Add(m_comboSmoothing, 1, wxEXPAND);
    label(_("&Hold after silence [s]:"));
    m_textHold = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "ID_AUDIO_HOLD");
    grid->Add(m_textHold, 1, wxEXPAND);
    grid->AddSpacer(0);
    m_checkLowPower =
        new wxCheckBox(this, wxID_ANY, _("&Low power (larger audio blocks)"), wxDefaultPosition,
                       wxDefaultSize, 0, wxDefaultValidator, "ID_AUDIO_LOWPOWER");
    grid->Add(m_checkLowPower, 0, wxALIGN_CENTER_VERTICAL);
    grid->AddGrowableCol(1);

    const OkAndDefaults buttons = NewOkAndDefaults(this, "ID_AUDIO_OK", "ID_AUDIO_DEFAULTS");
    wxButton* ok = buttons.ok;
    wxButton* defaults = buttons.defaults;

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxALL | wxEXPAND, 2 * kBorder);
    m_listingNote = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                     wxDefaultSize, 0, "ID_AUDIO_LISTING");
    top->Add(m_listingNote, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 2 * kBorder);
    top->Add(buttons.row, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, kBorder);
    SetSizerAndFit(top);

    ok->Bind(wxEVT_BUTTON, &AudioSettings::OnButtonOkClick, this);
    defaults->Bind(wxEVT_BUTTON, &AudioSettings::OnButtonDefaultSettingsClick, this);
    DialogKeys::Install(*this, *ok);

    // The stored choice alone until the list is there: Ok keeps it.
    if (Ready(m_listing))
    {
        const auto devices = m_listing.get();
        if (devices)
        {
            OfferDevices(*devices);
        }
        else
        {
            OfferDevices({});
            ShowListingProblem();
        }
    }
    else
    {
        // Nothing to choose yet; Ok leaves the stored device as it is.
        m_comboDevice->Append(_("Looking for devices..."));
        m_comboDevice->SetSelection(0);
        m_comboDevice->Disable();
        Bind(wxEVT_TIMER, &AudioSettings::OnListingTimer, this);
        m_listingTimer.Start(kListingCheckMs);
    }
    m_listingNote->Show(!m_listingNote->GetLabel().empty());
    UpdateControls();
    Fit();
}

void AudioSettings::OfferDevices(const std::vector<std::string>& devices)
{
    const AppSettings& settings = AppSettings::Instance();
    // The system default first; a stored device that is not there now stays
    // on offer, so opening the dialog never loses the choice.
    const std::string selected = m_devicesOffered
                                     ? DialogChoices::SelectedValue(*m_comboDevice, m_deviceValues)
                                     : settings.InputDevice;
    m_devicesOffered = true;
    wxArrayString deviceItems;
    m_deviceValues.clear();
    m_deviceValues.push_back(std::string());
    deviceItems.Add(_("System default"));
    for (const std::string& device : devices)
    {
        m_deviceValues.push_back(device);
        deviceItems.Add(DialogChoices::ToWx(device));
    }
    for (const std::string& kept : {settings.InputDevice, selected})
    {
        if (!kept.empty() &&
            std::find(m_deviceValues.begin(), m_deviceValues.end(), kept) == m_deviceValues.end())
        {
            m_deviceValues.push_back(kept);
            deviceItems.Add(wxString::Format(_("%s (not found now)"), DialogChoices::ToWx(kept)));
        }
    }
    m_comboDevice->Set(deviceItems);
    m_comboDevice->Enable();
    DialogChoices::SelectValue(*m_comboDevice, m_deviceValues, selected);
}

void AudioSettings::ShowListingProblem()
{
    m_listingNote->SetLabel(_("The audio system does not answer, so the devices cannot be listed "
                              "now; the stored choice is kept."));
    m_listingNote->Wrap(GetClientSize().GetWidth() - 4 * kBorder);
    m_listingNote->Show();
    Layout();
    Fit();
}

void AudioSettings::OnListingTimer(wxTimerEvent&)
{
    if (Ready(m_listing))
    {
        m_listingTimer.Stop();
        const auto devices = m_listing.get();
        OfferDevices(devices ? *devices : std::vector<std::string>());
        if (devices)
        {
            m_listingNote->SetLabel(wxEmptyString);
            m_listingNote->Hide();
            Layout();
        }
        else
        {
            ShowListingProblem();
        }
        return;
    }
    // Past the limit the dialog says why there is no list, and keeps
    // looking: a server that answers late still fills it.
    if (++m_listingChecks == kListingChecks)
    {
        OfferDevices({});
        ShowListingProblem();
    }
}

void AudioSettings::UpdateControls()
{
    const AppSettings& settings = AppSettings::Instance();
    if (m_devicesOffered)
    {
        DialogChoices::SelectValue(*m_comboDevice, m_deviceValues, settings.InputDevice);
    }
    const int hop = settings.HopSamples;
    const int smoothing = settings.Smoothing;
    OfferStoredValue(*m_comboHop, m_hopValues, hop, Usable("HopSamples", settings),
                     HopLabel(hop, m_rate),
                     [](int item, int value) { return item == 0 || item > value; });
    OfferStoredValue(*m_comboSmoothing, m_smoothingValues, smoothing, Usable("Smoothing", settings),
                     SmoothingLabel(smoothing), [](int item, int value) { return item < value; });
    DialogChoices::SelectValue(*m_comboHop, m_hopValues, hop);
    DialogChoices::SelectValue(*m_comboSmoothing, m_smoothingValues, smoothing);
    m_textHold->ChangeValue(ShownNumber(settings.HoldSeconds));
    m_checkLowPower->SetValue(settings.LowPower);
}

void AudioSettings::OnButtonOkClick(wxCommandEvent&)
{
    // A measurement only ever gets copies of the record, made on this
    // thread; no lock is needed.
    AppSettings& settings = AppSettings::Instance();
    if (m_devicesOffered)
    {
        settings.InputDevice = DialogChoices::SelectedValue(*m_comboDevice, m_deviceValues);
    }
    settings.HopSamples = DialogChoices::SelectedValue(*m_comboHop, m_hopValues);
    settings.Smoothing = DialogChoices::SelectedValue(*m_comboSmoothing, m_smoothingValues);
    const double hold = DialogChoices::FieldNumber(m_textHold->GetValue(), settings.HoldSeconds);
    settings.HoldSeconds = std::isfinite(hold) ? std::clamp(hold, 0.0, 30.0) : 0.0;
    settings.LowPower = m_checkLowPower->GetValue();
    Close();
}

void AudioSettings::OnButtonDefaultSettingsClick(wxCommandEvent&)
{
    static_cast<AudioValues&>(AppSettings::Instance()) = NoFileDefaults();
    UpdateControls();
}
