#include "dialogs/dialog_keys.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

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
                    event.Skip();
                });
}
} // namespace DialogKeys
