#include "core/app_settings.h"
#include "core/settings_defaults.h"
#include "dialogs/instrument_settings.h"

#include "dialog_test_support.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{
using DialogTest::Click;
using DialogTest::Find;

class InstrumentSettingsTest : public DialogTest::SettingsTest
{
};

// Picks the item that reads `shown`.
void Pick(wxChoice& box, const wxString& shown)
{
    const int index = box.FindString(shown);
    ASSERT_NE(index, wxNOT_FOUND) << shown;
    box.SetSelection(index);
    wxCommandEvent picked(wxEVT_CHOICE, box.GetId());
    picked.SetEventObject(&box);
    box.ProcessWindowEvent(picked);
}

TEST_F(InstrumentSettingsTest, StoresEveryChoiceOnOkAndDefaultsGiveTheChromaticTuner)
{
    AppSettings& settings = AppSettings::Instance();
    InstrumentSettings dialog(nullptr, std::vector<std::string>{"pulse", "USB Out"});
    auto* instrument = Find<wxChoice>(dialog, "ID_INSTRUMENT");
    auto* strings = Find<wxTextCtrl>(dialog, "ID_INSTRUMENT_STRINGS");
    auto* transposition = Find<wxChoice>(dialog, "ID_INSTRUMENT_TRANSPOSITION");
    auto* capo = Find<wxChoice>(dialog, "ID_INSTRUMENT_CAPO");
    auto* names = Find<wxChoice>(dialog, "ID_INSTRUMENT_NOTE_NAMES");
    auto* sound = Find<wxChoice>(dialog, "ID_INSTRUMENT_SOUND");
    auto* volume = Find<wxChoice>(dialog, "ID_INSTRUMENT_VOLUME");
    auto* output = Find<wxChoice>(dialog, "ID_INSTRUMENT_OUTPUT");
    ASSERT_TRUE(instrument && strings && transposition && capo && names && sound && volume &&
                output);

    // First start: chromatic, concert pitch, no capo, the language's names,
    // the default output.
    EXPECT_EQ(instrument->GetSelection(), 0);
    EXPECT_EQ(capo->GetSelection(), 0);
    EXPECT_EQ(transposition->GetStringSelection(), "Concert pitch (C)");
    EXPECT_EQ(names->GetSelection(), 0);
    EXPECT_EQ(output->GetStringSelection(), "System default");

    Pick(*instrument, "Bass (5-string): B0 E1 A1 D2 G2");
    Pick(*capo, "Fret 2");
    Pick(*transposition, "B-flat instrument");
    Pick(*names, "German (H and B)");
    Pick(*sound, "Soft");
    Pick(*volume, "30 %");
    Pick(*output, "USB Out");
    Click(dialog, "ID_INSTRUMENT_OK");
    EXPECT_EQ(settings.Instrument, "Bass (5-string)");
    EXPECT_EQ(settings.Capo, 2);
    EXPECT_EQ(settings.Transposition, "Bb");
    EXPECT_EQ(settings.NoteNames, "German (H and B)");
    EXPECT_EQ(settings.ReferenceSound, "Soft");
    EXPECT_EQ(settings.ReferenceVolume, 30);
    EXPECT_EQ(settings.OutputDevice, "USB Out");

    Click(dialog, "ID_INSTRUMENT_DEFAULTS");
    EXPECT_TRUE(static_cast<const InstrumentValues&>(settings) == InstrumentValues());
    EXPECT_EQ(instrument->GetSelection(), 0);
    EXPECT_EQ(capo->GetSelection(), 0);
}

// Custom strings are checked as they are typed; Ok with a list that cannot
// be read stays open and stores nothing.
TEST_F(InstrumentSettingsTest, CustomStringsAreCheckedAndOkRefusesAListItCannotRead)
{
    AppSettings& settings = AppSettings::Instance();
    InstrumentSettings dialog(nullptr, std::nullopt);
    auto* instrument = Find<wxChoice>(dialog, "ID_INSTRUMENT");
    auto* strings = Find<wxTextCtrl>(dialog, "ID_INSTRUMENT_STRINGS");
    auto* note = Find<wxStaticText>(dialog, "ID_INSTRUMENT_STRINGS_NOTE");
    ASSERT_TRUE(instrument && strings && note);

    Pick(*instrument, "Custom (your own strings)");
    EXPECT_EQ(note->GetLabel(), "No strings given.");
    Pick(*instrument, "Violin: G3 D4 A4 E5");
    EXPECT_EQ(note->GetLabel(), "");
    // Typing strings chooses the custom instrument.
    strings->SetValue("D2 A2 Q3");
    EXPECT_EQ(instrument->GetSelection(), static_cast<int>(instrument->GetCount()) - 1);
    EXPECT_TRUE(note->GetLabel().StartsWith("\"Q3\" is not a note")) << note->GetLabel();
    Click(dialog, "ID_INSTRUMENT_OK");
    EXPECT_EQ(settings.Instrument, "Chromatic");
    EXPECT_TRUE(settings.CustomStrings.empty());

    strings->SetValue("D2 A2 D3 G3 A3 D4");
    EXPECT_EQ(note->GetLabel(), "");
    Click(dialog, "ID_INSTRUMENT_OK");
    EXPECT_EQ(settings.Instrument, "Custom");
    EXPECT_EQ(settings.CustomStrings, "D2 A2 D3 G3 A3 D4");
}

// A stored transposition typed into the file as a bare number finds its
// item, and a stored output device missing now stays on offer.
TEST_F(InstrumentSettingsTest, StoredValuesTheListsDoNotOfferAreShownAndKept)
{
    AppSettings& settings = AppSettings::Instance();
    settings.Transposition = "5";
    settings.OutputDevice = "Unplugged Speakers";
    InstrumentSettings dialog(nullptr, std::vector<std::string>{"pulse"});
    EXPECT_EQ(Find<wxChoice>(dialog, "ID_INSTRUMENT_TRANSPOSITION")->GetStringSelection(),
              "+5 semitones");
    EXPECT_EQ(Find<wxChoice>(dialog, "ID_INSTRUMENT_OUTPUT")->GetStringSelection(),
              "Unplugged Speakers (not found now)");
    Click(dialog, "ID_INSTRUMENT_OK");
    EXPECT_EQ(settings.Transposition, "+5");
    EXPECT_EQ(settings.OutputDevice, "Unplugged Speakers");
}
} // namespace
