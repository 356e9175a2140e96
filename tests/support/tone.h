#pragma once

#include <cmath>
#include <vector>

// A sine frame at the given frequency and amplitude, for feeding the
// estimators and the audio stream in tests.
inline std::vector<double> Tone(double frequency, double sampleRate, int length,
                                double amplitude = 0.5)
{
    std::vector<double> frame(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
    {
        frame[static_cast<std::size_t>(i)] =
            amplitude * std::sin(2.0 * M_PI * frequency * i / sampleRate);
    }
    return frame;
}
