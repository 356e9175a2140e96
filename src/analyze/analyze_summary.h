#pragma once

#include "analyze/analyze_file.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// What a whole file sounded like to the tuner.
struct FileSummary
{
    std::size_t frames = 0;
    // Share of the frames that gave a note, 0 to 1.
    double voicedShare = 0.0;
    // Median fundamental of the frames that gave a note.
    std::optional<double> medianFrequency;
    // The note found most often ("---" when none was found); of notes found
    // equally often, the one heard first.
    std::string note;
    // Median deviation of the frames that gave that note, each as shown
    // (cents_text.h).
    std::optional<double> medianCents;
};

// Gathers a file's frames one by one. Only frames with a note are kept, so
// long stretches of silence cost nothing.
class SummaryBuilder
{
public:
    // `centsDecimals`: the frames' deviations count as shown with that many
    // decimals, so the median of whole cents is the one always written.
    explicit SummaryBuilder(int centsDecimals = 0) : m_centsDecimals(centsDecimals) {}

    void Add(const AnalysedFrame& frame);
    FileSummary Result() const;

private:
    struct Voiced
    {
        double frequency;
        std::string note;
        double cents;
    };

    int m_centsDecimals;
    std::size_t m_frames = 0;
    std::vector<Voiced> m_voiced;
};

FileSummary Summarise(const std::vector<AnalysedFrame>& frames);
