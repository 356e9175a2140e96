#include "dialogs/dialog_buttons.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>

namespace
{
constexpr int kBorder = 5;
} // namespace

OkAndDefaults NewOkAndDefaults(wxWindow* dialog, const char* okName, const char* defaultsName)
{
    OkAndDefaults buttons;
    buttons.ok = new wxButton(dialog, wxID_ANY, _("&Ok"), wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, okName);
    buttons.defaults = new wxButton(dialog, wxID_ANY, _("&Default Settings"), wxDefaultPosition,
                                    wxDefaultSize, 0, wxDefaultValidator, defaultsName);
    buttons.row = new wxBoxSizer(wxHORIZONTAL);
    buttons.row->Add(buttons.ok, 1, wxALL, kBorder);
    buttons.row->Add(buttons.defaults, 1, wxALL, kBorder);
    return buttons;
}
