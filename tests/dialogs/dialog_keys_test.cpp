#include "core/app_settings.h"
#include "dialogs/about_dialog.h"
#include "dialogs/algorithm_settings.h"
#include "dialogs/audio_settings.h"
#include "dialogs/instrument_settings.h"
#include "dialogs/tuner_settings.h"

#include "dialog_test_support.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <functional>
#include <memory>

namespace
{
using DialogTest::Find;

// What the key handler sees when the user presses a key with the focus
// anywhere in the dialog.
void PressKey(wxDialog& dialog, int code)
{
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = code;
    key.SetEventObject(&dialog);
    dialog.GetEventHandler()->ProcessEvent(key);
}

// Runs the dialog modally, types `typed` into the text field `field` and
// presses `key`; returns the modal result, wxID_ABORT when the key left the
// dialog open.
int TypeAndPress(wxDialog& dialog, const char* field, const char* typed, int key)
{
    dialog.CallAfter(
        [&dialog, field, typed, key]
        {
            auto* text = Find<wxTextCtrl>(dialog, field);
            text->SetFocus();
            text->ChangeValue(typed);
            PressKey(dialog, key);
        });
    wxTimer guard;
    guard.Bind(wxEVT_TIMER, [&dialog](wxTimerEvent&) { dialog.EndModal(wxID_ABORT); });
    guard.StartOnce(5000);
    return dialog.ShowModal();
}

struct SettingsDialogCase
{
    const char* name;
    std::function<std::unique_ptr<wxDialog>()> create;
    const char* field;
    const char* typed;
    std::function<double()> stored;
    double typedValue;
};

const SettingsDialogCase kCases[] = {
    {"tuner", [] { return std::make_unique<TunerSettings>(nullptr); }, "ID_TEXTCTRL1", "443",
     [] { return AppSettings::Instance().TuningBasisFrequency; }, 443.0},
    {"algorithm", [] { return std::make_unique<AlgorithmSettings>(nullptr); }, "ID_TEXTCTRL7",
     "-47", [] { return AppSettings::Instance().LevelThreshold; }, -47.0},
    {"audio",
     [] { return std::make_unique<AudioSettings>(nullptr, std::vector<std::string>{"pulse"}); },
     "ID_AUDIO_HOLD", "7", [] { return AppSettings::Instance().HoldSeconds; }, 7.0},
    {"instrument",
     [] { return std::make_unique<InstrumentSettings>(nullptr, std::vector<std::string>{}); },
     "ID_INSTRUMENT_IN_TUNE", "2.5", [] { return AppSettings::Instance().InTuneCents; }, 2.5},
};

class DialogKeysTest : public DialogTest::SettingsTest
{
};

TEST_F(DialogKeysTest, ReturnStoresTheEditsAndClosesLikeOk)
{
    for (const SettingsDialogCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        DialogTest::SetStartupDefaults();
        std::unique_ptr<wxDialog> dialog = c.create();
        EXPECT_NE(TypeAndPress(*dialog, c.field, c.typed, WXK_RETURN), wxID_ABORT);
        EXPECT_EQ(c.stored(), c.typedValue);
    }
}

TEST_F(DialogKeysTest, EscapeClosesWithoutStoringTheEdits)
{
    for (const SettingsDialogCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        DialogTest::SetStartupDefaults();
        const double before = c.stored();
        ASSERT_NE(before, c.typedValue);
        std::unique_ptr<wxDialog> dialog = c.create();
        EXPECT_EQ(TypeAndPress(*dialog, c.field, c.typed, WXK_ESCAPE), wxID_CANCEL);
        EXPECT_EQ(c.stored(), before);
    }
}

TEST_F(DialogKeysTest, CloseBoxStillDiscardsTheEdits)
{
    // The close box asks the dialog's escape button first: it must not have
    // become Ok.
    for (const SettingsDialogCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        DialogTest::SetStartupDefaults();
        const double before = c.stored();
        std::unique_ptr<wxDialog> dialog = c.create();
        dialog->CallAfter(
            [&dialog, &c]
            {
                Find<wxTextCtrl>(*dialog, c.field)->ChangeValue(c.typed);
                dialog->Close();
            });
        EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
        EXPECT_EQ(c.stored(), before);
    }
}

TEST_F(DialogKeysTest, ReturnAndEscapeCloseTheAboutDialog)
{
    for (const int key : {WXK_RETURN, WXK_ESCAPE})
    {
        SCOPED_TRACE(key);
        AboutDialog dialog(nullptr);
        dialog.CallAfter(
            [&dialog, key]
            {
                // Return in the licence text is the text's own; Close has the
                // focus when the dialog opens.
                dialog.FindWindow("ID_BUTTON_Close")->SetFocus();
                PressKey(dialog, key);
            });
        wxTimer guard;
        guard.Bind(wxEVT_TIMER, [&dialog](wxTimerEvent&) { dialog.EndModal(wxID_ABORT); });
        guard.StartOnce(5000);
        EXPECT_NE(dialog.ShowModal(), wxID_ABORT);
    }
}
} // namespace
