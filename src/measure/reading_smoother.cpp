#include "measure/reading_smoother.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
const char* const kNoNoteText = "---";
} // namespace

ReadingSmoother::ReadingSmoother(int readings, double holdSeconds)
    : m_readings(std::max(readings, 1)),
      m_holdSeconds(std::isfinite(holdSeconds) ? std::max(holdSeconds, 0.0) : 0.0)
{
}

void ReadingSmoother::ForgetDeviations()
{
    // The frequencies go with them: both are kept for the same readings.
    m_cents.clear();
    m_frequencies.clear();
    m_exactCents.clear();
}

namespace
{
// The middle value, or the mean of the two middle ones.
template <typename T> double Median(const std::deque<T>& values)
{
    std::vector<T> sorted(values.begin(), values.end());
    std::sort(sorted.begin(), sorted.end());
    const std::size_t half = sorted.size() / 2;
    return sorted.size() % 2 == 1 ? static_cast<double>(sorted[half])
                                  : (sorted[half - 1] + sorted[half]) / 2.0;
}
} // namespace

int ReadingSmoother::MedianCents() const
{
    // Empty only after ForgetDeviations while another note waits for its
    // confirmation: the deviation shown last stays. Between two middle
    // readings the mean is rounded half away from zero.
    return m_cents.empty() ? m_lastNote.deviationCents
                           : static_cast<int>(std::lround(Median(m_cents)));
}

double ReadingSmoother::MedianFrequency() const
{
    return m_frequencies.empty() ? m_lastNote.frequencyHz : Median(m_frequencies);
}

double ReadingSmoother::MedianExactCents() const
{
    return m_exactCents.empty() ? m_lastNote.cents : Median(m_exactCents);
}

ShownReading ReadingSmoother::Next(const FrameResult& reading, double timeSeconds)
{
    const std::string& note = reading.noteText;
    if (m_readings < 2 || note == m_shownNote)
    {
        if (note != m_shownNote)
        {
            m_cents.clear();
            m_frequencies.clear();
            m_exactCents.clear();
        }
        m_shownNote = note;
        m_shownString = reading.string;
        m_shownTarget = reading.targetHz;
        m_pendingNote.clear();
        m_cents.push_back(reading.deviationCents);
        m_frequencies.push_back(reading.frequency);
        m_exactCents.push_back(reading.cents);
    }
    else if (note == m_pendingNote)
    {
        // The second reading in a row on the new note: it is shown, and its
        // deviation starts afresh.
        m_shownNote = note;
        m_shownString = reading.string;
        m_shownTarget = reading.targetHz;
        m_pendingNote.clear();
        m_cents.assign(1, reading.deviationCents);
        m_frequencies.assign(1, reading.frequency);
        m_exactCents.assign(1, reading.cents);
    }
    else
    {
        // A first reading on another note waits for confirmation; the shown
        // note stays.
        m_pendingNote = note;
    }
    while (static_cast<int>(m_cents.size()) > m_readings)
    {
        m_cents.pop_front();
        m_frequencies.pop_front();
        m_exactCents.pop_front();
    }

    ShownReading shown;
    shown.noteText = m_shownNote;
    if (m_shownNote != kNoNoteText)
    {
        shown.deviationCents = MedianCents();
        shown.frequencyHz = MedianFrequency();
        shown.cents = MedianExactCents();
        shown.targetHz = m_shownTarget;
        shown.string = m_shownString;
        m_lastNote = shown;
        m_lastNoteTime = timeSeconds;
        m_haveLastNote = true;
        return shown;
    }
    if (m_haveLastNote && m_holdSeconds > 0.0 && timeSeconds - m_lastNoteTime <= m_holdSeconds)
    {
        shown = m_lastNote;
        shown.held = true;
    }
    return shown;
}
