#include "dialogs/dialog_keys.h"

#include <wx/button.h>
#include <wx/combo.h>
#include <wx/dialog.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <iterator>

namespace
{
// Another focused button is pressed by Return itself, as the user expects.
bool HandlesReturnItself(const wxWindow* focus, const wxButton& confirm)
{
    if (focus != &confirm && dynamic_cast<const wxButton*>(focus))
    {
        return true;
    }
    const auto* text = dynamic_cast<const wxTextCtrl*>(focus);
    return text && text->IsMultiLine();
}

bool IsPlainKey(const wxKeyEvent& event, int code)
{
    return event.GetKeyCode() == code && event.GetModifiers() == wxMOD_NONE;
}

// A drop-down that wxWidgets draws shows its list in a window of the
// dialog's own; while the list is open, Return and Escape are the list's
// (pick an item, close the list).
bool ListOpen(const wxDialog& dialog)
{
    for (const wxWindow* child : dialog.GetChildren())
    {
        const auto* box = dynamic_cast<const wxComboCtrl*>(child);
        if (box && box->IsPopupShown())
        {
            return true;
        }
    }
    return false;
}

// The letter Alt takes to a label ("&Key Note:" gives 'K'), or 0.
int AltLetter(const wxString& label)
{
    for (size_t i = 0; i + 1 < label.length(); ++i)
    {
        if (label[i] == '&')
        {
            if (label[i + 1] != '&')
            {
                return wxToupper(label[i + 1]);
            }
            ++i; // "&&" is an ampersand shown as it is
        }
    }
    return 0;
}

// The control a label with the Alt letter `letter` names: the window created
// right after the label; null when no label has that letter.
wxWindow* LabelledControl(const wxDialog& dialog, int letter)
{
    const wxWindowList& children = dialog.GetChildren();
    for (auto it = children.begin(); it != children.end(); ++it)
    {
        const bool isLabel = dynamic_cast<wxStaticText*>(*it) || dynamic_cast<wxStaticBox*>(*it);
        const auto next = std::next(it);
        if (isLabel && next != children.end() && AltLetter((*it)->GetLabel()) == letter)
        {
            return *next;
        }
    }
    return nullptr;
}

void Press(wxButton& button)
{
    wxCommandEvent click(wxEVT_BUTTON, button.GetId());
    click.SetEventObject(&button);
    button.GetEventHandler()->ProcessEvent(click);
}
} // namespace

namespace DialogKeys
{
void Install(wxDialog& dialog, wxButton& confirm)
{
    confirm.SetDefault();
    dialog.SetAffirmativeId(confirm.GetId());
    // The toolkit's own Escape handling falls back to the affirmative button
    // when there is no Cancel button, and its close box asks the escape
    // button first: either would store the edits. With no escape id both
    // simply end the dialog, and Escape is handled below.
    dialog.SetEscapeId(wxID_NONE);
    dialog.Bind(wxEVT_CHAR_HOOK,
                [&dialog, &confirm](wxKeyEvent& event)
                {
                    if (ListOpen(dialog))
                    {
                        event.Skip();
                        return;
                    }
                    if (IsPlainKey(event, WXK_ESCAPE))
                    {
                        dialog.Close();
                        return;
                    }
                    const bool isReturn =
                        IsPlainKey(event, WXK_RETURN) || IsPlainKey(event, WXK_NUMPAD_ENTER);
                    if (isReturn && confirm.IsEnabled() &&
                        !HandlesReturnItself(wxWindow::FindFocus(), confirm))
                    {
                        Press(confirm);
                        return;
                    }
                    // GTK finds a label's control by itself only when the
                    // control is one of its own widgets; a drop-down that
                    // wxWidgets draws is not. Labels are served here, all
                    // alike (a disabled control keeps the focus where it
                    // is); buttons keep GTK's own Alt keys.
                    if (event.GetModifiers() == wxMOD_ALT)
                    {
                        if (wxWindow* control = LabelledControl(dialog, event.GetKeyCode()))
                        {
                            if (control->IsShown() && control->IsEnabled())
                            {
                                control->SetFocus();
                            }
                            return;
                        }
                    }
                    event.Skip();
                });
}
} // namespace DialogKeys
