#include "measure/strum_tracker.h"

#include <algorithm>
#include <cmath>

namespace
{
// Targets closer than this are one pitch: a unison pair.
constexpr double kSameTargetCents = 1.0;
// The partials of a lower string looked at for one that covers a string:
// up to the 12th, three and a half octaves over it, more than the strings
// of any instrument span.
constexpr int kMaxCoveringPartial = 12;

double CentsBetween(double from, double to)
{
    return 1200.0 * std::log2(to / from);
}
} // namespace

StrumTracker::StrumTracker(std::vector<double> targetsHz, double holdSeconds,
                           double intervalSeconds)
    : m_holdSeconds(holdSeconds), m_intervalSeconds(intervalSeconds),
      m_estimator(kFrameLength, StrumReading::kMaxStrings), m_ring(kFrameLength, 0.0),
      m_frame(kFrameLength, 0.0)
{
    targetsHz.resize(std::min(targetsHz.size(), StrumReading::kMaxStrings));
    for (const double target : targetsHz)
    {
        std::size_t found = m_targets.size();
        for (std::size_t i = 0; i < m_targets.size(); ++i)
        {
            if (target > 0.0 && std::fabs(CentsBetween(m_targets[i], target)) < kSameTargetCents)
            {
                found = i;
                break;
            }
        }
        if (found == m_targets.size())
        {
            m_targets.push_back(target);
        }
        m_targetOf.push_back(found);
    }
    m_reading.count = m_targetOf.size();
    ForgetRuns();
}

void StrumTracker::ForgetRuns()
{
    m_runSince.fill(-1.0);
    m_lastShown.fill(-1.0);
}

void StrumTracker::Reset()
{
    m_write = 0;
    m_filled = 0;
    m_lastEnd = -1;
    m_lastEstimate = -1.0;
    ForgetRuns();
    const std::size_t count = m_reading.count;
    m_reading = StrumReading();
    m_reading.count = count;
}

void StrumTracker::Append(const std::vector<double>& frame, long long endSample)
{
    if (endSample <= 0)
    {
        // No stream clock: frames follow each other without overlap.
        endSample = std::max(m_lastEnd, 0LL) + static_cast<long long>(frame.size());
    }
    const long long size = static_cast<long long>(frame.size());
    long long fresh = m_lastEnd < 0 ? size : endSample - m_lastEnd;
    if (fresh <= 0)
    {
        // The same samples again, or a clock that went back: a new stream.
        // Either way nothing here continues what is collected.
        m_filled = 0;
        fresh = size;
        ForgetRuns();
    }
    if (fresh > size)
    {
        // Samples were lost between the frames: what came before does not
        // join what follows.
        m_filled = 0;
        fresh = size;
        ForgetRuns();
    }
    for (std::size_t i = frame.size() - static_cast<std::size_t>(fresh); i < frame.size(); ++i)
    {
        m_ring[m_write] = frame[i];
        m_write = (m_write + 1) % kFrameLength;
    }
    m_filled = std::min(kFrameLength, m_filled + static_cast<std::size_t>(fresh));
    m_lastEnd = endSample;
}

const StrumReading& StrumTracker::Next(const std::vector<double>& frame, long long endSample,
                                       double samplingFrequency, bool loudEnough)
{
    if (frame.empty() || !(samplingFrequency > 0.0) || m_targets.empty())
    {
        return m_reading;
    }
    Append(frame, endSample);
    const double now = static_cast<double>(m_lastEnd) / samplingFrequency;
    if (!loudEnough)
    {
        Silence(now);
    }
    else if (m_filled == kFrameLength &&
             (m_lastEstimate < 0.0 || now - m_lastEstimate >= m_intervalSeconds ||
              now < m_lastEstimate))
    {
        Estimate(samplingFrequency, now);
    }
    return m_reading;
}

void StrumTracker::Silence(double now)
{
    // What sounds after a quiet frame is a new strum, confirmed anew.
    ForgetRuns();
    for (std::size_t s = 0; s < m_reading.count; ++s)
    {
        Fade(s, now);
    }
}

bool StrumTracker::Covered(const std::vector<StringPitch>& pitches, std::size_t t) const
{
    const double frequency = pitches[t].frequency;
    for (std::size_t j = 0; j < m_targets.size(); ++j)
    {
        const StringPitch& other = pitches[j];
        if (j == t || !other.sounding || !(other.frequency > 0.0) || other.frequency >= frequency)
        {
            continue;
        }
        for (int k = 2; k <= kMaxCoveringPartial; ++k)
        {
            if (std::fabs(CentsBetween(frequency, other.Partial(k))) < kCoveredCents)
            {
                return true;
            }
        }
    }
    return false;
}

bool StrumTracker::Confirmed(std::size_t s, double now, bool covered)
{
    if (m_runSince[s] < 0.0)
    {
        m_runSince[s] = now;
    }
    const double needed = covered ? kCoveredConfirmSeconds : kConfirmSeconds;
    const bool confirmed = now - m_runSince[s] >= needed ||
                           (m_lastShown[s] >= 0.0 && now - m_lastShown[s] <= kRelightSeconds);
    if (confirmed)
    {
        m_lastShown[s] = now;
    }
    return confirmed;
}

void StrumTracker::Fade(std::size_t s, double now)
{
    StrumString& string = m_reading.strings[s];
    string.sounding = false;
    string.held = (string.frequencyHz > 0.0) && now - m_lastGood[s] <= m_holdSeconds;
    if (!string.held)
    {
        string = StrumString();
    }
}

void StrumTracker::Estimate(double samplingFrequency, double now)
{
    m_lastEstimate = now;
    // Oldest sample first.
    std::rotate_copy(m_ring.begin(), m_ring.begin() + static_cast<std::ptrdiff_t>(m_write),
                     m_ring.end(), m_frame.begin());
    const std::vector<StringPitch>& pitches =
        m_estimator.Estimate(m_frame, samplingFrequency, m_targets);
    for (std::size_t s = 0; s < m_reading.count; ++s)
    {
        const std::size_t t = m_targetOf[s];
        const StringPitch& pitch = pitches[t];
        StrumString& string = m_reading.strings[s];
        const bool read = pitch.sounding && pitch.frequency > 0.0;
        if (!read)
        {
            m_runSince[s] = -1.0;
        }
        if (read && Confirmed(s, now, Covered(pitches, t)))
        {
            string.sounding = true;
            string.held = false;
            string.frequencyHz = pitch.frequency;
            string.cents = CentsBetween(m_targets[t], pitch.frequency);
            m_lastGood[s] = now;
        }
        else
        {
            Fade(s, now);
        }
    }
}
