#include "core/shown_number.h"

#include "core/cents_text.h"
#include "core/number_text.h"

#include <wx/translation.h>

namespace
{
wxString WithMark(const std::string& text)
{
    wxString shown = wxString::FromUTF8(text);
    shown.Replace(".", DecimalMark());
    return shown;
}
} // namespace

wxString DecimalMark()
{
    // TRANSLATORS: the character that separates the whole part of a number
    // from its fraction in your language ("," for 442,5).
    const wxString mark = wxGETTEXT_IN_CONTEXT("decimal mark", ".");
    // A mark that is not a single character would make numbers unreadable.
    return mark.length() == 1 ? mark : wxString(".");
}

wxString ShownNumber(double value)
{
    return WithMark(FormatNumber(value));
}

wxString ShownFixed(double value, int decimals)
{
    return WithMark(FormatFixed(value, decimals));
}

wxString ShownCentsText(double cents, int decimals)
{
    return WithMark(CentsText(cents, decimals));
}

double ParseTypedNumber(const wxString& text)
{
    wxString plain = text;
    const wxString mark = DecimalMark();
    if (mark != ".")
    {
        // Only the first mark: "1,5,3" reads as 1.5 like "1.5.3" does.
        plain.Replace(mark, ".", false);
    }
    return ParseLeadingNumber(plain.utf8_string());
}
