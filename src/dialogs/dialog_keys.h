#pragma once

class wxButton;
class wxDialog;

namespace DialogKeys
{
// Gives a dialog the keys users expect: Return presses `confirm` (unless
// another button or a multi-line text has the focus: they handle Return
// themselves), Escape closes the dialog the way its close box does, without
// storing anything. `confirm` becomes the default button. Alt and a label's
// underlined letter put the focus on the control created right after the
// label.
void Install(wxDialog& dialog, wxButton& confirm);
} // namespace DialogKeys
