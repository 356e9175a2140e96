// The window and its dialogs as a German or French user sees them: the
// catalogues the build compiled, picked from LANGUAGE at start the way the
// program does it, read back through the widgets.
#include "app/panel_note.h"
#include "app/quintavo_frame.h"
#include "app/translations.h"
#include "core/app_settings.h"
#include "support/dialog_user.h"
#include "support/file_text.h"
#include "support/temp_config_dir.h"
#include "support/window_driver.h"
#include "tuning/tuning_names.h"
#include "widgets/led_font.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/odcombo.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <set>
#include <string>

namespace
{
// What one language shows; the names are those of the window and dialogs.
struct LanguageCase
{
    const char* language;
    // Main window.
    const char* start;
    const char* stop;
    const char* fileMenu;
    const char* settingsMenu;
    const char* viewMenu;
    const char* toolsMenu;
    const char* infoMenu;
    const char* tunerItem;
    const char* algorithmItem;
    const char* noteCaption;
    const char* idleStatus;
    const char* equalTemperament;
    // Tuner dialog.
    const char* tunerTitle;
    const char* basisLabel;
    const char* keyNoteB;
    // The twelve key notes from C in the language's one naming.
    const char* keyNotes;
    // Algorithm dialog.
    const char* algorithmTitle;
    const char* autocorrelation;
    const char* applyButton;
    // A reference pitch typed with the language's decimal mark.
    const char* typedBasis;
    // The note panel: "B4", "D#5" and "C-1" as the language names them.
    const char* panelB4;
    const char* panelDSharp5;
    const char* panelCMinus1;
};

// Names the test after its language in gtest's messages.
void PrintTo(const LanguageCase& c, std::ostream* out)
{
    *out << c.language;
}

const LanguageCase kLanguages[] = {
    {"de",
     "&Start",
     "S&topp",
     "&Datei",
     "&Einstellungen",
     "&Ansicht",
     "&Werkzeuge",
     "&Info",
     "Stimmgerät...",
     "Algorithmus...",
     "Note",
     "Bereit.",
     "Gleichstufige Stimmung",
     "Stimmgerät-Einstellungen",
     "&Kammerton A4 [Hz]:",
     "H",
     "C Cis D Dis E F Fis G Gis A B H",
     "Algorithmus-Einstellungen",
     "Autokorrelation",
     "Über&nehmen",
     "442,5",
     "H4",
     "DIS5",
     "C-1"},
    {"fr",
     "&Démarrer",
     "&Arrêter",
     "&Fichier",
     "&Réglages",
     "Affic&hage",
     "&Outils",
     "&Info",
     "Accordeur...",
     "Algorithme...",
     "Note",
     "En attente.",
     "Tempérament égal",
     "Réglages de l’accordeur",
     "Dia&pason La4 (A4) [Hz]\u00a0:",
     "Si",
     "Do Do# Ré Ré# Mi Fa Fa# Sol Sol# La La# Si",
     "Réglages de l’algorithme",
     "Autocorrélation",
     "A&ppliquer",
     "442,5",
     "SI4",
     "RE#5",
     "DO-1"},
};

template <typename T> T* Named(wxWindow& parent, const char* name)
{
    return dynamic_cast<T*>(wxWindow::FindWindowByName(name, &parent));
}

using WindowDriver::Mnemonic;

class LanguageTest : public ::testing::TestWithParam<LanguageCase>
{
protected:
    void SetUp() override
    {
        setenv("LANGUAGE", GetParam().language, 1);
        ASSERT_EQ(UseUserLanguage(), GetParam().language)
            << "no catalogue for " << GetParam().language << " in the build tree";
    }
    void TearDown() override
    {
        wxTranslations::Set(nullptr);
        unsetenv("LANGUAGE");
    }

    void Choose(QuintavoFrame& frame, const char* item)
    {
        ASSERT_TRUE(WindowDriver::ChooseMenu(
            &frame, wxStripMenuCodes(wxString::FromUTF8(GetParam().settingsMenu)),
            wxString::FromUTF8(item)))
            << item;
    }

