#pragma once

#include "analyze/analyze_options.h"

#include <iosfwd>
#include <string>
#include <vector>

// Analyses every file of `options` in turn and writes the report to `out`.
// A file that fails gets one line on `err` naming it and the reason, and the
// others are still analysed. With `showProgress`, files longer than 30 s
// show how far the reading has got on one line of `err` that is cleared
// afterwards; meant for a terminal only. With a plot path, each analysed
// file's frames are also drawn into its plot file (a file that failed gets
// none, as it would show only a part). Returns the program's exit status:
// 0, or 1 when any file failed.
int RunAnalysis(const AnalyzeOptions& options, std::ostream& out, std::ostream& err,
                bool showProgress);

// The plot file of each input file, in order: `plotPath` itself for one
// input; for several, `plotPath` with "-" and the input's name (without its
// directory and extension) added before the extension ("pitch.png" and
// "take1.wav" give "pitch-take1.png"), and "-2", "-3", ... after the name
// of a later input whose name was already used.
std::vector<std::string> PlotPathsFor(const std::string& plotPath,
                                      const std::vector<std::string>& inputs);
