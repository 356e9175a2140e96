#include "analyze/analyze_options.h"
#include "analyze/analyze_run.h"

#include <wx/init.h>

#include <unistd.h>

#include <iostream>

// quintavo-analyze: the tuner's analysis, run over audio files instead of the
// live input. See analyze_options.cpp for the command line.
int main(int argc, char** argv)
{
    // The settings file is read with wxWidgets' configuration classes, which
    // want the library's base initialised; no window or display is involved.
    const wxInitializer wx;
    if (!wx.IsOk())
    {
        std::cerr << "quintavo-analyze: cannot initialise wxWidgets\n";
        return kExitFileFailed;
    }

    const ParsedCommandLine parsed = ParseAnalyzeCommandLine(argc, argv, std::cout, std::cerr);
    if (!parsed.options)
    {
        return parsed.exitStatus;
    }
    return RunAnalysis(*parsed.options, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
