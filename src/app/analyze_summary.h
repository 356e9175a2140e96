#pragma once

#include "analyze_file.h"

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
    // The note found most often ("---" when none was found); of two notes
    // found equally often, the one heard first.
    std::string note;
    // Median deviation of the frames that gave that note.
    std::optional<double> medianCents;
};

FileSummary Summarise(const std::vector<AnalysedFrame>& frames);
