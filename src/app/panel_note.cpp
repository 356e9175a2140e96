#include "app/panel_note.h"

#include "widgets/led_font.h"

#include <wx/translation.h>

namespace
{
// Letters with accents as the panel draws them: plain capitals. Both cases
// are folded here, before the text is put in capitals, because capitals of
// accented letters depend on the C library's locale (in the "C" locale "é"
// stays "é"), and the panel must not depend on it.
wxUniChar WithoutAccent(wxUniChar c)
{
    static const struct
    {
        const wchar_t* accented;
        wxUniChar plain;
    } kFolds[] = {
        {L"ÀÁÂÃÄÅàáâãäå", 'A'}, {L"Çç", 'C'},         {L"ÈÉÊËèéêë", 'E'},
        {L"ÌÍÎÏìíîï", 'I'},     {L"ÒÓÔÕÖòóôõö", 'O'}, {L"ÙÚÛÜùúûü", 'U'},
    };
    for (const auto& fold : kFolds)
    {
        if (wxString(fold.accented).Find(c) != wxNOT_FOUND)
        {
            return fold.plain;
        }
    }
    return c;
}

bool Drawable(const wxString& text)
{
    LedFont::Glyph glyph;
    for (wxUniChar c : text)
    {
        if (!LedFont::Lookup(c.GetValue(), glyph))
        {
            return false;
        }
    }
    return true;
}
} // namespace

wxString PanelNoteText(const std::string& noteText)
{
    const wxString text = wxString::FromUTF8(noteText);
    // Note names hold letters and '#'; the octave follows, possibly negative.
    const size_t octave = noteText.find_first_of("-0123456789");
    if (octave == 0 || octave == std::string::npos)
    {
        return text;
    }
    const wxString name = wxString::FromUTF8(noteText.substr(0, octave));
    wxString shown;
    for (wxUniChar c : wxGetTranslation(name))
    {
        shown += WithoutAccent(c);
    }
    shown.MakeUpper();
    if (!Drawable(shown))
    {
        return text;
    }
    return shown + wxString::FromUTF8(noteText.substr(octave));
}
