#include "dialogs/dialog_choices.h"

#include <wx/combobox.h>
#include <wx/intl.h>

namespace DialogChoices
{
wxString ToWx(const std::string& text)
{
    if (text.empty())
    {
        return wxString();
    }
    const wxString utf8 = wxString::FromUTF8(text.data(), text.size());
    if (!utf8.empty())
    {
        return utf8;
    }
    return wxString(text.data(), wxConvISO8859_1, text.size());
}

std::string ToStd(const wxString& text)
{
    return text.utf8_string();
}

wxArrayString TranslatedItems(const std::vector<std::string>& canonical)
{
    wxArrayString items;
    for (const std::string& item : canonical)
    {
        items.Add(wxGetTranslation(ToWx(item)));
    }
    return items;
}

void SelectNoCase(wxComboBox& box, const std::vector<std::string>& canonical,
                  const std::string& value)
{
    const wxString wanted = ToWx(value);
    for (std::size_t i = 0; i < canonical.size(); ++i)
    {
        if (ToWx(canonical[i]).IsSameAs(wanted, false))
        {
            box.SetSelection(static_cast<int>(i));
            return;
        }
    }
}

std::string SelectedItem(const wxComboBox& box, const std::vector<std::string>& canonical)
{
    const int selection = box.GetSelection();
    if (selection >= 0 && static_cast<std::size_t>(selection) < canonical.size())
    {
        return canonical[static_cast<std::size_t>(selection)];
    }
    return ToStd(box.GetValue());
}
} // namespace DialogChoices
