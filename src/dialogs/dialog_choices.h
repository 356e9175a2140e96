#pragma once

#include <wx/arrstr.h>
#include <wx/choice.h>
#include <wx/string.h>

#include <algorithm>
#include <string>
#include <vector>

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
void SelectNoCase(wxChoice& box, const std::vector<std::string>& canonical,
                  const std::string& value);

// For a drop-down of numbers in ascending order: selects the item that reads
// `text`. When none does and `add` is true (the value is usable, only not
// offered), `text` first becomes an item of its own where its number belongs,
// so that a stored value shows as it is and Ok keeps it. Otherwise the
// current selection stays.
void SelectOrAddNumber(wxChoice& box, std::vector<std::string>& canonical, const std::string& text,
                       bool add);

// The number a text field stands for: the stored value itself while the
// field still shows it as UpdateControls put it (shown rounded to six
// digits), otherwise the typed text read as a number.
double FieldNumber(const wxString& shown, double stored);

// The canonical text of the selected item, or an empty text when nothing is
// selected.
std::string SelectedItem(const wxChoice& box, const std::vector<std::string>& canonical);

// A drop-down to pick from, one Tab stop (the toolkit's read-only combo box
// would be two: its text and its arrow button).
wxChoice* NewReadOnlyBox(wxWindow* parent, const char* name, const wxArrayString& items);

// For a drop-down whose items stand for `values`, in order: selects the item
// whose value is `value`, or the first.
template <typename T> void SelectValue(wxChoice& box, const std::vector<T>& values, const T& value)
{
    const auto found = std::find(values.begin(), values.end(), value);
    box.SetSelection(found == values.end() ? 0 : static_cast<int>(found - values.begin()));
}

// The value of the selected item, or the first value when none is selected.
template <typename T> T SelectedValue(const wxChoice& box, const std::vector<T>& values)
{
    const int selection = box.GetSelection();
    return selection >= 0 && static_cast<std::size_t>(selection) < values.size()
               ? values[static_cast<std::size_t>(selection)]
               : values.front();
}
} // namespace DialogChoices
