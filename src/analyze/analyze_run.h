#pragma once

#include "analyze/analyze_options.h"

#include <iosfwd>

// Analyses every file of `options` in turn and writes the report to `out`.
// A file that fails gets one line on `err` naming it and the reason, and the
// others are still analysed. With `showProgress`, files longer than 30 s
// show how far the reading has got on one line of `err` that is cleared
// afterwards; meant for a terminal only. Returns the program's exit status:
// 0, or 1 when any file failed.
int RunAnalysis(const AnalyzeOptions& options, std::ostream& out, std::ostream& err,
                bool showProgress);
