#pragma once

#include <wx/string.h>

#include <string>

// The note as the dot-matrix panel shows it: the name in the user's language
// in capitals without accents (the panel's font has no others), followed by
// the octave. "B4" is "H4" in German, "D#5" is "RE#5" in French. A name the
// font cannot draw is shown as the tuner names it, and a text that is not a
// note (the idle "---") as it is.
wxString PanelNoteText(const std::string& noteText);
