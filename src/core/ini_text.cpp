#include "core/ini_text.h"

#include <wx/fileconf.h>
#include <wx/mstream.h>

#include <fstream>
#include <sys/stat.h>

namespace
{
// The configuration parser asserts on two kinds of hand-edited text that it
// otherwise reads well: a [section] given a second time and an entry without
// a name ("=5"). After either it carries on: a repeated section's entries
// join the first one's (a key given twice keeps its last value) and a
// nameless entry is kept where no key reaches it. But a failed assertion
// prints a call stack on stderr, or opens a dialog box in the program. To
// clean the text beforehand we would have to follow the parser's own rules
// for section names (escapes, nested paths, "." and ".."), so assertions are
// switched off for the parse alone instead. The switch is process-wide, so
// these files are only read on the main thread before measuring starts.
class AssertionsOff
{
public:
    AssertionsOff() : m_previous(wxSetAssertHandler(nullptr)) {}
    ~AssertionsOff() { wxSetAssertHandler(m_previous); }
    AssertionsOff(const AssertionsOff&) = delete;
    AssertionsOff& operator=(const AssertionsOff&) = delete;

private:
    const wxAssertHandler_t m_previous;
};
} // namespace

bool ReadSmallFile(const std::string& path, std::size_t maxBytes, std::string& text)
{
    // The size is looked at before anything is read: a file of megabytes in
    // place of a few lines must not hold up the start.
    struct stat info
    {
    };
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<unsigned long long>(info.st_size) > maxBytes)
    {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        return false;
    }
    // At most one byte past the limit, in case the file grew meanwhile.
    text.assign(maxBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text.size() <= maxBytes;
}

std::unique_ptr<const wxFileConfig> ParseIniText(const std::string& text)
{
    wxMemoryInputStream in(text.data(), text.size());
    const AssertionsOff quiet;
    return std::make_unique<const wxFileConfig>(in, wxConvAuto());
}
