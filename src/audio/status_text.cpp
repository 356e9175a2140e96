#include "audio/status_text.h"

#include <wx/translation.h>

namespace
{
template <typename Text, typename Convert>
Text FillIn(const Text& format, const std::vector<std::string>& arguments, Convert convert)
{
    Text filled;
    std::size_t next = 0;
    std::size_t from = 0;
    for (std::size_t at = format.find("%s"); at != Text::npos && next < arguments.size();
         at = format.find("%s", from))
    {
        filled += format.substr(from, at - from);
        filled += convert(arguments[next++]);
        from = at + 2;
    }
    return filled + format.substr(from);
}
} // namespace

StatusText StatusText::Verbatim(const std::string& text)
{
    return StatusText{"%s", {text}};
}

wxString Translated(const StatusText& text)
{
    if (text.empty())
    {
        return wxString();
    }
    return FillIn(wxGetTranslation(wxString::FromUTF8(text.format)), text.arguments,
                  [](const std::string& argument) { return wxString::FromUTF8(argument); });
}

std::string Untranslated(const StatusText& text)
{
    return FillIn(text.format, text.arguments,
                  [](const std::string& argument) { return argument; });
}
