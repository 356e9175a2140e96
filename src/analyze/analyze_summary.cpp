#include "analyze/analyze_summary.h"

#include "core/cents_text.h"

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
} // namespace

void SummaryBuilder::Add(const AnalysedFrame& frame)
{
    ++m_frames;
    if (frame.result.noteText != kNoNoteText)
    {
        m_voiced.push_back({frame.result.frequency, frame.result.noteText,
                            m_centsDecimals > 0 ? ShownCents(frame.result.cents, m_centsDecimals)
                                                : frame.result.deviationCents});
    }
}

FileSummary SummaryBuilder::Result() const
{
    FileSummary summary;
    summary.frames = m_frames;
    summary.note = kNoNoteText;
    if (m_voiced.empty())
    {
        return summary;
    }

    std::vector<double> frequencies;
    // Notes in the order they were first heard, with how often each was found.
    std::vector<std::pair<std::string, std::size_t>> counts;
    for (const Voiced& voiced : m_voiced)
    {
        frequencies.push_back(voiced.frequency);
        const auto it =
            std::find_if(counts.begin(), counts.end(),
                         [&voiced](const auto& entry) { return entry.first == voiced.note; });
        if (it == counts.end())
        {
            counts.emplace_back(voiced.note, 1);
        }
        else
        {
            ++it->second;
        }
    }
    // max_element keeps the first of equal counts: the note heard first.
    summary.note =
        std::max_element(counts.begin(), counts.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    summary.voicedShare = static_cast<double>(m_voiced.size()) / m_frames;
    summary.medianFrequency = Median(frequencies);

    std::vector<double> cents;
    for (const Voiced& voiced : m_voiced)
    {
        if (voiced.note == summary.note)
        {
            cents.push_back(voiced.cents);
        }
    }
    summary.medianCents = Median(cents);
    return summary;
}

FileSummary Summarise(const std::vector<AnalysedFrame>& frames)
{
    SummaryBuilder builder;
    for (const AnalysedFrame& frame : frames)
    {
        builder.Add(frame);
    }
    return builder.Result();
}
