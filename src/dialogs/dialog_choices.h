#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <string>
#include <vector>

class wxComboBox;

// Helpers shared by the settings dialogs for moving values between the
// settings record (narrow strings) and the controls (wxString).
namespace DialogChoices
{
// The record's strings are treated as UTF-8. Text that is not valid UTF-8
// (an INI file saved in a legacy code page) is shown byte for byte as
// Latin-1 rather than as an empty field.
wxString ToWx(const std::string& text);
std::string ToStd(const wxString& text);

// A read-only drop-down shows its items translated but the record must keep
// the untranslated names the analysis and tuning code understand, so each
// such drop-down keeps its list of canonical item texts next to it.
wxArrayString TranslatedItems(const std::vector<std::string>& canonical);

// Selects the item whose canonical text equals `value` regardless of case;
// leaves the current selection alone when no item matches.
void SelectNoCase(wxComboBox& box, const std::vector<std::string>& canonical,
                  const std::string& value);

// The canonical text of the selected item, or the shown text when nothing is
// selected.
std::string SelectedItem(const wxComboBox& box, const std::vector<std::string>& canonical);
} // namespace DialogChoices
