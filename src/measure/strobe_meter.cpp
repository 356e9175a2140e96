#include "measure/strobe_meter.h"

#include <cmath>
#include <complex>

namespace
{
constexpr double kTwoPi = 6.283185307179586476925286766559;

// The fractional part in [0, 1).
double Turns(double x)
{
    return x - std::floor(x);
}

// Two frames further apart than this are not taken as one note held on (a
// gap, frames dropped): the drift starts from the estimate again.
constexpr double kLongestGapSeconds = 0.5;
} // namespace

StrobeBands StrobeMeter::Measure(const std::vector<double>& frame, long long endSample,
                                 double samplingFrequency, double targetHz, double estimatedHz)
{
    StrobeBands bands;
    const std::size_t n = frame.size();
    if (n < 2 || !(samplingFrequency > 0.0) || !(targetHz > 0.0) ||
        !(targetHz * StrobeBands::kHarmonics.back() < samplingFrequency / 2.0))
    {
        m_last = bands;
        return bands;
    }
    if (m_window.size() != n)
    {
        m_window.resize(n);
        for (std::size_t i = 0; i < n; ++i)
        {
            m_window[i] = 0.5 - 0.5 * std::cos(kTwoPi * (static_cast<double>(i) + 0.5) /
                                               static_cast<double>(n));
        }
    }
    const long long start = endSample - static_cast<long long>(n);
    std::array<double, StrobeBands::kCount> amplitude{};
    for (int b = 0; b < StrobeBands::kCount; ++b)
    {
        const double cyclesPerSample = StrobeBands::kHarmonics[b] * targetHz / samplingFrequency;
        // The oscillator's phase at the frame's first sample, taken from the
        // running clock in turns (exact enough for days of samples), then
        // stepped by a rotation per sample.
        const double startTurns = Turns(cyclesPerSample * static_cast<double>(start));
        std::complex<double> oscillator = std::polar(1.0, -kTwoPi * startTurns);
        const std::complex<double> step = std::polar(1.0, -kTwoPi * cyclesPerSample);
        std::complex<double> sum;
        for (std::size_t i = 0; i < n; ++i)
        {
            sum += frame[i] * m_window[i] * oscillator;
            oscillator *= step;
        }
        // The weighted average sits at the frame's middle: its phase is the
        // signal's there, against the oscillator there.
        amplitude[b] = std::abs(sum);
        bands.phase[b] = Turns(std::arg(sum) / kTwoPi);
    }
    double strongest = 0.0;
    for (const double a : amplitude)
    {
        strongest = std::max(strongest, a);
    }
    if (!(strongest > 0.0) || !std::isfinite(strongest))
    {
        m_last = StrobeBands();
        return StrobeBands();
    }
    for (int b = 0; b < StrobeBands::kCount; ++b)
    {
        bands.strength[b] = amplitude[b] / strongest;
    }
    bands.valid = true;
    bands.targetHz = targetHz;
    bands.atSeconds =
        (static_cast<double>(start) + static_cast<double>(n) / 2.0) / samplingFrequency;

    const double estimatedDrift = estimatedHz > 0.0 ? estimatedHz - targetHz : 0.0;
    bands.driftHz = estimatedDrift;
    const double gap = bands.atSeconds - m_last.atSeconds;
    if (m_last.valid && m_last.targetHz == targetHz && gap > 0.0 && gap <= kLongestGapSeconds)
    {
        // The fundamental band has turned by a whole number of turns plus
        // the measured fraction; the count is the one nearest what the
        // estimate predicts.
        const double fraction = bands.phase[0] - m_last.phase[0];
        const double predicted = estimatedDrift * gap;
        const double turns = fraction + std::round(predicted - fraction);
        bands.driftHz = turns / gap;
    }
    m_last = bands;
    return bands;
}
