#include "analysis/fundamental_autocorrelation.h"

#include "analysis/scratch.h"
#include "analysis/spectral.h"

#include <algorithm>
#include <cmath>

namespace
{
// trunc(samplingFrequency / frequency) for a frequency > 0, limited to
// maxLag, which also keeps a quotient too large for an int from being
// converted to one.
int LagBound(double samplingFrequency, double frequency, int maxLag)
{
    const double lag = samplingFrequency / frequency;
    return lag >= static_cast<double>(maxLag) ? maxLag : static_cast<int>(lag);
}
} // namespace

double FundamentalAutocorrelation::GetFundamental(const std::vector<double>& frame,
                                                  const std::string& window,
                                                  double samplingFrequency, double thresholdFactor,
                                                  double minFrequency, double maxFrequency,
                                                  double lpCutoffFrequency) const
{
    if (!CanAnalyse(frame, samplingFrequency, thresholdFactor, minFrequency, maxFrequency) ||
        minFrequency <= 0.0)
    {
        return kNoFundamental;
    }

    // Filtered and windowed in place; the buffers come back frame after
    // frame.
    Scratch<double> signal(frame.size());
    Scratch<double> autocorrelation(frame.size());
    LowPassFilter(frame, lpCutoffFrequency, samplingFrequency, 1.0, *signal);
    ApplyWindow(*signal, GetWindowType(window), *signal);
    Autocorrelation(*signal, *autocorrelation);
    const std::vector<double>& r = *autocorrelation;
    if (!std::isfinite(r[0]))
    {
        return kNoFundamental;
    }

    // The autocorrelation is circular, so r[N - k] = r[k]: a lag beyond N / 2
    // is the mirror image of a shorter one and would report the period P as
    // the much longer N - P, an equally strong peak. Lags stop at N / 2, which
    // also means a frame must hold two periods of the lowest note searched.
    const int half = static_cast<int>(r.size()) / 2;
    const int from = maxFrequency > 0.0 ? LagBound(samplingFrequency, maxFrequency, half) : 0;
    const int to = LagBound(samplingFrequency, minFrequency, half);

    Scratch<Peak> peaks(0);
    FindPeaks(r, from, to, thresholdFactor * r[0], *peaks);
    if (peaks->empty())
    {
        return kNoFundamental;
    }
    // Only the strongest peak is needed; it is the first after a descending
    // sort.
    const Peak strongest = *std::min_element(peaks->begin(), peaks->end(), ComparePeaksDescending);

    // A detected peak satisfies from < k < to <= N - 1, so both neighbours
    // exist.
    const int k = static_cast<int>(strongest.position);
    const std::size_t i = static_cast<std::size_t>(k);
    const Peak p =
        InterpolatePeak({{k - 1.0, r[i - 1]}, {static_cast<double>(k), r[i]}, {k + 1.0, r[i + 1]}});
    return CheckedResult(1.0 / ((1.0 / samplingFrequency) * p.position));
}
