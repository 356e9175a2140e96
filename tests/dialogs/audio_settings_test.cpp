#include "core/app_settings.h"
#include "dialogs/audio_settings.h"

#include "dialog_test_support.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/evtloop.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <chrono>
#include <functional>
#include <future>

namespace
{
using DialogTest::Click;
using DialogTest::Find;

using Listing = std::promise<std::optional<std::vector<std::string>>>;

// Runs the event loop (the dialog's timer needs it) until `done` holds or a
// generous deadline has passed.
bool RunLoopUntil(const std::function<bool()>& done)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    wxEventLoop loop;
    wxTimer check;
    check.Bind(wxEVT_TIMER,
               [&](wxTimerEvent&)
               {
                   if (done() || std::chrono::steady_clock::now() >= limit)
                   {
                       loop.Exit();
                   }
               });
    check.Start(10);
    loop.Run();
    return done();
}

class AudioSettingsTest : public DialogTest::SettingsTest
{
};

TEST_F(AudioSettingsTest, OffersTheDevicesAndStoresTheChoiceOnOk)
{
    AppSettings& settings = AppSettings::Instance();
    AudioSettings dialog(nullptr, {"pulse", "USB Line In"});
    auto* device = Find<wxChoice>(dialog, "ID_AUDIO_DEVICE");
    auto* hop = Find<wxChoice>(dialog, "ID_AUDIO_HOP");
    auto* smoothing = Find<wxChoice>(dialog, "ID_AUDIO_SMOOTHING");
    auto* hold = Find<wxTextCtrl>(dialog, "ID_AUDIO_HOLD");
    auto* lowPower = Find<wxCheckBox>(dialog, "ID_AUDIO_LOWPOWER");
    ASSERT_TRUE(device && hop && smoothing && hold && lowPower);

    // The defaults: the system default input, one frame, no smoothing, no
    // hold, normal power.
    ASSERT_EQ(device->GetCount(), 3u);
    EXPECT_EQ(device->GetSelection(), 0);
    EXPECT_EQ(device->GetString(0), "System default");
    EXPECT_EQ(hop->GetSelection(), 0);
    EXPECT_EQ(hop->GetString(3), "512 samples (12 ms)"); // with its time at 44.1 kHz
    EXPECT_EQ(smoothing->GetSelection(), 0);
    EXPECT_EQ(hold->GetValue(), "0");
    EXPECT_FALSE(lowPower->GetValue());

    device->SetSelection(2);
    hop->SetSelection(2);
    smoothing->SetSelection(2);
    hold->ChangeValue("1.5");
    lowPower->SetValue(true);
    Click(dialog, "ID_AUDIO_OK");
    EXPECT_EQ(settings.InputDevice, "USB Line In");
    EXPECT_EQ(settings.HopSamples, 1024);
    EXPECT_EQ(settings.Smoothing, 5);
    EXPECT_EQ(settings.HoldSeconds, 1.5);
    EXPECT_TRUE(settings.LowPower);
}

