// The dialogs show their texts and items translated, but the settings record
// must keep the names the tuning and analysis code understand.
#include "core/app_settings.h"
#include "dialogs/algorithm_settings.h"
#include "dialogs/tuner_settings.h"
#include "support/memory_catalogue.h"

#include "dialog_test_support.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/odcombo.h>

#include <map>
#include <memory>
#include <string>

using DialogTest::Click;
using DialogTest::Find;

namespace
{
class TranslatedDialogTest : public DialogTest::SettingsTest
{
protected:
    void SetUp() override
    {
        DialogTest::SettingsTest::SetUp();
        m_translations = std::make_unique<MemoryTranslations>(std::map<std::string, std::string>{
            {"Tuner Settings", "Stimmung"},
            {"Just Intonation", "Reine Stimmung"},
            {"B", "H"},
            {"Hanning", "Hann"},
            {"&Apply", "&Laden"},
        });
        ASSERT_TRUE(m_translations->Loaded());
    }

    void TearDown() override { m_translations.reset(); }

    std::unique_ptr<MemoryTranslations> m_translations;
};

TEST_F(TranslatedDialogTest, TunerSettingsShowsTranslatedItemsAndStoresTheKnownNames)
{
    AppSettings& s = AppSettings::Instance();
    s.TuningMode = "Just Intonation";
    s.KeyNote = "B";
    TunerSettings dialog(nullptr);
    EXPECT_EQ(dialog.GetTitle(), "Stimmung");
    EXPECT_EQ(Find<wxChoice>(dialog, "ID_COMBOBOX1")->GetStringSelection(), "Reine Stimmung");
    EXPECT_EQ(Find<wxOwnerDrawnComboBox>(dialog, "ID_COMBOBOX2")->GetValue(), "H");

    s.TuningMode.clear();
    s.KeyNote.clear();
    Click(dialog, "ID_BUTTON1");
    EXPECT_EQ(s.TuningMode, "Just Intonation");
    EXPECT_EQ(s.KeyNote, "B");
}

TEST_F(TranslatedDialogTest, AlgorithmSettingsShowsTranslatedItemsAndStoresTheKnownNames)
{
    AlgorithmSettings dialog(nullptr);
    EXPECT_EQ(Find<wxChoice>(dialog, "ID_COMBOBOX1")->GetStringSelection(), "Hann");
    EXPECT_EQ(Find<wxButton>(dialog, "ID_BUTTON3")->GetLabel(), "&Laden");

    AppSettings::Instance().Window.clear();
    Click(dialog, "ID_BUTTON1");
    EXPECT_EQ(AppSettings::Instance().Window, "Hanning");
}
} // namespace
