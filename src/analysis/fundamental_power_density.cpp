#include "analysis/fundamental_power_density.h"

#include "analysis/fft.h"
#include "analysis/scratch.h"
#include "analysis/spectral.h"

#include <cmath>

double FundamentalPowerDensitySpectrum::GetFundamental(const std::vector<double>& frame,
                                                       const std::string& window,
                                                       double samplingFrequency,
                                                       double thresholdFactor, double minFrequency,
                                                       double maxFrequency,
                                                       double lpCutoffFrequency) const
{
    if (!CanAnalyse(frame, samplingFrequency, thresholdFactor, minFrequency, maxFrequency))
    {
        return kNoFundamental;
    }

    // Filtered and windowed in place; the buffers come back frame after
    // frame.
    Scratch<double> signal(frame.size());
    Scratch<double> r(frame.size());
    Scratch<double> spectrumReal(frame.size());
    Scratch<double> spectrumImag(frame.size());
    LowPassFilter(frame, lpCutoffFrequency, samplingFrequency, 1.0, *signal);
    ApplyWindow(*signal, GetWindowType(window), *signal);
    Autocorrelation(*signal, *r);
    TransformInto(*r, std::vector<double>(), FFT::kForward, *spectrumReal, *spectrumImag);
    MagnitudeInto(*spectrumReal, *spectrumImag, FFT::kLinear, *spectrumReal);
    const std::vector<double>& m = *spectrumReal;

    const int size = static_cast<int>(m.size());
    const int half = size / 2;
    const double reference = FindMaximum(m, 0, half).value;
    if (!std::isfinite(reference))
    {
        return kNoFundamental;
    }

    const double binWidth = samplingFrequency / static_cast<double>(size);
    Scratch<Peak> peaks(0);
    FindPeaks(m, 0, half, thresholdFactor * reference, *peaks);
    for (const Peak& peak : *peaks)
    {
        // A detected peak lies strictly inside the searched bins, so both
        // neighbours exist.
        const int k = static_cast<int>(peak.position);
        const std::size_t i = static_cast<std::size_t>(k);
        const Peak p = InterpolatePeak(
            {{k - 1.0, m[i - 1]}, {static_cast<double>(k), m[i]}, {k + 1.0, m[i + 1]}});
        const double frequency = binWidth * p.position;
        if (frequency >= minFrequency && frequency <= maxFrequency)
        {
            return CheckedResult(frequency);
        }
    }
    return kNoFundamental;
}
