#include "analysis/fundamental_power_density.h"

#include "analysis/fft.h"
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

    const std::vector<double> filtered =
        LowPassFilter(frame, lpCutoffFrequency, samplingFrequency, 1.0);
    const std::vector<double> windowed = ApplyWindow(filtered, GetWindowType(window));
    const std::vector<double> r = Autocorrelation(windowed);
    const std::vector<double> m =
        FFT(r, std::vector<double>(), FFT::kForward).GetMagnitude(FFT::kLinear);

    const int size = static_cast<int>(m.size());
    const int half = size / 2;
    const double reference = FindMaximum(m, 0, half).value;
    if (!std::isfinite(reference))
    {
        return kNoFundamental;
    }

    const double binWidth = samplingFrequency / static_cast<double>(size);
    for (const Peak& peak : FindPeaks(m, 0, half, thresholdFactor * reference))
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