    TempConfigDir m_config;
};

TEST_P(LanguageTest, MainWindowShowsTheTranslatedTexts)
{
    const LanguageCase& c = GetParam();
    auto* frame = new QuintavoFrame(nullptr);
    EXPECT_EQ(Named<wxButton>(*frame, "ID_BUTTON_Start")->GetLabel(), wxString::FromUTF8(c.start));
    EXPECT_EQ(Named<wxButton>(*frame, "ID_BUTTON_Stop")->GetLabel(), wxString::FromUTF8(c.stop));
    EXPECT_EQ(Named<wxStaticText>(*frame, "ID_STATICTEXT2")->GetLabel(),
              wxString::FromUTF8(c.noteCaption));

    wxMenuBar* bar = frame->GetMenuBar();
    const char* const menus[] = {c.fileMenu, c.settingsMenu, c.viewMenu, c.toolsMenu, c.infoMenu};
    std::set<wxChar> mnemonics = {Mnemonic(wxString::FromUTF8(c.start)),
                                  Mnemonic(wxString::FromUTF8(c.stop))};
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
    {
        EXPECT_EQ(bar->GetMenuLabel(i), wxString::FromUTF8(menus[i]));
        mnemonics.insert(Mnemonic(bar->GetMenuLabel(i)));
    }
    // A translation must not give two of them the same Alt key.
    EXPECT_EQ(mnemonics.size(), 7u);
    EXPECT_EQ(mnemonics.count(wxChar(0)), 0u);

    // The tuning system is stored in English and shown translated.
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1), wxString::FromUTF8(c.idleStatus));
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(2), wxString::FromUTF8(c.equalTemperament));

    // Every tuning system's name, however long in this language, fits its
    // field beside the size grip (as wide as the bar is high) when the
    // window opens at its smallest.
    ASSERT_TRUE(WindowDriver::ShowAndSettle(*frame));
    wxStatusBar* status = frame->GetStatusBar();
    wxRect field;
    ASSERT_TRUE(status->GetFieldRect(2, field));
    for (const char* name : TuningNames::kTuningSystemNames)
    {
        const wxString shown = wxGetTranslation(name);
        EXPECT_LE(status->GetTextExtent(shown).GetWidth() + status->GetSize().GetHeight(),
                  field.GetWidth())
            << shown;
    }
    delete frame;
}

TEST_P(LanguageTest, TunerDialogIsTranslatedAndReadsTheDecimalMark)
{
    const LanguageCase& c = GetParam();
    auto* frame = new QuintavoFrame(nullptr);
    AppSettings::Instance().KeyNote = "B";
    {
        DialogUser user(
            [&c](wxDialog& dialog)
            {
                EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8(c.tunerTitle));
                EXPECT_EQ(Named<wxStaticText>(dialog, "ID_STATICTEXT1")->GetLabel(),
                          wxString::FromUTF8(c.basisLabel));
                EXPECT_EQ(Named<wxChoice>(dialog, "ID_COMBOBOX1")->GetStringSelection(),
                          wxString::FromUTF8(c.equalTemperament));
                EXPECT_EQ(Named<wxOwnerDrawnComboBox>(dialog, "ID_COMBOBOX2")->GetValue(),
                          wxString::FromUTF8(c.keyNoteB));
                wxString keyNotes;
                for (const wxString& note :
                     Named<wxOwnerDrawnComboBox>(dialog, "ID_COMBOBOX2")->GetStrings())
                {
                    keyNotes += (keyNotes.empty() ? "" : " ") + note;
                }
                EXPECT_EQ(keyNotes, wxString::FromUTF8(c.keyNotes));
                Named<wxTextCtrl>(dialog, "ID_TEXTCTRL1")->ChangeValue(c.typedBasis);
                WindowDriver::Click(&dialog, "ID_BUTTON1"); // Ok
            });
        Choose(*frame, c.tunerItem);
        EXPECT_EQ(user.shown, 1);
    }
    EXPECT_DOUBLE_EQ(AppSettings::Instance().TuningBasisFrequency, 442.5);
    EXPECT_EQ(AppSettings::Instance().KeyNote, "B");

    // Shown again with the language's mark...
    {
        DialogUser user(
            [&c](wxDialog& dialog)
            {
                EXPECT_EQ(Named<wxTextCtrl>(dialog, "ID_TEXTCTRL1")->GetValue(),
                          wxString::FromUTF8(c.typedBasis));
            });
        Choose(*frame, c.tunerItem);
    }
    // ...but written the same in every language.
    delete frame;
    const std::string file = ReadFileText(m_config.SettingsFile());
    EXPECT_NE(file.find("TuningBasisFrequency=442.5\n"), std::string::npos) << file;
    EXPECT_NE(file.find("KeyNote=B\n"), std::string::npos) << file;
}

