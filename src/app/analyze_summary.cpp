#include "analyze_summary.h"

#include <algorithm>
#include <utility>

namespace
{
const char* const kNoNoteText = "---";

// The middle value, or the mean of the two middle values of an even count.
double Median(std::vector<double> values)
{
    const std::size_t half = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(half),
                     values.end());
    const double upper = values[half];
    if (values.size() % 2 == 1)
    {
        return upper;
    }
    const double lower =
        *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(half));
    return (lower + upper) / 2.0;
}

bool IsVoiced(const AnalysedFrame& frame)
{
    return frame.result.noteText != kNoNoteText;
}
} // namespace

FileSummary Summarise(const std::vector<AnalysedFrame>& frames)
{
    FileSummary summary;
    summary.frames = frames.size();
    summary.note = kNoNoteText;

    std::vector<double> frequencies;
    // Notes in the order they were first heard, with how often each was found.
    std::vector<std::pair<std::string, std::size_t>> counts;
    for (const AnalysedFrame& frame : frames)
    {
        if (!IsVoiced(frame))
        {
            continue;
        }
        frequencies.push_back(frame.result.frequency);
        const auto it = std::find_if(counts.begin(), counts.end(),
                                     [&frame](const auto& entry)
                                     { return entry.first == frame.result.noteText; });
        if (it == counts.end())
        {
            counts.emplace_back(frame.result.noteText, 1);
        }
        else
        {
            ++it->second;
        }
    }
    // max_element keeps the first of equal counts: the note heard first.
    const auto most =
        std::max_element(counts.begin(), counts.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    if (frequencies.empty())
    {
        return summary;
    }

    summary.note = most->first;
    summary.voicedShare = static_cast<double>(frequencies.size()) / frames.size();
    summary.medianFrequency = Median(frequencies);
    std::vector<double> cents;
    for (const AnalysedFrame& frame : frames)
    {
        if (frame.result.noteText == summary.note)
        {
            cents.push_back(frame.result.deviationCents);
        }
    }
    summary.medianCents = Median(cents);
    return summary;
}
