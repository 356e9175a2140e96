// The dialogs show their texts and items translated, but the settings record
// must keep the names the tuning and analysis code understand.
#include "core/app_settings.h"
#include "dialogs/algorithm_settings.h"
#include "dialogs/tuner_settings.h"

#include "dialog_test_support.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/translation.h>

#include <cstdint>
#include <map>
#include <string>

using DialogTest::Click;
using DialogTest::Find;

namespace
{
// A GNU message catalogue (.mo) in memory, built from a map of texts.
std::string MakeCatalogue(std::map<std::string, std::string> texts)
{
    texts[""] = "Content-Type: text/plain; charset=UTF-8\n";
    const std::uint32_t count = static_cast<std::uint32_t>(texts.size());
    const std::uint32_t originals = 28;
    const std::uint32_t translations = originals + 8 * count;
    std::uint32_t next = translations + 8 * count;

    std::string tables, strings;
    const auto put = [](std::string& out, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
        {
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    std::string originalTable, translationTable;
    for (const auto& [original, translation] : texts)
    {
        put(originalTable, static_cast<std::uint32_t>(original.size()));
        put(originalTable, next);
        next += static_cast<std::uint32_t>(original.size() + 1);
        strings += original + '\0';
    }
    for (const auto& [original, translation] : texts)
    {
        put(translationTable, static_cast<std::uint32_t>(translation.size()));
        put(translationTable, next);
        next += static_cast<std::uint32_t>(translation.size() + 1);
        strings += translation + '\0';
    }
    std::string mo;
    for (std::uint32_t word : {0x950412deu, 0u, count, originals, translations, 0u, next})
    {
        put(mo, word);
    }
    return mo + originalTable + translationTable + strings;
}

class MemoryLoader : public wxTranslationsLoader
{
public:
    explicit MemoryLoader(std::string catalogue) : m_catalogue(std::move(catalogue)) {}

    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString& lang) override
    {
        if (lang != "de")
        {
            return nullptr;
        }
        return wxMsgCatalog::CreateFromData(
            wxScopedCharBuffer::CreateNonOwned(m_catalogue.data(), m_catalogue.size()), domain);
    }

    wxArrayString GetAvailableTranslations(const wxString&) const override
    {
        wxArrayString languages;
        languages.Add("de");
        return languages;
    }

private:
    std::string m_catalogue;
};

class TranslatedDialogTest : public DialogTest::SettingsTest
{
protected:
    void SetUp() override
    {
        DialogTest::SettingsTest::SetUp();
        auto* translations = new wxTranslations;
        translations->SetLoader(new MemoryLoader(MakeCatalogue({
            {"Tuner Settings", "Stimmung"},
            {"Just Intonation", "Reine Stimmung"},
            {"B", "H"},
            {"Hanning", "Hann"},
            {"Apply", "Laden"},
        })));
        translations->SetLanguage("de");
        wxTranslations::Set(translations);
        ASSERT_TRUE(translations->AddCatalog("quintavo"));
    }

    void TearDown() override { wxTranslations::Set(nullptr); }
};

TEST_F(TranslatedDialogTest, TunerSettingsShowsTranslatedItemsAndStoresTheKnownNames)
{
    AppSettings& s = AppSettings::Instance();
    s.TuningMode = "Just Intonation";
    s.KeyNote = "B";
    TunerSettings dialog(nullptr);
    EXPECT_EQ(dialog.GetTitle(), "Stimmung");
    EXPECT_EQ(Find<wxComboBox>(dialog, "ID_COMBOBOX1")->GetValue(), "Reine Stimmung");
    EXPECT_EQ(Find<wxComboBox>(dialog, "ID_COMBOBOX2")->GetValue(), "H");

    s.TuningMode.clear();
    s.KeyNote.clear();
    Click(dialog, "ID_BUTTON1");
    EXPECT_EQ(s.TuningMode, "Just Intonation");
    EXPECT_EQ(s.KeyNote, "B");
}

TEST_F(TranslatedDialogTest, AlgorithmSettingsShowsTranslatedItemsAndStoresTheKnownNames)
{
    AlgorithmSettings dialog(nullptr);
    EXPECT_EQ(Find<wxComboBox>(dialog, "ID_COMBOBOX1")->GetValue(), "Hann");
    EXPECT_EQ(Find<wxButton>(dialog, "ID_BUTTON3")->GetLabel(), "Laden");

    AppSettings::Instance().Window.clear();
    Click(dialog, "ID_BUTTON1");
    EXPECT_EQ(AppSettings::Instance().Window, "Hanning");
}
} // namespace
