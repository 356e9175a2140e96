#include "analysis/fundamental_cepstrum.h"

#include "analysis/fft.h"
#include "analysis/scratch.h"
#include "analysis/spectral.h"

#include <algorithm>
#include <cmath>
#include <limits>

double FundamentalCepstrum::GetFundamental(const std::vector<double>& frame,
                                           const std::string& window, double samplingFrequency,
                                           double thresholdFactor, double minFrequency,
                                           double maxFrequency, double lpCutoffFrequency) const
{
    if (!CanAnalyse(frame, samplingFrequency, thresholdFactor, minFrequency, maxFrequency))
    {
        return kNoFundamental;
    }

    // Filtered and windowed in place; the buffers come back frame after
    // frame.
    Scratch<double> signal(frame.size());
    Scratch<double> real(frame.size());
    Scratch<double> imag(frame.size());
    LowPassFilter(frame, lpCutoffFrequency, samplingFrequency, 1.0, *signal);
    ApplyWindow(*signal, GetWindowType(window), *signal);
    // Far from a clean tone's partials the magnitude is rounding noise, which
    // the log lifts to values of order one, and the cepstrum's peaks can come
    // from there. The complex path keeps that noise, and with it the
    // estimate, as it has always been.
    TransformInto(*signal, std::vector<double>(), FFT::kForward, *real, *imag,
                  RealInputPath::kComplex);
    std::vector<double>& logMagnitude = *signal;
    MagnitudeInto(*real, *imag, FFT::kLinear, logMagnitude);
    for (double& value : logMagnitude)
    {
        value = std::log(value);
    }
    TransformInto(logMagnitude, std::vector<double>(), FFT::kInverse, *real, *imag);
    const std::vector<double>& c = *real;

    const int half = static_cast<int>(c.size()) / 2;
    const double reference = FindMaximum(c, 0, half).value;
    if (!std::isfinite(reference))
    {
        return kNoFundamental;
    }

    Scratch<Peak> peaks(0);
    FindPeaks(c, 0, half, thresholdFactor * reference, *peaks);
    std::sort(peaks->begin(), peaks->end(), ComparePeaksDescending);

    // An upper frequency limit of 0 or below admits no fundamental: the
    // window's lower lag bound is then infinite. A lower limit of 0 removes
    // the window's upper bound; a negative one leaves the window empty.
    const double inf = std::numeric_limits<double>::infinity();
    const double minLag = maxFrequency > 0.0 ? samplingFrequency / maxFrequency : inf;
    const double maxLag = minFrequency == 0.0 ? inf : samplingFrequency / minFrequency;
    const auto found = std::find_if(peaks->begin(), peaks->end(),
                                    [&](const Peak& peak)
                                    { return peak.position > minLag && peak.position < maxLag; });
    if (found == peaks->end())
    {
        return kNoFundamental;
    }

    // A detected peak lies strictly inside the searched quefrencies, so both
    // neighbours exist.
    const int k = static_cast<int>(found->position);
    const std::size_t i = static_cast<std::size_t>(k);
    const Peak p =
        InterpolatePeak({{k - 1.0, c[i - 1]}, {static_cast<double>(k), c[i]}, {k + 1.0, c[i + 1]}});
    return CheckedResult(1.0 / ((1.0 / samplingFrequency) * p.position));
}
