#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace test_signals
{
inline constexpr double kSamplingFrequency = 44100.0;
inline constexpr int kFrameLength = 4096;

// x[n] = sum_h amplitudes[h-1] * sin(2 pi h f n / fs), the harmonic series
// of f with the given amplitudes.
inline std::vector<double> Harmonics(double f, const std::vector<double>& amplitudes,
                                     int length = kFrameLength, double fs = kSamplingFrequency)
{
    const double pi = std::acos(-1.0);
    std::vector<double> x(static_cast<std::size_t>(length), 0.0);
    for (int n = 0; n < length; ++n)
    {
        for (std::size_t h = 0; h < amplitudes.size(); ++h)
        {
            x[static_cast<std::size_t>(n)] +=
                amplitudes[h] * std::sin(2.0 * pi * static_cast<double>(h + 1) * f * n / fs);
        }
    }
    return x;
}

inline std::vector<double> PureTone(double f, int length = kFrameLength)
{
    return Harmonics(f, {1.0}, length);
}

// The tone of the estimator examples: 220 Hz with five harmonics.
inline std::vector<double> RichTone()
{
    return Harmonics(220.0, {1.0, 0.7, 0.5, 0.3, 0.2});
}

// 0.5 sin at 220 Hz plus 1.0 sin at 440 Hz: the fundamental is the weaker line.
inline std::vector<double> WeakFundamental()
{
    return Harmonics(220.0, {0.5, 1.0});
}
} // namespace test_signals
