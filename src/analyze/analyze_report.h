#pragma once

#include "analyze/analyze_file.h"
#include "analyze/analyze_options.h"
#include "analyze/analyze_summary.h"

#include <iosfwd>
#include <string>
#include <vector>

// Writes the analyser's results: one row per frame, or one per file in
// summary mode, as CSV with a header line or as JSON Lines with the same
// field names. Numbers are written with "." as the decimal point and a fixed
// number of decimals whatever the locale, so the output diffs and parses the
// same everywhere.
class ReportWriter
{
public:
    // `strings`: frame rows get a last column, "string", with the name of
    // the instrument's string each note belongs to. `centsDecimals`: the
    // "cents" column as the tuner shows it, whole cents cut toward zero (0)
    // or tenths rounded to the nearest (1).
    ReportWriter(std::ostream& out, OutputFormat format, bool summary, bool strings = false,
                 int centsDecimals = 0);

    // The CSV header; nothing for JSON Lines.
    void WriteHeader() const;
    // One frame's row (per-frame mode).
    void WriteFrame(const std::string& path, const AnalysedFrame& frame) const;
    // One file's row (summary mode).
    void WriteSummary(const std::string& path, const FileSummary& summary) const;

    // The strum rows' CSV header; nothing for JSON Lines.
    void WriteStrumHeader() const;
    // A row per string of the frame's strum reading (`names` in the
    // instrument's order): its first partial in Hz and the cents from its
    // target, both empty (null) when the string does not sound.
    void WriteStrumFrame(const std::string& path, const AnalysedFrame& frame,
                         const std::vector<std::string>& names) const;

private:
    std::ostream& m_out;
    const OutputFormat m_format;
    const bool m_summary;
    const bool m_strings;
    const int m_centsDecimals;
};
