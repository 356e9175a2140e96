#pragma once

// Translations for tests without .mo files on disk: a GNU message catalogue
// built in memory from a table of texts, and a loader that offers it for one
// language.
#include <wx/arrstr.h>
#include <wx/buffer.h>
#include <wx/translation.h>

#include <cstdint>
#include <map>
#include <string>

// A GNU message catalogue (.mo) in memory, built from a map of texts.
inline std::string MakeCatalogue(std::map<std::string, std::string> texts)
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
    explicit MemoryLoader(std::string catalogue, wxString language = "de")
        : m_catalogue(std::move(catalogue)), m_language(std::move(language))
    {
    }

    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString& lang) override
    {
        if (lang != m_language)
        {
            return nullptr;
        }
        return wxMsgCatalog::CreateFromData(
            wxScopedCharBuffer::CreateNonOwned(m_catalogue.data(), m_catalogue.size()), domain);
    }

    wxArrayString GetAvailableTranslations(const wxString&) const override
    {
        wxArrayString languages;
        languages.Add(m_language);
        return languages;
    }

private:
    std::string m_catalogue;
    wxString m_language;
};

// Makes `texts` the translations of the domain "quintavo" in `language`
// until the returned object goes away.
class MemoryTranslations
{
public:
    MemoryTranslations(std::map<std::string, std::string> texts, const wxString& language = "de")
    {
        auto* translations = new wxTranslations;
        translations->SetLoader(new MemoryLoader(MakeCatalogue(std::move(texts)), language));
        translations->SetLanguage(language);
        wxTranslations::Set(translations);
        m_loaded = translations->AddCatalog("quintavo");
    }
    ~MemoryTranslations() { wxTranslations::Set(nullptr); }
    MemoryTranslations(const MemoryTranslations&) = delete;
    MemoryTranslations& operator=(const MemoryTranslations&) = delete;

    bool Loaded() const { return m_loaded; }

private:
    bool m_loaded = false;
};
