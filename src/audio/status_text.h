#pragma once

#include <wx/string.h>

#include <string>
#include <vector>

// A status-bar message made on the measuring side. It is worded there in the
// program's own untranslated texts and translated by the window on its own
// thread: the format is a catalogue entry, the arguments are data (device
// names, numbers, the audio library's error text) and are shown as they are.
struct StatusText
{
    // The untranslated wording, marked for the catalogue where it is written;
    // each "%s" takes the next argument.
    std::string format;
    std::vector<std::string> arguments;

    bool empty() const { return format.empty(); }

    // Text that is data only and shown as it is.
    static StatusText Verbatim(const std::string& text);
};

// The message in the user's language. A "%s" without an argument left stays
// as it is.
wxString Translated(const StatusText& text);

// The message in the program's own words, for logs and tests.
std::string Untranslated(const StatusText& text);
