#pragma once

#include <wx/string.h>

// Puts the program's texts in the user's language: the language the
// environment asks for (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), with the
// program's catalogue "quintavo" and the toolkit's own for its stock texts.
// English needs no catalogue. Call once, before the first window is made.
//
// Catalogues are looked for where an installed program keeps them
// (../share/locale from its binary, then the system's locale directory) and,
// for a program run from the build tree, in a "locale" directory beside the
// binary or up to three levels above it. Returns the language whose
// catalogue was loaded ("de", "fr"), or an empty string for English or a
// language without one.
wxString UseUserLanguage();
