#include "dialogs/dialog_choices.h"

#include "core/number_text.h"
#include "core/shown_number.h"

#include <wx/choice.h>
#include <wx/intl.h>

#include <algorithm>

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

void SelectNoCase(wxChoice& box, const std::vector<std::string>& canonical,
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

void SelectOrAddNumber(wxChoice& box, std::vector<std::string>& canonical, const std::string& text,
                       bool add)
{
    const auto found = std::find(canonical.begin(), canonical.end(), text);
    if (found != canonical.end())
    {
        box.SetSelection(static_cast<int>(found - canonical.begin()));
        return;
    }
    if (!add)
    {
        return;
    }
    const double value = ParseLeadingNumber(text);
    const auto place =
        std::find_if(canonical.begin(), canonical.end(),
                     [value](const std::string& item) { return ParseLeadingNumber(item) > value; });
    const int index = static_cast<int>(place - canonical.begin());
    canonical.insert(place, text);
    box.Insert(ToWx(text), static_cast<unsigned int>(index));
    box.SetSelection(index);
}

double FieldNumber(const wxString& shown, double stored)
{
    return shown == ShownNumber(stored) ? stored : ParseTypedNumber(shown);
}

std::string SelectedItem(const wxChoice& box, const std::vector<std::string>& canonical)
{
    const int selection = box.GetSelection();
    if (selection >= 0 && static_cast<std::size_t>(selection) < canonical.size())
    {
        return canonical[static_cast<std::size_t>(selection)];
    }
    return ToStd(box.GetStringSelection());
}
wxChoice* NewReadOnlyBox(wxWindow* parent, const char* name, const wxArrayString& items)
{
    return new wxChoice(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, items, 0,
                        wxDefaultValidator, name);
}
} // namespace DialogChoices
