#include "core/app_settings.h"
#include "dialogs/tuner_settings.h"

#include "dialog_test_support.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/odcombo.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <string>

using DialogTest::Click;
using DialogTest::Find;

namespace
{
class TunerSettingsTest : public DialogTest::SettingsTest
{
protected:
    static wxTextCtrl* Basis(wxWindow& d) { return Find<wxTextCtrl>(d, "ID_TEXTCTRL1"); }
    static wxChoice* System(wxWindow& d) { return Find<wxChoice>(d, "ID_COMBOBOX1"); }
    static wxOwnerDrawnComboBox* KeyNote(wxWindow& d)
    {
        return Find<wxOwnerDrawnComboBox>(d, "ID_COMBOBOX2");
    }
};

TEST_F(TunerSettingsTest, OpensWithTheRecordValuesFormattedForEditing)
{
    TunerSettings dialog(nullptr);
    EXPECT_EQ(dialog.GetTitle(), "Tuner Settings");
    EXPECT_EQ(Basis(dialog)->GetValue(), "440");
    EXPECT_EQ(System(dialog)->GetStringSelection(), "Equal Temperament");
    EXPECT_EQ(KeyNote(dialog)->GetValue(), "A");

    AppSettings::Instance().TuningBasisFrequency = 442.5;
    AppSettings::Instance().KeyNote = "G#";
    dialog.UpdateControls();
    EXPECT_EQ(Basis(dialog)->GetValue(), "442.5");
    EXPECT_EQ(KeyNote(dialog)->GetValue(), "G#");
}

TEST_F(TunerSettingsTest, OkStoresTheBasisTextConvertedLikeStrtod)
{
    const struct
    {
        const char* typed;
        double stored;
    } cases[] = {
        {"442.5", 442.5}, {"432Hz", 432},  {"abc", 0},     {"", 0},
        {"  415", 415},   {"1.5e3", 1500}, {"-440", -440}, {"440,5", 440},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        AppSettings::Instance().TuningBasisFrequency = 1.0;
        TunerSettings dialog(nullptr);
        Basis(dialog)->ChangeValue(c.typed);
        Click(dialog, "ID_BUTTON1");
        EXPECT_DOUBLE_EQ(AppSettings::Instance().TuningBasisFrequency, c.stored);
    }
}

// The field shows six digits; left alone, it keeps all of the stored ones.
TEST_F(TunerSettingsTest, OkWithoutAChangeKeepsTheStoredBasis)
{
    AppSettings::Instance().TuningBasisFrequency = 440.123456789;
    TunerSettings dialog(nullptr);
    EXPECT_EQ(Basis(dialog)->GetValue(), "440.123");
    Click(dialog, "ID_BUTTON1");
    EXPECT_EQ(AppSettings::Instance().TuningBasisFrequency, 440.123456789);
}

TEST_F(TunerSettingsTest, TuningSystemIsMatchedWithoutCaseAndUnknownNamesKeepTheFirstItem)
{
    const struct
    {
        const char* recorded;
        const char* shownAndStored;
    } cases[] = {
        {"Meantone Temperament", "Meantone Temperament"},
        {"just intonation", "Just Intonation"},
        {"MEANTONE TEMPERAMENT", "Meantone Temperament"},
        {"Pythagorean", "Equal Temperament"},
        {"", "Equal Temperament"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.recorded);
        AppSettings::Instance().TuningMode = c.recorded;
        TunerSettings dialog(nullptr);
        EXPECT_EQ(System(dialog)->GetStringSelection(), c.shownAndStored);
        Click(dialog, "ID_BUTTON1");
        EXPECT_EQ(AppSettings::Instance().TuningMode, c.shownAndStored);
    }
}

TEST_F(TunerSettingsTest, OkStoresThePickedSystemAndTheKeyNoteAsTyped)
{
    for (const char* typed : {"c", "H", "F#", " D ", "Es", ""})
    {
        SCOPED_TRACE(typed);
        TunerSettings dialog(nullptr);
        System(dialog)->SetSelection(2);
        KeyNote(dialog)->SetValue(typed);
        Click(dialog, "ID_BUTTON1");
        EXPECT_EQ(AppSettings::Instance().TuningMode, "Meantone Temperament");
        EXPECT_EQ(AppSettings::Instance().KeyNote, typed);
    }
}

TEST_F(TunerSettingsTest, DefaultSettingsWritesAtOnceAndDiscardsEdits)
{
    AppSettings& settings = AppSettings::Instance();
    settings.TuningBasisFrequency = 432;
    settings.TuningMode = "Just Intonation";
    settings.KeyNote = "D";
    TunerSettings dialog(nullptr);
    dialog.Show();
    Basis(dialog)->ChangeValue("415");
    KeyNote(dialog)->SetValue("E");

    Click(dialog, "ID_BUTTON2");
    EXPECT_EQ(settings.TuningBasisFrequency, 440.0);
    EXPECT_EQ(settings.TuningMode, "Equal Temperament");
    EXPECT_EQ(settings.KeyNote, "A");
    EXPECT_EQ(Basis(dialog)->GetValue(), "440");
    EXPECT_EQ(System(dialog)->GetStringSelection(), "Equal Temperament");
    EXPECT_EQ(KeyNote(dialog)->GetValue(), "A");
    EXPECT_TRUE(dialog.IsShown());

    // The close box does not undo the defaults.
    dialog.Close();
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(settings.TuningBasisFrequency, 440.0);
    EXPECT_EQ(settings.TuningMode, "Equal Temperament");
    EXPECT_EQ(settings.KeyNote, "A");
}

TEST_F(TunerSettingsTest, CloseBoxLeavesTheRecordUntouched)
{
    TunerSettings dialog(nullptr);
    dialog.Show();
    Basis(dialog)->ChangeValue("415");
    System(dialog)->SetSelection(1);
    KeyNote(dialog)->SetValue("E");
    dialog.Close();
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(AppSettings::Instance().TuningBasisFrequency, 440.0);
    EXPECT_EQ(AppSettings::Instance().TuningMode, "Equal Temperament");
    EXPECT_EQ(AppSettings::Instance().KeyNote, "A");
}

TEST_F(TunerSettingsTest, OkEndsTheModalLoop)
{
    TunerSettings dialog(nullptr);
    dialog.CallAfter(
        [&dialog]
        {
            Basis(dialog)->ChangeValue("443");
            Click(dialog, "ID_BUTTON1");
        });
    // Should Ok fail to close the dialog, this ends the loop instead of
    // hanging the test.
    wxTimer guard;
    guard.Bind(wxEVT_TIMER, [&dialog](wxTimerEvent&) { dialog.EndModal(wxID_ABORT); });
    guard.StartOnce(5000);

    EXPECT_NE(dialog.ShowModal(), wxID_ABORT);
    EXPECT_EQ(AppSettings::Instance().TuningBasisFrequency, 443.0);
}
} // namespace
