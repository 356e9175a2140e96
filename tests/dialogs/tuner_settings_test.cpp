#include "core/app_settings.h"
#include "dialogs/tuner_settings.h"

#include "dialog_test_support.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/odcombo.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <string>
#include <utility>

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
    static wxTextCtrl* Stretch(wxWindow& d) { return Find<wxTextCtrl>(d, "ID_TEXTSTRETCH"); }
    static wxCheckBox* Tenths(wxWindow& d) { return Find<wxCheckBox>(d, "ID_CHECKTENTHS"); }
    static wxStaticText* ScalaNote(wxWindow& d) { return Find<wxStaticText>(d, "ID_SCALANOTE"); }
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

TEST_F(TunerSettingsTest, TemperamentsAreListedAndStoredBesideTheClassicSystem)
{
    AppSettings& settings = AppSettings::Instance();
    {
        TunerSettings dialog(nullptr);
        EXPECT_EQ(System(dialog)->GetCount(), 13u);
        EXPECT_EQ(System(dialog)->GetString(6), "Werckmeister III");
        EXPECT_FALSE(Tenths(dialog)->GetValue());
        System(dialog)->SetStringSelection("Werckmeister III");
        Tenths(dialog)->SetValue(true);
        Click(dialog, "ID_BUTTON1");
    }
    EXPECT_EQ(settings.Temperament, "Werckmeister III");
    // What older versions read stays a system they know.
    EXPECT_EQ(settings.TuningMode, "Equal Temperament");
    EXPECT_EQ(settings.CentsDecimals, 1);

    settings.Temperament = "Stretched Equal Temperament";
    settings.StretchCents = 1.5;
    for (const auto& [typed, stored] : {std::pair{"2.5", 2.5}, {"99", 20.0}, {"-3", 0.0}})
    {
        TunerSettings dialog(nullptr);
        EXPECT_EQ(System(dialog)->GetStringSelection(), "Stretched Equal Temperament");
        Stretch(dialog)->ChangeValue(typed);
        Click(dialog, "ID_BUTTON1");
        EXPECT_EQ(settings.StretchCents, stored) << typed;
    }

    TunerSettings dialog(nullptr);
    System(dialog)->SetStringSelection("Just Intonation");
    Tenths(dialog)->SetValue(false);
    Click(dialog, "ID_BUTTON1");
    EXPECT_EQ(settings.TuningMode, "Just Intonation");
    EXPECT_EQ(settings.Temperament, "");
    EXPECT_EQ(settings.CentsDecimals, 0);
}

TEST_F(TunerSettingsTest, LoadScalaFileSelectsTheScaleOrSaysWhatIsWrongAndWhere)
{
    const DialogTest::TempDir dir;
    const std::string bad = dir.Write("bad.scl", "bad\n2\n3/2\n");
    const std::string scale = dir.Write("fifths.scl", "fifths\n2\n3/2\n2/1\n");
    const std::string mapping = dir.Write("fifths.kbm", "2\n0\n127\n60\n60\n261.63\n0\n0\nx\n");
    AppSettings& settings = AppSettings::Instance();
    TunerSettings dialog(nullptr);

    // Nothing loaded yet: Ok keeps the dialog and the record as they were.
    System(dialog)->SetStringSelection("Scala Scale");
    Click(dialog, "ID_BUTTON1");
    EXPECT_EQ(ScalaNote(dialog)->GetLabel(), "Load a Scala file first.");
    EXPECT_EQ(settings.Temperament, "");

    EXPECT_EQ(dialog.LoadScalaFiles({bad}), "bad.scl, line 3: the file ends after 1 of its 2 "
                                            "pitches");
    EXPECT_EQ(ScalaNote(dialog)->GetLabel(), dialog.LoadScalaFiles({bad}));
    EXPECT_EQ(dialog.LoadScalaFiles({mapping}),
              "A keyboard mapping needs a Scala scale (.scl): load both together.");

    System(dialog)->SetSelection(0);
    EXPECT_EQ(dialog.LoadScalaFiles({mapping, scale}), "");
    EXPECT_EQ(System(dialog)->GetStringSelection(), "Scala Scale");
    EXPECT_EQ(ScalaNote(dialog)->GetLabel(), "fifths.scl, fifths.kbm");
    Click(dialog, "ID_BUTTON1");
    EXPECT_EQ(settings.Temperament, "Scala Scale");
    EXPECT_EQ(settings.ScalaFile, scale);
    EXPECT_EQ(settings.ScalaMappingFile, mapping);
    ASSERT_TRUE(settings.LoadedScale);

    // A scale picked alone has no mapping; the next dialog shows the file.
    EXPECT_EQ(dialog.LoadScalaFiles({scale}), "");
    Click(dialog, "ID_BUTTON1");
    EXPECT_EQ(settings.ScalaMappingFile, "");
    TunerSettings again(nullptr);
    EXPECT_EQ(System(again)->GetStringSelection(), "Scala Scale");
    EXPECT_EQ(ScalaNote(again)->GetLabel(), "fifths.scl");
}

TEST_F(TunerSettingsTest, DefaultSettingsWritesAtOnceAndDiscardsEdits)
{
    AppSettings& settings = AppSettings::Instance();
    settings.TuningBasisFrequency = 432;
    settings.TuningMode = "Just Intonation";
    settings.KeyNote = "D";
    settings.Temperament = "Kellner";
    settings.CentsDecimals = 1;
    TunerSettings dialog(nullptr);
    dialog.Show();
    Basis(dialog)->ChangeValue("415");
    KeyNote(dialog)->SetValue("E");

    Click(dialog, "ID_BUTTON2");
    EXPECT_EQ(settings.TuningBasisFrequency, 440.0);
    EXPECT_EQ(settings.TuningMode, "Equal Temperament");
    EXPECT_EQ(settings.Temperament, "");
    EXPECT_EQ(settings.CentsDecimals, 0);
    EXPECT_FALSE(Tenths(dialog)->GetValue());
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
