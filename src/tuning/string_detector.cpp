#include "tuning/string_detector.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace
{
constexpr double kSemitoneCents = 100.0;
constexpr double kOctaveCents = 1200.0;

bool IsUsableFrequency(double frequency)
{
    return std::isfinite(frequency) && frequency > 0.0;
}

double PitchCents(double frequency)
{
    return kOctaveCents * std::log2(frequency);
}
} // namespace

StringDetector::StringDetector(std::vector<double> targetsHz, double hysteresisCents)
    : m_targets(std::move(targetsHz)), m_hysteresisCents(hysteresisCents)
{
    m_places.reserve(m_targets.size());
    for (std::size_t i = 0; i < m_targets.size(); ++i)
    {
        // A target the tuner could not place (a degenerate reference) can
        // match no reading; it can still be locked, and then shows far.
        if (IsUsableFrequency(m_targets[i]))
        {
            m_places.push_back({PitchCents(m_targets[i]), static_cast<int>(i)});
        }
    }
    // Stable, so that of equal targets the first string comes first and the
    // duplicates after it are dropped.
    std::stable_sort(m_places.begin(), m_places.end(),
                     [](const Place& a, const Place& b) { return a.pitchCents < b.pitchCents; });
    const auto sameTarget = [this](const Place& a, const Place& b)
    {
        return m_targets[static_cast<std::size_t>(a.index)] ==
               m_targets[static_cast<std::size_t>(b.index)];
    };
    m_places.erase(std::unique(m_places.begin(), m_places.end(), sameTarget), m_places.end());
}

StringMatch StringDetector::Match(double frequencyHz)
{
    if (!IsUsableFrequency(frequencyHz))
    {
        return StringMatch{};
    }
    const double pitch = PitchCents(frequencyHz);
    if (m_locked >= 0)
    {
        return MatchLocked(frequencyHz, pitch);
    }

    StringMatch match;
    const int nearest = NearestPlace(pitch);
    if (nearest >= 0 &&
        std::abs(pitch - m_places[static_cast<std::size_t>(nearest)].pitchCents) <= kSemitoneCents)
    {
        const int place = KeepLastNearBoundary(nearest, pitch);
        match.index = m_places[static_cast<std::size_t>(place)].index;
        match.cents = CentsFromTarget(match.index, frequencyHz);
        m_last = match.index;
        return match;
    }

    // No string within a semitone. An estimator that took the second
    // harmonic for the fundamental (or the reverse) reads an exact octave
    // off; if only one direction lands near a string, that is the string.
    // With both, nothing tells which octave was misread, and a wrong string
    // would be worse than none.
    const int down = PlaceWithinSemitone(pitch - kOctaveCents);
    const int up = PlaceWithinSemitone(pitch + kOctaveCents);
    if ((down >= 0) != (up >= 0))
    {
        const bool readHigh = down >= 0;
        match.index = m_places[static_cast<std::size_t>(readHigh ? down : up)].index;
        match.cents =
            CentsFromTarget(match.index, readHigh ? frequencyHz * 0.5 : frequencyHz * 2.0);
        match.octaveRescued = true;
        m_last = match.index;
        return match;
    }
    match.noString = true;
    m_last = -1;
    return match;
}

void StringDetector::Lock(int index)
{
    const bool valid = index >= 0 && static_cast<std::size_t>(index) < m_targets.size();
    const int locked = valid ? index : -1;
    if (locked != m_locked)
    {
        // The string the detector followed before means nothing for the
        // string now chosen (or the free choice after an unlock).
        m_last = -1;
    }
    m_locked = locked;
}

StringMatch StringDetector::MatchLocked(double frequencyHz, double pitchCents) const
{
    StringMatch match;
    match.index = m_locked;
    const double target = m_targets[static_cast<std::size_t>(m_locked)];
    if (!IsUsableFrequency(target))
    {
        match.far = true;
        return match;
    }
    match.cents = CentsFromTarget(m_locked, frequencyHz);
    if (std::abs(match.cents) <= kSemitoneCents)
    {
        return match;
    }
    if (PlaceWithinSemitone(pitchCents) < 0)
    {
        if (std::abs(match.cents - kOctaveCents) <= kSemitoneCents)
        {
            match.cents = CentsFromTarget(m_locked, frequencyHz * 0.5);
            match.octaveRescued = true;
            return match;
        }
        if (std::abs(match.cents + kOctaveCents) <= kSemitoneCents)
        {
            match.cents = CentsFromTarget(m_locked, frequencyHz * 2.0);
            match.octaveRescued = true;
            return match;
        }
    }
    match.far = true;
    return match;
}

int StringDetector::NearestPlace(double pitchCents) const
{
    if (m_places.empty())
    {
        return -1;
    }
    const auto above =
        std::lower_bound(m_places.begin(), m_places.end(), pitchCents,
                         [](const Place& place, double pitch) { return place.pitchCents < pitch; });
    if (above == m_places.begin())
    {
        return 0;
    }
    const auto below = above - 1;
    if (above == m_places.end() || pitchCents - below->pitchCents <= above->pitchCents - pitchCents)
    {
        return static_cast<int>(below - m_places.begin());
    }
    return static_cast<int>(above - m_places.begin());
}

int StringDetector::PlaceWithinSemitone(double pitchCents) const
{
    const int place = NearestPlace(pitchCents);
    if (place < 0 || std::abs(pitchCents - m_places[static_cast<std::size_t>(place)].pitchCents) >
                         kSemitoneCents)
    {
        return -1;
    }
    return place;
}

int StringDetector::KeepLastNearBoundary(int nearest, double pitchCents) const
{
    if (m_last < 0)
    {
        return nearest;
    }
    // Only a neighbour of the nearest string shares a boundary with it; a
    // reading that has passed a whole string on the way has left the last
    // one behind for good.
    for (const int neighbour : {nearest - 1, nearest + 1})
    {
        if (neighbour < 0 || static_cast<std::size_t>(neighbour) >= m_places.size() ||
            m_places[static_cast<std::size_t>(neighbour)].index != m_last)
        {
            continue;
        }
        const double lastPitch = m_places[static_cast<std::size_t>(neighbour)].pitchCents;
        const double nearestPitch = m_places[static_cast<std::size_t>(nearest)].pitchCents;
        const double boundary = 0.5 * (lastPitch + nearestPitch);
        const double beyond = std::abs(pitchCents - boundary);
        return beyond <= m_hysteresisCents ? neighbour : nearest;
    }
    return nearest;
}

double StringDetector::CentsFromTarget(int index, double frequencyHz) const
{
    return kOctaveCents * std::log2(frequencyHz / m_targets[static_cast<std::size_t>(index)]);
}