TEST_F(AudioSettingsTest, AStoredDeviceThatIsMissingNowStaysOnOfferAndDefaultsResetAll)
{
    AppSettings& settings = AppSettings::Instance();
    settings.InputDevice = "Unplugged Mic";
    settings.Smoothing = 7;
    AudioSettings dialog(nullptr, {"pulse"});
    auto* device = Find<wxChoice>(dialog, "ID_AUDIO_DEVICE");
    ASSERT_EQ(device->GetCount(), 3u);
    EXPECT_EQ(device->GetSelection(), 2);
    EXPECT_EQ(device->GetString(2), "Unplugged Mic (not found now)");

    Click(dialog, "ID_AUDIO_DEFAULTS");
    EXPECT_EQ(settings.InputDevice, "");
    EXPECT_EQ(settings.Smoothing, 0);
    EXPECT_EQ(device->GetSelection(), 0);
}
// Usable values the lists do not offer (a hand-edited file) join them in
// their place and stay selected: Ok without a change changes nothing.
TEST_F(AudioSettingsTest, OkWithoutAChangeKeepsStoredValuesTheListsDoNotOffer)
{
    AppSettings& settings = AppSettings::Instance();
    settings.HopSamples = 4096;
    settings.Smoothing = 4;
    settings.HoldSeconds = 1.23456789;
    settings.LowPower = true;
    AudioSettings dialog(nullptr, {"pulse"});
    auto* hop = Find<wxChoice>(dialog, "ID_AUDIO_HOP");
    auto* smoothing = Find<wxChoice>(dialog, "ID_AUDIO_SMOOTHING");
    EXPECT_EQ(hop->GetStringSelection(), "4096 samples (93 ms)");
    EXPECT_EQ(hop->GetSelection(), 1); // before the shorter hops
    EXPECT_EQ(smoothing->GetStringSelection(), "Median of 4 readings");
    EXPECT_EQ(smoothing->GetSelection(), 2); // between 3 and 5

    Click(dialog, "ID_AUDIO_OK");
    EXPECT_EQ(settings.HopSamples, 4096);
    EXPECT_EQ(settings.Smoothing, 4);
    EXPECT_EQ(settings.HoldSeconds, 1.23456789);
    EXPECT_TRUE(settings.LowPower);
}

TEST_F(AudioSettingsTest, ADeviceListThatDoesNotComeKeepsTheStoredChoiceAndSaysWhy)
{
    AppSettings& settings = AppSettings::Instance();
    settings.InputDevice = "USB Line In";
    Listing listing;
    AudioSettings dialog(nullptr, listing.get_future().share());
    auto* device = Find<wxChoice>(dialog, "ID_AUDIO_DEVICE");
    auto* note = Find<wxStaticText>(dialog, "ID_AUDIO_LISTING");
    ASSERT_TRUE(device && note);
    EXPECT_EQ(device->GetStringSelection(), "Looking for devices...");
    EXPECT_FALSE(device->IsEnabled());
    EXPECT_FALSE(note->IsShown());

    ASSERT_TRUE(RunLoopUntil([&] { return note->IsShown(); }));
    EXPECT_NE(note->GetLabel().Find("does not answer"), wxNOT_FOUND) << note->GetLabel();
    EXPECT_TRUE(device->IsEnabled());
    EXPECT_EQ(device->GetStringSelection(), "USB Line In (not found now)");

    // A list that still comes is taken, the choice kept.
    listing.set_value(std::vector<std::string>{"pulse", "USB Line In"});
    ASSERT_TRUE(RunLoopUntil([&] { return device->GetCount() == 3; }));
    EXPECT_EQ(device->GetStringSelection(), "USB Line In");
    EXPECT_FALSE(note->IsShown());
    Click(dialog, "ID_AUDIO_OK");
    EXPECT_EQ(settings.InputDevice, "USB Line In");
}

TEST_F(AudioSettingsTest, OkBeforeTheListCameKeepsTheStoredDevice)
{
    AppSettings& settings = AppSettings::Instance();
    settings.InputDevice = "USB Line In";
    Listing listing;
    {
        AudioSettings dialog(nullptr, listing.get_future().share());
        Find<wxChoice>(dialog, "ID_AUDIO_SMOOTHING")->SetSelection(1);
        Click(dialog, "ID_AUDIO_OK");
    }
    EXPECT_EQ(settings.InputDevice, "USB Line In");
    EXPECT_EQ(settings.Smoothing, 3);

    // A list the audio library could not give is explained at once.
    Listing failed;
    failed.set_value(std::nullopt);
    AudioSettings dialog(nullptr, failed.get_future().share());
    EXPECT_TRUE(Find<wxStaticText>(dialog, "ID_AUDIO_LISTING")->IsShown());
    EXPECT_EQ(Find<wxChoice>(dialog, "ID_AUDIO_DEVICE")->GetStringSelection(),
              "USB Line In (not found now)");
}
} // namespace
