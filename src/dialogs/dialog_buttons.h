#pragma once

class wxButton;
class wxSizer;
class wxWindow;

// The row a settings dialog ends with: "Ok", which stores the edits, and
// "Default Settings", which writes the defaults at once, side by side and
// equally wide. The buttons get the window names given, for tests and
// accessibility tools.
struct OkAndDefaults
{
    wxButton* ok = nullptr;
    wxButton* defaults = nullptr;
    wxSizer* row = nullptr;
};

OkAndDefaults NewOkAndDefaults(wxWindow* dialog, const char* okName, const char* defaultsName);
