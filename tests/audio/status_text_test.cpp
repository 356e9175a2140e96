// Messages from the measuring side are translated where they are shown, with
// their data left as it is.
#include "audio/status_text.h"
#include "support/memory_catalogue.h"

#include <gtest/gtest.h>

namespace
{
TEST(StatusText, TranslatesTheWordingAndFillsInTheDataAsItIs)
{
    MemoryTranslations german({
        {"no audio arrived for %s ms", "seit %s ms kam kein Ton an"},
        {"Input '%s' not found, using the system default", "Eingang „%s“ nicht gefunden"},
        {"the audio input stopped", "der Audioeingang hat angehalten"},
    });
    ASSERT_TRUE(german.Loaded());

    const struct
    {
        StatusText text;
        const char* shown;
        const char* english;
    } cases[] = {
        {{"no audio arrived for %s ms", {"500"}},
         "seit 500 ms kam kein Ton an",
         "no audio arrived for 500 ms"},
        {{"the audio input stopped", {}},
         "der Audioeingang hat angehalten",
         "the audio input stopped"},
        // Data that looks like wording or a placeholder stays data.
        {{"Input '%s' not found, using the system default", {"USB %s Mic"}},
         "Eingang „USB %s Mic“ nicht gefunden",
         "Input 'USB %s Mic' not found, using the system default"},
        {StatusText::Verbatim("the audio input stopped"), "the audio input stopped",
         "the audio input stopped"},
        {StatusText::Verbatim("Invalid device"), "Invalid device", "Invalid device"},
        // Wording not in the catalogue shows in English; a placeholder
        // without an argument stays as it is.
        {{"no such text %s and %s", {"1"}}, "no such text 1 and %s", "no such text 1 and %s"},
        {StatusText(), "", ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Translated(c.text), wxString::FromUTF8(c.shown)) << c.english;
        EXPECT_EQ(Untranslated(c.text), c.english);
    }
}
} // namespace
