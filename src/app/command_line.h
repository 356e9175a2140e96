#pragma once

#include <ostream>

// What the window program's command line asks for, read before the toolkit
// starts: `--help` and `--version` are answered on the terminal (and need no
// display), anything unknown gets a short usage message, and only then does
// the window open.
struct CommandLineRequest
{
    bool openWindow = true;
    // The process's exit status when the window is not opened.
    int exitCode = 0;
};

// Reads `argv`, writes what it answers to `out` and complaints to `err`.
// `--display NAME` (and `--display=NAME`) are left for the toolkit, which
// reads them itself.
CommandLineRequest ReadCommandLine(int argc, const char* const* argv, std::ostream& out,
                                   std::ostream& err);
