#pragma once

#include <wx/string.h>

#include <string>

// Numbers as the user reads and types them in the settings dialogs and the
// window. The settings file always uses "." (number_text.h); on screen a
// number uses the decimal mark of the language the program speaks, and a
// typed number may use that mark or ".", so "442,5" and "442.5" both read
// as 442.5 in German and French.

// The decimal mark of the language shown: "," in German and French, "." in
// English. It comes with the translation, so it matches the words around
// the number even where the system's locale says otherwise.
wxString DecimalMark();

// FormatNumber and FormatFixed (number_text.h) with the shown decimal mark.
wxString ShownNumber(double value);
wxString ShownFixed(double value, int decimals);

// ParseLeadingNumber (number_text.h) of typed text, reading the shown
// decimal mark as well as ".".
double ParseTypedNumber(const wxString& text);

// CentsText (cents_text.h) with the shown decimal mark.
wxString ShownCentsText(double cents, int decimals);