TEST_P(LanguageTest, AlgorithmDialogIsTranslatedAndStoresTheEnglishNames)
{
    const LanguageCase& c = GetParam();
    auto* frame = new QuintavoFrame(nullptr);
    {
        DialogUser user(
            [&c](wxDialog& dialog)
            {
                EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8(c.algorithmTitle));
                EXPECT_EQ(Named<wxChoice>(dialog, "ID_COMBOBOX3")->GetStringSelection(),
                          wxString::FromUTF8(c.autocorrelation));
                EXPECT_EQ(Named<wxButton>(dialog, "ID_BUTTON3")->GetLabel(),
                          wxString::FromUTF8(c.applyButton));
                // A decimal with the language's mark reads as a decimal.
                Named<wxTextCtrl>(dialog, "ID_TEXTCTRL1")->ChangeValue("0,25");
                WindowDriver::Click(&dialog, "ID_BUTTON1"); // Ok
            });
        Choose(*frame, c.algorithmItem);
        EXPECT_EQ(user.shown, 1);
    }
    EXPECT_EQ(AppSettings::Instance().TuningAlgo, "Autocorrelation");
    EXPECT_DOUBLE_EQ(AppSettings::Instance().ThresholdFactor, 0.25);
    delete frame;
}

TEST_P(LanguageTest, NotePanelShowsTheLanguagesNoteNamesInItsOwnFont)
{
    const LanguageCase& c = GetParam();
    const struct
    {
        const char* measured;
        const char* shown;
    } cases[] = {
        {"B4", c.panelB4}, {"D#5", c.panelDSharp5}, {"C-1", c.panelCMinus1}, {"---", "---"}};
    // In the "C" locale too, where the C library puts no accented letter in
    // capitals (a desktop session started without a locale).
    for (const char* locale : {"C.UTF-8", "C"})
    {
        const std::string previous = std::setlocale(LC_CTYPE, nullptr);
        std::setlocale(LC_CTYPE, locale);
        for (const auto& n : cases)
        {
            EXPECT_EQ(PanelNoteText(n.measured), n.shown) << n.measured << " in " << locale;
        }
        std::setlocale(LC_CTYPE, previous.c_str());
    }
    // Whatever the translators wrote, every name is drawable: a letter the
    // font lacks would show as a gap in the note.
    for (const char* name : TuningNames::kNoteNames)
    {
        const wxString shown = PanelNoteText(std::string(name) + "4");
        LedFont::Glyph glyph;
        for (wxUniChar ch : shown)
        {
            EXPECT_TRUE(LedFont::Lookup(ch.GetValue(), glyph)) << shown;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(GermanAndFrench, LanguageTest, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<LanguageCase>& info)
                         { return std::string(info.param.language); });

// A whole German locale, not only German texts: the C library then writes
// "1,5" for 1.5, and the settings file must still get a decimal point. The
// locale is compiled for the test, as a desktop without it installed has none.
class GermanLocale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            wxFileName::Mkdir(wxString::FromUTF8(m_locales), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
        const std::string make =
            "localedef -i de_DE -f UTF-8 '" + m_locales + "/de_DE.UTF-8' 2>/dev/null";
        std::system(make.c_str()); // warnings give a non-zero status; the result decides
        setenv("LOCPATH", m_locales.c_str(), 1);
        setenv("LC_ALL", "de_DE.UTF-8", 1);
    }
    void TearDown() override
    {
        std::setlocale(LC_ALL, "C");
        wxTranslations::Set(nullptr);
        unsetenv("LC_ALL");
        unsetenv("LOCPATH");
        wxFileName::Rmdir(wxString::FromUTF8(m_locales), wxPATH_RMDIR_RECURSIVE);
    }

    TempConfigDir m_config;
    const std::string m_locales = m_config.ConfigHome() + "-locales";
};

TEST_F(GermanLocale, LeavesTheSettingsFileWithADecimalPoint)
{
    EXPECT_EQ(UseUserLanguage(), "de");
    char number[16];
    std::snprintf(number, sizeof number, "%g", 1.5);
    ASSERT_STREQ(number, "1,5") << "the German locale did not take effect";

    auto* frame = new QuintavoFrame(nullptr);
    AppSettings::Instance().TuningBasisFrequency = 442.5;
    AppSettings::Instance().ThresholdFactor = 0.05;
    delete frame;

    const std::string file = ReadFileText(m_config.SettingsFile());
    EXPECT_NE(file.find("TuningBasisFrequency=442.5\n"), std::string::npos) << file;
    EXPECT_NE(file.find("ThresholdFactor=0.05\n"), std::string::npos) << file;
}
} // namespace
