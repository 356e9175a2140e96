#pragma once

#include "analyze/pitch_plot.h"
#include "core/settings_values.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

enum class OutputFormat
{
    Csv,
    Jsonl
};

struct AnalyzeOptions
{
    std::vector<std::string> files;
    OutputFormat format = OutputFormat::Csv;
    // One row per file instead of one per frame.
    bool summary = false;
    // One row per frame and string: every string of the instrument read at
    // once, as from a strum.
    bool strum = false;
    // Where to draw each file's pitch contour (PNG, SVG or PDF by the
    // name's extension); empty for no plot. With several files each gets
    // its own plot, named by PlotPathsFor.
    std::string plotPath;
    PlotScale plotScale = PlotScale::Frequency;
    // The settings in the program's own record form. SamplingFrequency is
    // not used: every file is analysed at its own rate.
    SettingsValues settings;
};

// Exit statuses of quintavo-analyze.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFileFailed = 1;
inline constexpr int kExitUsage = 2;

// What the command line asked for, or why nothing is to be analysed.
struct ParsedCommandLine
{
    // Empty when the program ends at once: after --help or --version (exit
    // status 0) or after a usage error (exit status 2).
    std::optional<AnalyzeOptions> options;
    int exitStatus = kExitOk;
};

// Parses the command line of quintavo-analyze. Help and version texts go to
// `out`; a usage error, with the reason, goes to `err`. The settings start
// from the program's first-start defaults, or from the INI file named by
// --settings, and each option given replaces one of them. Names must match
// the vocabularies exactly and numbers must be usable; anything else is a
// usage error, also when it comes from the settings file.
ParsedCommandLine ParseAnalyzeCommandLine(int argc, const char* const* argv, std::ostream& out,
                                          std::ostream& err);
